#include "platform/store/frame.h"

#include "utils/exceptions.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QtEndian>

#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace vandrel {

namespace {

enum TypeByte : quint8 {
    kNull = 0,
    kInt = 1,
    kDouble = 2,
    kBool = 3,
    kText = 4,
    kBytes = 5,
    kIntList = 6,
    kDoubleList = 7,
    kBoolList = 8,
    kTextList = 9,
    kList = 10,
    kMap = 11,
    kReferences = 12,
    kLocalDateTime = 16,
    kBigInt = 17,
    kDateTime = 18
};
enum KeyByte : quint8 { kIntKey = 0, kTextKey = 1 };

// Dates keep to the range an earlier writer could produce: 100,000,000 days either side of 1970.
constexpr double kMaxDateMs = 8.64e15;

quint32 checksum(const char* data, quint32 size)
{
    return quint32(crc32(0L, reinterpret_cast<const Bytef*>(data), size));
}

bool isDecimal(const QByteArray& text)
{
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    return decimal.match(QString::fromLatin1(text)).hasMatch();
}

class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}

    void u8(quint8 v) { out_.append(char(v)); }
    void u32(quint64 v) { putLittleEndian(quint32(v)); }
    void f64(double v) { putLittleEndian(std::bit_cast<quint64>(v)); }
    void bytes(const QByteArray& b) { out_.append(b); }
    void sizedUtf8(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        u32(quint64(utf8.size()));
        bytes(utf8);
    }

    void key(const BoxKey& key)
    {
        if (key.isInt()) {
            u8(kIntKey);
            u32(key.toInt());
            return;
        }
        const QByteArray utf8 = key.toText().toUtf8();
        if (utf8.size() > kMaxTextKeyBytes)
            throw ArgumentError(QStringLiteral("The key is %1 bytes long in UTF-8; a key may have at most %2.")
                                    .arg(utf8.size())
                                    .arg(kMaxTextKeyBytes));
        u8(kTextKey);
        u8(quint8(utf8.size()));
        bytes(utf8);
    }

    void value(const BoxValue& value, int depth)
    {
        using Kind = BoxValue::Kind;
        switch (value.kind()) {
        case Kind::Null:
            u8(kNull);
            return;
        case Kind::Bool:
            u8(kBool);
            u8(value.toBool() ? 1 : 0);
            return;
        case Kind::Int:
            u8(kInt);
            f64(double(value.toInt()));
            return;
        case Kind::Double:
            u8(kDouble);
            f64(value.toDouble());
            return;
        case Kind::Text:
            u8(kText);
            sizedUtf8(value.toText());
            return;
        case Kind::Bytes:
            u8(kBytes);
            u32(quint64(value.toBytes().size()));
            bytes(value.toBytes());
            return;
        case Kind::IntList:
            list(kIntList, value.toIntList(), [this](qint64 v) { f64(double(v)); });
            return;
        case Kind::DoubleList:
            list(kDoubleList, value.toDoubleList(), [this](double v) { f64(v); });
            return;
        case Kind::BoolList:
            list(kBoolList, value.toBoolList(), [this](bool v) { u8(v ? 1 : 0); });
            return;
        case Kind::TextList:
            list(kTextList, value.toTextList(), [this](const QString& text) { sizedUtf8(text); });
            return;
        case Kind::List:
            checkNesting(depth);
            list(kList, value.toList(), [this, depth](const BoxValue& item) { this->value(item, depth + 1); });
            return;
        case Kind::Map:
            checkNesting(depth);
            u8(kMap);
            u32(quint64(value.toMap().size()));
            for (const auto& [k, v] : value.toMap().entries()) {
                this->value(k, depth + 1);
                this->value(v, depth + 1);
            }
            return;
        case Kind::DateTime: {
            const QDateTime& time = value.toDateTime();
            if (!time.isValid() || std::abs(double(time.toMSecsSinceEpoch())) > kMaxDateMs)
                throw ArgumentError(QStringLiteral("This date and time cannot be stored."));
            u8(kDateTime);
            f64(double(time.toMSecsSinceEpoch()));
            u8(time.timeSpec() == Qt::UTC ? 1 : 0);
            return;
        }
        case Kind::BigInt: {
            const QByteArray& decimal = value.toBigInt().decimal;
            if (decimal.size() > 255 || !isDecimal(decimal))
                throw ArgumentError(QStringLiteral("A big integer is stored as at most 255 decimal characters."));
            u8(kBigInt);
            u8(quint8(decimal.size()));
            bytes(decimal);
            return;
        }
        case Kind::References:
            break;
        }
        throw ArgumentError(QStringLiteral("A value of kind %1 cannot be written.").arg(kindName(value.kind())));
    }

