#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <utility>
#include <variant>

namespace vandrel {

// A key of a store: an unsigned 32-bit integer or a text. Keys order integers first (ascending),
// then texts by their UTF-16 code units, which is the order in which a store lists its contents.
class BoxKey {
public:
    BoxKey(QString text) : key_(std::move(text)) {}
    explicit BoxKey(quint32 integer) : key_(integer) {}

    bool isInt() const { return std::holds_alternative<quint32>(key_); }
    quint32 toInt() const;    // throws TypeError for a text key
    QString toText() const;   // throws TypeError for an integer key
    QString toString() const; // readable form for messages

    bool operator==(const BoxKey&) const = default;
    // Inline and in place: loading a store orders every key it reads.
    std::strong_ordering operator<=>(const BoxKey& other) const
    {
        if (key_.index() != other.key_.index()) return key_.index() <=> other.key_.index(); // integers first
        if (const quint32* integer = std::get_if<quint32>(&key_)) return *integer <=> std::get<quint32>(other.key_);
        return compareCodeUnits(std::get<QString>(key_), std::get<QString>(other.key_));
    }

private:
    // UTF-16 code units, not code points: the order the stores list keys in.
    static std::strong_ordering compareCodeUnits(QStringView a, QStringView b)
    {
        const char16_t* x = a.utf16();
        const char16_t* y = b.utf16();
        const qsizetype common = std::min(a.size(), b.size());
        qsizetype i = 0;
        // Four code units at a time up to the first that differ.
        while (i + 4 <= common && qFromUnaligned<quint64>(x + i) == qFromUnaligned<quint64>(y + i)) i += 4;
        for (; i < common; ++i)
            if (x[i] != y[i]) return x[i] <=> y[i];
        return a.size() <=> b.size();
    }

    std::variant<quint32, QString> key_;
};

class BoxValue;
using BoxList = QList<BoxValue>;

// A map as the stores keep it: keys and values of any kind, in insertion order.
class BoxMap {
public:
    BoxMap() = default;
    BoxMap(std::initializer_list<std::pair<BoxValue, BoxValue>> entries);

    // A key already present keeps its place and takes the new value.
    void insert(BoxValue key, BoxValue value);
    bool contains(const BoxValue& key) const;
    BoxValue value(const BoxValue& key) const; // null when absent
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const QList<std::pair<BoxValue, BoxValue>>& entries() const { return entries_; }

    bool operator==(const BoxMap& other) const;

private:
    QList<std::pair<BoxValue, BoxValue>> entries_;
};

// An arbitrarily large integer, kept as its decimal text (an optional sign, then digits).
struct BoxBigInt {
    QByteArray decimal;
    bool operator==(const BoxBigInt&) const = default;
};

// A list of references to entries of a store: read from old files, never written.
struct BoxReferences {
    QString boxName;
    QList<BoxKey> keys;
    bool operator==(const BoxReferences&) const = default;
};

// One value of a store. The alternative a value holds decides the type byte it is written with:
// a QStringList is a list of texts even when empty, a BoxList is a list of values whatever it holds.
class BoxValue {
public:
    enum class Kind {
        Null,
        Bool,
        Int,
        Double,
        Text,
        Bytes,
        IntList,
        DoubleList,
        BoolList,
        TextList,
        List,
        Map,
        DateTime,
        BigInt,
        References
    };

    BoxValue() = default;
    BoxValue(std::nullptr_t) {}
    BoxValue(bool value) : value_(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) BoxValue(T value) : value_(qint64(value)) {}
    BoxValue(double value) : value_(value) {}
    BoxValue(QString value) : value_(std::move(value)) {}
    BoxValue(const char*) = delete; // would silently become a boolean; say QStringLiteral
    BoxValue(QByteArray value) : value_(std::move(value)) {}
    BoxValue(QList<qint64> value) : value_(std::move(value)) {}
    BoxValue(QList<double> value) : value_(std::move(value)) {}
    BoxValue(QList<bool> value) : value_(std::move(value)) {}
    BoxValue(QStringList value) : value_(std::move(value)) {}
    BoxValue(BoxList value) : value_(std::move(value)) {}
    BoxValue(BoxMap value) : value_(std::move(value)) {}
    BoxValue(QDateTime value) : value_(std::move(value)) {}
    BoxValue(BoxBigInt value) : value_(std::move(value)) {}
    BoxValue(BoxReferences value) : value_(std::move(value)) {}

    Kind kind() const { return Kind(value_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    template <typename T>
    bool is() const
    {
        return std::holds_alternative<T>(value_);
    }

    // The held value; a value of another kind raises a TypeError naming both kinds.
    bool toBool() const { return get<bool>(); }
    qint64 toInt() const { return get<qint64>(); }
    double toDouble() const { return get<double>(); }
    const QString& toText() const { return get<QString>(); }
    const QByteArray& toBytes() const { return get<QByteArray>(); }
    const QList<qint64>& toIntList() const { return get<QList<qint64>>(); }
    const QList<double>& toDoubleList() const { return get<QList<double>>(); }
    const QList<bool>& toBoolList() const { return get<QList<bool>>(); }
    const QStringList& toTextList() const { return get<QStringList>(); }
    const BoxList& toList() const { return get<BoxList>(); }
    const BoxMap& toMap() const { return get<BoxMap>(); }
    const QDateTime& toDateTime() const { return get<QDateTime>(); }
    const BoxBigInt& toBigInt() const { return get<BoxBigInt>(); }
    const BoxReferences& toReferences() const { return get<BoxReferences>(); }

    // The JSON form: maps become objects (their keys must be texts), every list an array,
    // byte lists arrays of numbers. Dates, big integers, references and non-finite reals have
    // no JSON form and raise a TypeError.
    nlohmann::ordered_json toJson() const;
    // Objects become maps with text keys, arrays lists of values, numbers integers or reals.
    static BoxValue fromJson(const nlohmann::ordered_json& json);

    bool operator==(const BoxValue&) const = default;

private:
    using Variant =
        std::variant<std::monostate, bool, qint64, double, QString, QByteArray, QList<qint64>, QList<double>,
                     QList<bool>, QStringList, BoxList, BoxMap, QDateTime, BoxBigInt, BoxReferences>;

    template <typename T>
    const T& get() const
    {
        if (const T* held = std::get_if<T>(&value_)) return *held;
        throwKindMismatch(Kind(indexOf<T>()));
    }
    template <typename T, std::size_t I = 0>
    static constexpr std::size_t indexOf()
    {
        if constexpr (std::is_same_v<std::variant_alternative_t<I, Variant>, T>)
            return I;
        else
            return indexOf<T, I + 1>();
    }
    [[noreturn]] void throwKindMismatch(Kind expected) const;

    Variant value_;
};

// "text", "map", ... as used in error messages.
QString kindName(BoxValue::Kind kind);

} // namespace vandrel
