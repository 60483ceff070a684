/*
 * Implements the key and value accessors, the insertion-ordered map, the kind names used in error
 * messages, and the conversion of values to and from JSON. An accessor called on the wrong
 * alternative raises TypeError naming both kinds. toJson and fromJson recurse through lists and
 * maps but are not inverses: byte lists and typed lists come back from JSON as lists of values.
 */
#include "platform/store/box_value.h"

#include "utils/exceptions.h"

#include <cmath>
#include <limits>

namespace vandrel {

quint32 BoxKey::toInt() const
{
    if (!isInt()) throw TypeError(QStringLiteral("The key \"%1\" is a text, not an integer.").arg(toText()));
    return std::get<quint32>(key_);
}

QString BoxKey::toText() const
{
    if (isInt()) throw TypeError(QStringLiteral("The key %1 is an integer, not a text.").arg(toInt()));
    return std::get<QString>(key_);
}

QString BoxKey::toString() const
{
    // An integer key prints bare and a text key quoted: 7 gives 7, and the text ab gives "ab".
    return isInt() ? QString::number(toInt()) : QStringLiteral("\"%1\"").arg(toText());
}

BoxMap::BoxMap(std::initializer_list<std::pair<BoxValue, BoxValue>> entries)
{
    // Goes through insert, so a repeated key keeps its first place and its last value: {{k, a},
    // {k, b}} holds one entry, k to b.
    for (const auto& [key, value] : entries) insert(key, value);
}

void BoxMap::insert(BoxValue key, BoxValue value)
{
    for (auto& entry : entries_) {
        // Keys match by BoxValue equality, which compares the alternative first, so the integer 1
        // and the real 1.0 are two different keys. Each insert scans the whole list, so building a
        // map costs time growing with the square of its size.
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    entries_.append({std::move(key), std::move(value)});
}

bool BoxMap::contains(const BoxValue& key) const
{
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
}

BoxValue BoxMap::value(const BoxValue& key) const
{
    for (const auto& entry : entries_) {
        if (entry.first == key) return entry.second;
    }
    return {};
}

bool BoxMap::operator==(const BoxMap& other) const
{
    // Order counts: the same pairs inserted in another order make an unequal map.
    return entries_ == other.entries_;
}

QString kindName(BoxValue::Kind kind)
{
    switch (kind) {
    case BoxValue::Kind::Null:
        return QStringLiteral("null");
    case BoxValue::Kind::Bool:
        return QStringLiteral("boolean");
    case BoxValue::Kind::Int:
        return QStringLiteral("integer");
    case BoxValue::Kind::Double:
        return QStringLiteral("real");
    case BoxValue::Kind::Text:
        return QStringLiteral("text");
    case BoxValue::Kind::Bytes:
        return QStringLiteral("byte list");
    case BoxValue::Kind::IntList:
        return QStringLiteral("list of integers");
    case BoxValue::Kind::DoubleList:
        return QStringLiteral("list of reals");
    case BoxValue::Kind::BoolList:
        return QStringLiteral("list of booleans");
    case BoxValue::Kind::TextList:
        return QStringLiteral("list of texts");
    case BoxValue::Kind::List:
        return QStringLiteral("list");
    case BoxValue::Kind::Map:
        return QStringLiteral("map");
    case BoxValue::Kind::DateTime:
        return QStringLiteral("date and time");
    case BoxValue::Kind::BigInt:
        return QStringLiteral("big integer");
    case BoxValue::Kind::References:
        return QStringLiteral("list of references");
    }
    // Reached only for a Kind value outside the enumerators, such as one cast from a number.
    return QStringLiteral("unknown");
}

void BoxValue::throwKindMismatch(Kind expected) const
{
    throw TypeError(
        QStringLiteral("Expected a value of kind %1, but it is of kind %2.").arg(kindName(expected), kindName(kind())));
}

namespace {

template <typename List>
nlohmann::ordered_json jsonArray(const List& list)
{
    auto array = nlohmann::ordered_json::array();
    // Each item goes through BoxValue, so list items follow the same rules as single values: a
    // non-finite real inside a list of reals raises too.
    for (const auto& item : list) array.push_back(BoxValue(item).toJson());
    return array;
}

} // namespace

nlohmann::ordered_json BoxValue::toJson() const
{
    using json = nlohmann::ordered_json;
    switch (kind()) {
    case Kind::Null:
        return nullptr;
    case Kind::Bool:
        return toBool();
    case Kind::Int:
        return toInt();
    case Kind::Double:
        if (!std::isfinite(toDouble())) throw TypeError(QStringLiteral("A real that is not finite has no JSON form."));
        return toDouble();
    case Kind::Text:
        return toText().toStdString();
    case Kind::Bytes: {
        auto array = json::array();
        // The cast to quint8 makes bytes above 0x7F come out as 128 to 255 rather than as negative
        // chars: the byte 0xFF gives 255.
        for (char byte : toBytes()) array.push_back(quint8(byte));
        return array;
    }
    case Kind::IntList:
        return jsonArray(toIntList());
    case Kind::DoubleList:
        return jsonArray(toDoubleList());
    case Kind::BoolList:
        return jsonArray(toBoolList());
    case Kind::TextList:
        return jsonArray(toTextList());
    case Kind::List:
        return jsonArray(toList());
    case Kind::Map: {
        auto object = json::object();
        for (const auto& [key, value] : toMap().entries()) {
            // Only text keys have a JSON form; an integer key such as 1 raises TypeError for the
            // whole map. The ordered JSON object keeps the map's insertion order.
            if (!key.is<QString>())
                throw TypeError(QStringLiteral("A map key of kind %1 has no JSON form.").arg(kindName(key.kind())));
            object[key.toText().toStdString()] = value.toJson();
        }
        return object;
    }
    case Kind::DateTime:
    case Kind::BigInt:
    case Kind::References:
        // These kinds fall through to the TypeError after the switch.
        break;
    }
    throw TypeError(QStringLiteral("A value of kind %1 has no JSON form.").arg(kindName(kind())));
}

BoxValue BoxValue::fromJson(const nlohmann::ordered_json& json)
{
    using value_t = nlohmann::ordered_json::value_t;
    switch (json.type()) {
    case value_t::null:
        return {};
    case value_t::boolean:
        return json.get<bool>();
    case value_t::number_integer:
        return json.get<qint64>();
    case value_t::number_unsigned: {
        const auto number = json.get<quint64>();
        // Unsigned numbers that fit in qint64 become integers; larger ones become reals and may
        // lose digits: 2^64-1 becomes 1.8446744073709552e19.
        if (number <= quint64(std::numeric_limits<qint64>::max())) return qint64(number);
        return double(number);
    }
    case value_t::number_float:
        return json.get<double>();
    case value_t::string:
        return QString::fromStdString(json.get<std::string>());
    case value_t::array: {
        BoxList list;
        // Every array becomes a list of values, even one holding only integers, so an integer list
        // written to JSON comes back as Kind::List.
        for (const auto& item : json) list.append(fromJson(item));
        return list;
    }
    case value_t::object: {
        BoxMap map;
        for (const auto& [key, value] : json.items()) map.insert(QString::fromStdString(key), fromJson(value));
        return map;
    }
    case value_t::binary:
    case value_t::discarded:
        break;
    }
    // Binary and discarded JSON values have no counterpart in a store and end here.
    throw TypeError(QStringLiteral("This JSON value has no form in a store."));
}

} // namespace vandrel
