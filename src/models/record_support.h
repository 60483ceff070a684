#pragma once

// What every record shares: its text form, its JSON values and the reading of JSON maps.
//
// Records are immutable values. A record with one field takes it in its constructor; a record
// with more takes its `Fields` aggregate, so calls name every field they set:
//     UploadedFile({.reqId = id, .hash = hash, ...})
// `copyWith` takes a `Changes` aggregate of the fields it may replace; a field left out is kept.

#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "utils/json.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace vandrel {

// Keeps key order and tells integers from reals; stored texts and request bodies depend on both.

// ----- text forms ---------------------------------------------------------------------------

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

} // namespace vandrel
