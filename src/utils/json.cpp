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

} // namespace

Json parseJson(const QByteArray& utf8)
{
    // The depth at the start of a list or map is that of its parent: the outermost starts at 0.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::array_start || event == Json::parse_event_t::object_start;
        if (opens && depth >= kMaxJsonDepth)
            unreadable(QStringLiteral("lists and maps nest deeper than %1 levels").arg(kMaxJsonDepth));
        return true;
    };
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd(), limitDepth);
    } catch (const Json::exception& e) {
        unreadable(libraryReason(e));
    }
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