private:
    // The type byte, the count, then each item.
    template <typename List, typename WriteItem>
    void list(quint8 type, const List& items, WriteItem writeItem)
    {
        u8(type);
        u32(quint64(items.size()));
        for (const auto& item : items) writeItem(item);
    }
    template <typename T>
    void putLittleEndian(T v)
    {
        const T le = qToLittleEndian(v);
        out_.append(reinterpret_cast<const char*>(&le), sizeof le);
    }
    static void checkNesting(int depth)
    {
        if (depth >= kMaxValueNesting)
            throw ArgumentError(QStringLiteral("Lists and maps may nest at most %1 deep.").arg(kMaxValueNesting));
    }

    QByteArray& out_;
};

// Eight bytes at a time: texts are read by the hundred thousand when a store opens.
bool isAscii(QByteArrayView data)
{
    const char* p = data.data();
    const char* const end = p + data.size();
    quint64 bits = 0;
    for (; end - p >= 8; p += 8) bits |= qFromUnaligned<quint64>(p);
    for (; p != end; ++p) bits |= uchar(*p);
    return (bits & 0x8080808080808080u) == 0;
}

const QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

[[noreturn]] void corrupted(const QString& what)
{
    throw FormatError(what + QStringLiteral(" Frame might be corrupted."));
}

