/*
 * Reads record fields out of JSON maps, and builds record text forms and console lines. JsonFields
 * holds a map and a record name. Each typed getter looks up a key through find and checks its JSON
 * type. An absent or wrongly typed value goes to mismatch, which throws a TypeError worded with
 * describeJson.
 */
#include "models/record_support.h"

#include "utils/exceptions.h"

#include <QDebug>

#include <limits>

namespace vandrel {

// Fields keep the order given: name X with (a, 1) and (b, 2) gives "X(a: 1, b: 2)", and no fields
// give "X()".
QString recordText(QStringView name, std::initializer_list<std::pair<QStringView, QString>> fields)
{
    RecordText text(name);
    for (const auto& [field, value] : fields) text.add(field, value);
    return text.finish();
}

QString describeJson(const Json* value)
{
    // A null pointer is how find reports a missing key, so messages read "is absent".
    if (!value) return QStringLiteral("absent");
    switch (value->type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return QStringLiteral("a boolean");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("an integer");
    case Json::value_t::number_float:
        return QStringLiteral("a real number");
    case Json::value_t::string:
        return QStringLiteral("a text");
    case Json::value_t::array:
        return QStringLiteral("a list");
    case Json::value_t::object:
        return QStringLiteral("a map");
    case Json::value_t::binary:
        return QStringLiteral("binary data");
    case Json::value_t::discarded:
        break;
    }
    return QStringLiteral("an unreadable value");
}

// map_ and record_ only refer to their sources, so the map and the name's text must outlive this
// reader and every pointer find returns.
JsonFields::JsonFields(const Json& map, QStringView record) : map_(map), record_(record)
{
    if (!map.is_object())
        throw TypeError(record_.toString() + QStringLiteral(" needs a map, but got ") + describeJson(&map));
}

const Json* JsonFields::find(const char* key) const
{
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &*it;
}

void JsonFields::mismatch(const char* key, const char* expected, const QString& found) const
{
    // For record SharedVault, key name and a number found: SharedVault: "name" must be a text, but
    // is an integer.
    throw TypeError(QStringLiteral("%1: \"%2\" must be %3, but %4")
                        .arg(record_, QString::fromUtf8(key), QString::fromUtf8(expected), found));
}

void JsonFields::mismatch(const char* key, const char* expected, const Json* found) const
{
    mismatch(key, expected, QStringLiteral("is ") + describeJson(found));
}

QString JsonFields::text(const char* key) const
{
    const Json* value = find(key);
    if (!value || !value->is_string()) mismatch(key, "a text", value);
    return QString::fromStdString(value->get_ref<const std::string&>());
}

qint64 JsonFields::integer(const char* key) const
{
    const Json* value = find(key);
    if (value && value->is_number_integer()) {
        // A value above the qint64 range, such as 2^63, arrives as unsigned and would wrap to a
        // negative number in get<qint64>, so it is refused.
        if (value->is_number_unsigned() &&
            value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            mismatch(key, "an integer of at most 64 bits", value);
        return value->get<qint64>();
    }
    mismatch(key, "an integer", value);
}

std::optional<QString> JsonFields::optionalText(const char* key) const
{
    const Json* value = find(key);
    if (!value || value->is_null()) return std::nullopt;
    // A present value that is not a text reaches text(), which raises the usual mismatch.
    return text(key);
}

std::optional<bool> JsonFields::optionalBool(const char* key) const
{
    const Json* value = find(key);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_boolean()) mismatch(key, "a boolean", value);
    return value->get<bool>();
}

std::optional<QStringList> JsonFields::optionalTextList(const char* key) const
{
    const Json* value = find(key);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_array()) mismatch(key, "a list of texts", value);
    QStringList texts;
    for (const Json& element : *value) {
        // The first element that is not a text ends the read: ["a", 3] gives "must be a list of
        // texts, but holds an integer".
        if (!element.is_string()) mismatch(key, "a list of texts", QStringLiteral("holds ") + describeJson(&element));
        texts.append(QString::fromStdString(element.get_ref<const std::string&>()));
    }
    return texts;
}

void logLeftOut(QStringView leavingOut, qsizetype leftOut, qsizetype elements, const QString& firstReason)
{
    QString line = leavingOut.toString() + QStringLiteral(": ") + logExcerpt(firstReason);
    // One element left out gets no count; 3 of 10 adds " (3 of the list's 10 elements left out)".
    if (leftOut > 1) line += QStringLiteral(" (%1 of the list's %2 elements left out)").arg(leftOut).arg(elements);
    qWarning().noquote() << line;
}

} // namespace vandrel
