#pragma once

// What every record shares: its text form, its JSON values and the reading of JSON maps.
//
// Records are immutable values. A record with one field takes it in its constructor; a record
// with more takes its `Fields` aggregate, so calls name every field they set:
//     UploadedFile({.reqId = id, .hash = hash, ...})
// `copyWith` takes a `Changes` aggregate of the fields it may replace; a field left out is kept.
//
// A record's `Fields` names each member once, in its static `list()`:
//     field(&Fields::email, "email", &Changes::email)    // in the text form, the JSON and copyWith
//     field(&Fields::token, "token").secret()            // left out of the text form
//     field(&Fields::dek, "dek").secret().supplied()     // and out of the JSON: the caller gives it
// The list's order is the order of the text form, of the JSON keys and of reading; its text form,
// JSON map, reading, copyWith, equality and hash all follow from it (the templates at the end).

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "utils/json.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vandrel {

// Keeps key order and tells integers from reals; stored texts and request bodies depend on both.

// ----- text forms ---------------------------------------------------------------------------

inline QString textOf(const QString& value)
{
    return value;
}
inline QString textOf(const std::optional<QString>& value)
{
    return value.value_or(QStringLiteral("null"));
}
inline QString textOf(qint64 value)
{
    return QString::number(value);
}
inline QString textOf(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString textOf(const QStringList& values)
{
    return u'[' + values.join(QStringLiteral(", ")) + u']';
}
// A string literal would silently pick the bool overload.
QString textOf(const char*) = delete;

// name + "(" + "field: value" joined by ", " + ")".
class RecordText {
public:
    explicit RecordText(QStringView name) : text_(name.toString() + u'(') {}
    // label: a QStringView or a QLatin1StringView.
    template <typename Label>
    void add(Label label, const QString& value)
    {
        if (!first_) text_ += QStringLiteral(", ");
        first_ = false;
        text_ += label;
        text_ += QStringLiteral(": ");
        text_ += value;
    }
    QString finish() const { return text_ + u')'; }

private:
    QString text_;
    bool first_ = true;
};
QString recordText(QStringView name, std::initializer_list<std::pair<QStringView, QString>> fields);

// ----- hashing ------------------------------------------------------------------------------

// Qt has no qHash for std::optional; null and the empty text must hash apart.
inline size_t hashOptional(const std::optional<QString>& value, size_t seed)
{
    return qHashMulti(seed, value.has_value(), value.value_or(QString()));
}

// ----- JSON values --------------------------------------------------------------------------

inline Json jsonOf(const QString& value)
{
    return value.toStdString();
}
inline Json jsonOf(const std::optional<QString>& value)
{
    return value ? jsonOf(*value) : Json(nullptr);
}
inline Json jsonOf(qint64 value)
{
    return value;
}
inline Json jsonOf(bool value)
{
    return value;
}
// A string literal would silently pick the bool overload.
Json jsonOf(const char*) = delete;

// Reads the fields of one record from a JSON map. Every missing key or value of the wrong type
// raises TypeError naming the record and the key; nothing is read from a value that is not a map.
class JsonFields {
public:
    // record: the record's name for messages, a literal.
    JsonFields(const Json& map, QStringView record);

    // The value under key, or nullptr when the key is absent.
    const Json* find(const char* key) const;

    QString text(const char* key) const;
    qint64 integer(const char* key) const;
    // Absent and null both give nothing.
    std::optional<QString> optionalText(const char* key) const;
    std::optional<bool> optionalBool(const char* key) const;
    std::optional<QStringList> optionalTextList(const char* key) const;

private:
    [[noreturn]] void mismatch(const char* key, const char* expected, const Json* found) const;
    [[noreturn]] void mismatch(const char* key, const char* expected, const QString& found) const;

    const Json& map_;
    QStringView record_;
};

// One field read from a map into `into`. Texts and integers are required; an absent or null
// optional text gives nothing; an absent or null boolean or list keeps the value `into` holds.
inline void readJson(const JsonFields& fields, const char* key, QString& into)
{
    into = fields.text(key);
}
inline void readJson(const JsonFields& fields, const char* key, qint64& into)
{
    into = fields.integer(key);
}
inline void readJson(const JsonFields& fields, const char* key, std::optional<QString>& into)
{
    into = fields.optionalText(key);
}
inline void readJson(const JsonFields& fields, const char* key, bool& into)
{
    into = fields.optionalBool(key).value_or(into);
}
inline void readJson(const JsonFields& fields, const char* key, QStringList& into)
{
    into = fields.optionalTextList(key).value_or(into);
}

// How a JSON value is named in messages: "null", "a boolean", "an integer", "a text" ...
QString describeJson(const Json* value);

// ----- lists from outside -------------------------------------------------------------------

// One console line for the elements a list decoder left out: `leavingOut` ("Leaving out a
// transaction that does not decode"), the first reason, and how many of the list went.
void logLeftOut(QStringView leavingOut, qsizetype leftOut, qsizetype elements, const QString& firstReason);

// Decodes each element of a list from outside, in order, leaving out each one whose decoding
// fails with one of the client's errors. However many go, the console hears of them once: a
// page of two million broken elements must not write two million lines.
template <typename T, typename Elements, typename Decode>
QList<T> decodeEach(const Elements& elements, QStringView leavingOut, Decode&& decode)
{
    QList<T> decoded;
    qsizetype leftOut = 0;
    QString firstReason;
    for (const auto& element : elements) {
        try {
            decoded.append(decode(element));
        } catch (const Exception& e) {
            if (leftOut++ == 0) firstReason = e.message();
        }
    }
    if (leftOut > 0) logLeftOut(leavingOut, leftOut, leftOut + decoded.size(), firstReason);
    return decoded;
}

// ----- field lists -------------------------------------------------------------------------

// The change of a field that copyWith keeps.
struct Unchangeable {};

// One entry of a record's field list (see the top of this file).
template <typename Fields, typename T, typename Change = Unchangeable>
struct FieldEntry {
    T Fields::*member;
    // The JSON key and the label of the text form.
    const char* key;
    // The member of Changes that replaces it, or Unchangeable.
    Change change{};
    bool isSecret = false;
    bool isSupplied = false;

    constexpr FieldEntry secret() const
    {
        FieldEntry entry = *this;
        entry.isSecret = true;
        return entry;
    }
    constexpr FieldEntry supplied() const
    {
        FieldEntry entry = *this;
        entry.isSupplied = true;
        return entry;
    }
};

template <typename Fields, typename T>
constexpr FieldEntry<Fields, T> field(T Fields::*member, const char* key)
{
    return {member, key};
}
template <typename Fields, typename T, typename Changes>
constexpr FieldEntry<Fields, T, std::optional<T> Changes::*> field(T Fields::*member, const char* key,
                                                                   std::optional<T> Changes::*change)
{
    return {member, key, change};
}

// A record compares its Fields in a friend, not in a defaulted operator==: clang checks a
// defaulted comparison where the record's class closes, before it has read the body of the
// list, and would then take its Fields for no record's at all, for the rest of the file.
template <typename F>
concept RecordFields = requires
{
    F::list();
};

namespace record_detail {

// Stands for any member in an aggregate initialisation, to count an aggregate's members.
struct AnyMember {
    template <typename T>
    operator T() const;
};
template <typename Aggregate, typename... Members>
constexpr std::size_t memberCount()
{
    if constexpr (requires { Aggregate{Members{}..., AnyMember{}}; })
        return memberCount<Aggregate, Members..., AnyMember>();
    else
        return sizeof...(Members);
}

template <typename Entry>
constexpr bool isChangeable = !std::is_same_v<decltype(Entry::change), Unchangeable>;

template <RecordFields F>
constexpr std::size_t changeableCount()
{
    return std::apply(
        [](const auto&... entry) { return (std::size_t(isChangeable<std::decay_t<decltype(entry)>>) + ... + 0); },
        F::list());
}

// Calls visit with each entry of F's list, in order.
template <RecordFields F, typename Visit>
void forEachField(Visit&& visit)
{
    static constexpr auto list = F::list();
    // A member missing from the list would silently drop out of the text form, the JSON, the
    // equality and the hash.
    static_assert(std::tuple_size_v<decltype(list)> == memberCount<F>(),
                  "a record's field list must name every member of its Fields");
    std::apply([&](const auto&... entry) { (visit(entry), ...); }, list);
}

template <typename T>
size_t hashField(size_t seed, const T& value)
{
    if constexpr (std::is_same_v<T, std::optional<QString>>)
        return hashOptional(value, seed);
    else if constexpr (std::is_enum_v<T>)
        return qHashMulti(seed, std::underlying_type_t<T>(value));
    else
        return qHashMulti(seed, value);
}

} // namespace record_detail

template <RecordFields F>
bool operator==(const F& a, const F& b)
{
    bool same = true;
    record_detail::forEachField<F>([&](const auto& entry) { same = same && a.*entry.member == b.*entry.member; });
    return same;
}

template <RecordFields F>
size_t qHash(const F& fields, size_t seed = 0)
{
    record_detail::forEachField<F>(
        [&](const auto& entry) { seed = record_detail::hashField(seed, fields.*entry.member); });
    return seed;
}

// The text form: name and the fields that are not secret.
template <RecordFields F>
QString recordText(QStringView name, const F& fields)
{
    RecordText text(name);
    record_detail::forEachField<F>([&](const auto& entry) {
        if (!entry.isSecret) text.add(QLatin1StringView(entry.key), textOf(fields.*entry.member));
    });
    return text.finish();
}

// The JSON map of the fields that are not supplied.
template <RecordFields F>
Json jsonOf(const F& fields)
{
    Json json = Json::object();
    record_detail::forEachField<F>([&](const auto& entry) {
        if (!entry.isSupplied) json[entry.key] = jsonOf(fields.*entry.member);
    });
    return json;
}

// Reads the fields that are not supplied from map; the supplied ones, and the defaults of
// absent optional ones, come from `supplied`. record: the record's name for messages.
template <RecordFields F>
F readFields(const Json& map, QStringView record, F supplied = {})
{
    const JsonFields fields(map, record);
    record_detail::forEachField<F>([&](const auto& entry) {
        if (!entry.isSupplied) readJson(fields, entry.key, supplied.*entry.member);
    });
    return supplied;
}

// The fields with each change that is given.
template <RecordFields F, typename Changes>
F changedFields(F fields, const Changes& changes)
{
    static_assert(record_detail::changeableCount<F>() == record_detail::memberCount<Changes>(),
                  "a record's field list must name every member of its Changes");
    record_detail::forEachField<F>([&](const auto& entry) {
        if constexpr (record_detail::isChangeable<std::decay_t<decltype(entry)>>) {
            if (const auto& change = changes.*entry.change) fields.*entry.member = *change;
        }
    });
    return fields;
}

} // namespace vandrel