// Reads the contents of one frame whose checksum held; every read is bounded by the frame.
class Reader {
public:
    Reader(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool atEnd() const { return p_ == end_; }

    quint8 u8() { return quint8(*take(1)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    double f64() { return std::bit_cast<double>(qFromLittleEndian<quint64>(take(8))); }
    QByteArray bytes(quint64 n) { return QByteArray(take(n), qsizetype(n)); }
    QString utf8(quint64 n)
    {
        const QByteArrayView data(take(n), qsizetype(n));
        // Most stored texts are ASCII, which converts as Latin-1 without the UTF-8 decoder.
        if (isAscii(data)) return QString::fromLatin1(data);
        if (!data.isValidUtf8()) corrupted(QStringLiteral("A text is not valid UTF-8."));
        // QString::fromUtf8 drops a byte-order mark at the start, which in a stored text is a
        // character of its own; only such a text pays for a decoder that keeps it.
        if (!data.startsWith(kByteOrderMark)) return QString::fromUtf8(data);
        return QStringDecoder(QStringDecoder::Utf8,
                              QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)(data);
    }

    // An integer is stored as a double and read back truncated toward zero.
    qint64 integer()
    {
        const double d = f64();
        if (!std::isfinite(d)) corrupted(QStringLiteral("An integer is not a finite number."));
        const double limit = 9223372036854775808.0; // 2^63
        if (d >= limit) return std::numeric_limits<qint64>::max();
        if (d < -limit) return std::numeric_limits<qint64>::min();
        return qint64(d);
    }

    BoxKey key()
    {
        switch (u8()) {
        case kIntKey:
            return BoxKey(u32());
        case kTextKey:
            return BoxKey(utf8(u8()));
        default:
            corrupted(QStringLiteral("Unsupported key type."));
        }
    }

    BoxValue value(int depth)
    {
        const quint8 type = u8();
        switch (type) {
        case kNull:
            return {};
        case kInt:
            return integer();
        case kDouble:
            return f64();
        case kBool:
            return u8() != 0;
        case kText:
            return utf8(u32());
        case kBytes:
            return bytes(u32());
        case kIntList:
            return list<QList<qint64>>(8, [this] { return integer(); });
        case kDoubleList:
            return list<QList<double>>(8, [this] { return f64(); });
        case kBoolList:
            return list<QList<bool>>(1, [this] { return u8() != 0; });
        case kTextList:
            return list<QStringList>(4, [this] { return utf8(u32()); });
        case kList:
            checkNesting(depth);
            return list<BoxList>(1, [this, depth] { return value(depth + 1); });
        case kMap: {
            checkNesting(depth);
            const quint32 count = u32();
            BoxMap map;
            for (quint32 i = 0; i < count; ++i) {
                BoxValue k = value(depth + 1);
                map.insert(std::move(k), value(depth + 1));
            }
            return map;
        }
        case kReferences: {
            const quint32 count = u32();
            BoxReferences references;
            const quint8 nameLength = u8();
            // One byte per character.
            references.boxName = QString::fromLatin1(take(nameLength), nameLength);
            need(quint64(count) * 2); // every key takes at least two bytes
            for (quint32 i = 0; i < count; ++i) references.keys.append(key());
            return references;
        }
        case kLocalDateTime:
            return QDateTime::fromMSecsSinceEpoch(milliseconds(), Qt::LocalTime);
        case kDateTime: {
            const qint64 ms = milliseconds();
            return QDateTime::fromMSecsSinceEpoch(ms, u8() != 0 ? Qt::UTC : Qt::LocalTime);
        }
        case kBigInt: {
            QByteArray decimal = bytes(u8());
            if (!isDecimal(decimal)) corrupted(QStringLiteral("A big integer is not a decimal number."));
            return BoxBigInt{std::move(decimal)};
        }
        default:
            corrupted(QStringLiteral("Unsupported value type %1.").arg(type));
        }
    }

private:
    void need(quint64 n) const
    {
        if (quint64(end_ - p_) < n) corrupted(QStringLiteral("A length runs past the end of the frame."));
    }
    const char* take(quint64 n)
    {
        need(n);
        const char* at = p_;
        p_ += n;
        return at;
    }
    static void checkNesting(int depth)
    {
        if (depth >= kMaxValueNesting)
            corrupted(QStringLiteral("Lists and maps nest deeper than %1.").arg(kMaxValueNesting));
    }
    qint64 milliseconds()
    {
        const qint64 ms = integer();
        if (std::abs(double(ms)) > kMaxDateMs) corrupted(QStringLiteral("A date is out of range."));
        return ms;
    }
    // A count, then that many items of at least `minItemBytes` each. Nothing is reserved up front
    // on the word of the count, so a crafted count cannot make a large allocation.
    template <typename List, typename ReadItem>
    List list(quint64 minItemBytes, ReadItem readItem)
    {
        const quint32 count = u32();
        need(count * minItemBytes);
        List items;
        for (quint32 i = 0; i < count; ++i) items.append(readItem());
        return items;
    }

    const char* p_;
    const char* end_;
};

} // namespace

QByteArray encodeFrame(const Frame& frame)
{
    QByteArray out(4, '\0');
    Writer writer(out);
    writer.key(frame.key);
    if (frame.value) writer.value(*frame.value, 0);
    const quint64 length = quint64(out.size()) + 4;
    if (length > std::numeric_limits<quint32>::max())
        throw ArgumentError(QStringLiteral("The value is too large to store."));
    qToLittleEndian(quint32(length), out.data());
    writer.u32(checksum(out.constData(), quint32(out.size())));
    return out;
}

namespace {

// The length of the frame at p when the whole frame lies in the bytes and its checksum holds;
// 0 otherwise.
quint32 checkedLength(const char* data, qint64 size, qint64 p)
{
    if (size - p < 4) return 0;
    const quint32 length = qFromLittleEndian<quint32>(data + p);
    if (length < 8 || length > size - p) return 0;
    const char* crcAt = data + p + length - 4;
    return checksum(data + p, length - 4) == qFromLittleEndian<quint32>(crcAt) ? length : 0;
}

Frame decodeFrame(const char* at, quint32 length)
{
    Reader reader(at + 4, at + length - 4);
    Frame frame{reader.key(), std::nullopt};
    if (!reader.atEnd()) frame.value = reader.value(0);
    return frame;
}

// Behind damage, where a spot that checks but does not decode is taken for more of the damage.
// Only such spots are decoded twice.
bool decodes(const char* at, quint32 length)
{
    try {
        decodeFrame(at, length);
        return true;
    } catch (const FormatError&) {
        return false;
    }
}

} // namespace

FrameScan readFrames(QByteArrayView bytes, const std::function<void(Frame&&, qint64, quint32)>& apply)
{
    // A spot inside damage passes for a frame by chance only when the 32-bit checksum over the
    // length it claims matches and what it holds decodes: about one chance in four billion per
    // spot, so the next real frame is in practice the first spot that passes.
    const char* data = bytes.data();
    const qint64 size = bytes.size();
    FrameScan scan;
    // Up to the first damage, every checksum is checked in one pass and the frames are decoded in
    // a second: the checksum's tables then stay in the cache, where decoding between frames would
    // push them out.
    qint64 intactEnd = 0;
    while (const quint32 length = checkedLength(data, size, intactEnd)) intactEnd += length;
    qint64 p = 0;
    while (p < intactEnd) {
        const quint32 length = qFromLittleEndian<quint32>(data + p);
        apply(decodeFrame(data + p, length), p, length);
        p += length;
    }
    scan.goodEnd = p;

    bool resynchronising = false;
    while (p < size) {
        const quint32 length = checkedLength(data, size, p);
        if (length == 0) {
            if (!scan.firstDamage) scan.firstDamage = p;
            resynchronising = true;
            ++p;
            continue;
        }
        if (resynchronising) {
            if (!decodes(data + p, length)) {
                ++p;
                continue;
            }
            resynchronising = false;
        }
        apply(decodeFrame(data + p, length), p, length);
        p += length;
        scan.goodEnd = p;
    }
    return scan;
}

} // namespace vandrel
