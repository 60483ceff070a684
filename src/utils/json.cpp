#include "utils/json.h"

namespace vandrel {

namespace {

[[noreturn]] void unreadable(const QString& reason)
{
    throw FormatError(QStringLiteral("Unreadable JSON: ") + reason);
}

// The library's message without its "[json.exception.parse_error.101] " prefix and without the
// "; last read: '...'" that echoes the input back.
QString libraryReason(const Json::exception& e)
{
    QString reason = QString::fromUtf8(e.what());
    reason.remove(0, reason.indexOf(u']') + 1);
    const qsizetype echo = reason.indexOf(QLatin1String("; last read:"));
    if (echo >= 0) reason.truncate(echo);
    return logExcerpt(reason.trimmed());
}

// The document builder of Json::parse, stopping the parse at the first list or map nested too
// deep. (The library's parser callback could refuse it too, but it makes the builder look through
// the enclosing list after every element: a list of two million maps would take hours.)
// The builder is not public API of the library: written against nlohmann/json 3.11.2.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using json_sax_dom_parser::json_sax_dom_parser;

    bool start_object(std::size_t size) { return deeper() && json_sax_dom_parser::start_object(size); }
    bool start_array(std::size_t size) { return deeper() && json_sax_dom_parser::start_array(size); }
    bool end_object()
    {
        --depth_;
        return json_sax_dom_parser::end_object();
    }
    bool end_array()
    {
        --depth_;
        return json_sax_dom_parser::end_array();
    }

private:
    bool deeper() { return ++depth_ <= kMaxJsonDepth; }
    int depth_ = 0;
};

} // namespace

Json parseJson(const QByteArray& utf8)
{
    Json document;
    DepthLimitedBuilder builder(document);
    try {
        // Malformed text raises the library's error from the builder; only the depth stops it quietly.
        if (!Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder))
            unreadable(QStringLiteral("lists and maps nest deeper than %1 levels").arg(kMaxJsonDepth));
    } catch (const Json::exception& e) {
        unreadable(libraryReason(e));
    }
    return document;
}

Json parseJson(const QString& text)
{
    return parseJson(text.toUtf8());
}

Json parseJsonObject(const QString& text)
{
    Json value = parseJson(text);
    if (!value.is_object()) throw TypeError(QStringLiteral("Expected a JSON object"));
    return value;
}

Json parseJsonArray(const QString& text)
{
    Json value = parseJson(text);
    if (!value.is_array()) throw TypeError(QStringLiteral("Expected a JSON array"));
    return value;
}

QString jsonText(const Json& value)
{
    return QString::fromStdString(value.dump());
}

QString logExcerpt(const QString& text)
{
    constexpr qsizetype kShown = 300;
    if (text.size() <= kShown) return text;
    return text.left(kShown) + QStringLiteral("... (%1 characters in all)").arg(text.size());
}

} // namespace vandrel
