/*
 * Checks the store's frame format byte by byte, using frames built here independently of the
 * encoder to test both encodeFrame and readFrames. frameOf builds the length, body and zlib CRC-32
 * by hand. decodeValue puts value bytes behind the text key "k" in one such frame and reads it
 * back, and readAll collects every frame with its offset and length along with the scan summary.
 * Values that cannot be written fail in encodeFrame with ArgumentError, and frames that pass the
 * checksum but cannot be decoded fail the read with FormatError. Bytes that fail the checks only
 * move firstDamage and goodEnd.
 */
#include "platform/store/frame.h"
#include "utils/exceptions.h"

#include <QTest>
#include <QtEndian>

#include <zlib.h>

using namespace vandrel;

// This lets QTest data columns and QFETCH carry BoxValue.
Q_DECLARE_METATYPE(vandrel::BoxValue)

namespace vandrel {
// Readable failures: the kind and, where there is one, the JSON form.
char* toString(const BoxValue& value)
{
    // QTest finds this overload through the type's namespace when a QCOMPARE on BoxValue fails.
    // The kind is always printed, and the JSON form is added only when toJson does not throw.
    QString text = kindName(value.kind());
    try {
        text += QStringLiteral(" ") + QString::fromStdString(value.toJson().dump());
    } catch (const TypeError&) {}
    // QTest frees the returned buffer with delete[], which is why the string is copied with
    // qstrdup.
    return qstrdup(text.toUtf8().constData());
}
} // namespace vandrel

namespace {

// A frame built independently of the encoder: length, body, CRC-32 of both.
QByteArray frameOf(const QByteArray& body)
{
    QByteArray frame(4, '\0');
    // Worked example: a 9-byte body gives a length field of 17, that is 4 length bytes plus 9 body
    // bytes plus 4 CRC bytes, which matches the places checked in the first test.
    qToLittleEndian(quint32(body.size() + 8), frame.data());
    frame += body;
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(frame.constData()), uInt(frame.size())));
    QByteArray tail(4, '\0');
    qToLittleEndian(crc, tail.data());
    return frame + tail;
}

// This is the encoded text key "k": writingChoosesTheType shows that encodeFrame for key "k"
// equals kKeyK followed by the value bytes.
const QByteArray kKeyK = QByteArray::fromHex("01016b");

// Everything readFrames reports: each accepted frame, the offset and length it was found at (in
// the same order), and the scan summary.
struct Read {
    QList<Frame> frames;
    QList<std::pair<qint64, quint32>> places;
    FrameScan scan;
};

Read readAll(const QByteArray& bytes)
{
    Read read;
    // The callback runs once for each accepted frame, so frames and places stay aligned by index.
    // Exceptions thrown by readFrames propagate straight out of readAll.
    read.scan = readFrames(bytes, [&](Frame&& frame, qint64 offset, quint32 length) {
        read.frames.append(std::move(frame));
        read.places.append({offset, length});
    });
    return read;
}

BoxValue decodeValue(const QByteArray& valueHex)
{
    const Read read = readAll(frameOf(kKeyK + QByteArray::fromHex(valueHex)));
    // A delete frame, or any count other than exactly one frame, means the bytes did not decode as
    // a single value, and the row fails with this exception.
    if (read.frames.size() != 1 || !read.frames[0].value) throw std::runtime_error("expected one put frame");
    return *read.frames[0].value;
}

// `levels` lists, each holding the next.
BoxList nested(int levels)
{
    BoxList list;
    // Starting from one empty list, each pass wraps it once more: nested(3) goes [] → [[]] →
    // [[[]]], three lists.
    for (int i = 1; i < levels; ++i) list = BoxList{BoxValue(list)};
    return list;
}

} // namespace

class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void putAndDeleteOfTextKeyAreTheKnownBytes()
    {
        // Nine body bytes between the 4-byte length and the 4-byte CRC make a 17-byte frame. The
        // delete below carries only the 3 key bytes, so it is 11 bytes long.
        const QByteArray put = QByteArray::fromHex("110000000101"
                                                   "6b"
                                                   "0401000000"
                                                   "76"
                                                   "b08a122b");
        const QByteArray del = QByteArray::fromHex("0b0000000101"
                                                   "6b"
                                                   "2268d25d");
        QCOMPARE(encodeFrame(Frame{QStringLiteral("k"), BoxValue(QStringLiteral("v"))}), put);
        QCOMPARE(encodeFrame(Frame{QStringLiteral("k"), std::nullopt}), del);

        const Read read = readAll(put + del);
        // goodEnd is 17 + 11, the end of the second frame, and no damage was found.
        QCOMPARE(read.scan.goodEnd, 28);
        QVERIFY(!read.scan.firstDamage);
        QCOMPARE(read.frames.size(), 2);
        QCOMPARE(read.frames[0].key, BoxKey(QStringLiteral("k")));
        QCOMPARE(read.frames[0].value, std::optional<BoxValue>(QStringLiteral("v")));
        QVERIFY(read.frames[1].isDelete());
        // Each place is the start offset of a frame and its whole length, CRC included.
        QCOMPARE(read.places, (QList<std::pair<qint64, quint32>>{{0, 17}, {17, 11}}));
    }

    void integerKeyIsFourBytesLittleEndian()
    {
        // A null value adds a single byte after the key, so the expected body is the four key
        // bytes framed by their type and that null.
        const QByteArray frame = encodeFrame(Frame{BoxKey(0x01020304u), BoxValue()});
        QCOMPARE(frame, frameOf(QByteArray::fromHex("00040302010"
                                                    "0")));
        QCOMPARE(readAll(frame).frames[0].key, BoxKey(0x01020304u));
    }

    void everyValueTypeReads_data()
    {
        QTest::addColumn<QByteArray>("valueHex");
        QTest::addColumn<BoxValue>("expected");
        QTest::addColumn<int>("kind");
        using K = BoxValue::Kind;
        // Each row name starts with the number of the value type, and each hex string starts with
        // that type followed by the value's bytes.
        QTest::newRow("0 null") << QByteArray("00") << BoxValue() << int(K::Null);
        QTest::newRow("1 integer") << QByteArray("010000000000004540") << BoxValue(42) << int(K::Int);
        // An integer read from a stored real is truncated toward zero, giving 2 and -2 here. A
        // real beyond the 64-bit range saturates at the largest qint64.
        QTest::newRow("1 integer truncates up") << QByteArray("013333333333330740") << BoxValue(2) << int(K::Int);
        QTest::newRow("1 integer truncates down") << QByteArray("0133333333333307c0") << BoxValue(-2) << int(K::Int);
        QTest::newRow("1 integer beyond 2^63 saturates")
            << QByteArray("019c7500883ce4377e") << BoxValue(std::numeric_limits<qint64>::max()) << int(K::Int);
        QTest::newRow("2 real") << QByteArray("02000000000000f83f") << BoxValue(1.5) << int(K::Double);
        QTest::newRow("3 true") << QByteArray("0301") << BoxValue(true) << int(K::Bool);
        QTest::newRow("3 false") << QByteArray("0300") << BoxValue(false) << int(K::Bool);
        // Any non-zero byte reads as true, not only 1.
        QTest::newRow("3 any non-zero is true") << QByteArray("0302") << BoxValue(true) << int(K::Bool);
        QTest::newRow("4 text") << QByteArray("0402000000c3a9") << BoxValue(QStringLiteral("\u00e9")) << int(K::Text);
        // Byte order marks at the start of a text are kept as part of the text and not stripped,
        // however many there are.
        QTest::newRow("4 text keeps a leading BOM")
            << QByteArray("0404000000efbbbf78") << BoxValue(QStringLiteral("\ufeffx")) << int(K::Text);
        QTest::newRow("4 text keeps two leading BOMs")
            << QByteArray("0407000000efbbbfefbbbf78") << BoxValue(QStringLiteral("\ufeff\ufeffx")) << int(K::Text);
        QTest::newRow("4 text with a BOM inside")
            << QByteArray("040400000078efbbbf") << BoxValue(QStringLiteral("x\ufeff")) << int(K::Text);
        QTest::newRow("4 empty text") << QByteArray("0400000000") << BoxValue(QString()) << int(K::Text);
        // These rows cross the eight-byte mark, so a text must read correctly whether a non-ASCII
        // character falls inside the first eight bytes or after them.
        QTest::newRow("4 ASCII text past eight bytes")
            << QByteArray("040a0000006162636465666768696a") << BoxValue(QStringLiteral("abcdefghij")) << int(K::Text);
        QTest::newRow("4 text two-byte character in the first eight bytes")
            << QByteArray("040a0000006162c3a9646566676869") << BoxValue(QStringLiteral("ab\u00e9defghi"))
            << int(K::Text);
        QTest::newRow("4 text two-byte character past eight bytes")
            << QByteArray("040a0000006162636465666768c3a9") << BoxValue(QStringLiteral("abcdefgh\u00e9"))
            << int(K::Text);
        QTest::newRow("4 text three- and four-byte characters")
            << QByteArray("0407000000e4b8adf09f9880") << BoxValue(QStringLiteral("\u4e2d\U0001F600")) << int(K::Text);
        QTest::newRow("5 bytes") << QByteArray("0503000000010203") << BoxValue(QByteArray::fromHex("010203"))
                                 << int(K::Bytes);
        QTest::newRow("6 integers") << QByteArray("0602000000000000000000f03f00000000000008c0")
                                    << BoxValue(QList<qint64>{1, -3}) << int(K::IntList);
        QTest::newRow("7 reals") << QByteArray("0701000000000000000000f83f") << BoxValue(QList<double>{1.5})
                                 << int(K::DoubleList);
        QTest::newRow("8 booleans") << QByteArray("0803000000010002") << BoxValue(QList<bool>{true, false, true})
                                    << int(K::BoolList);
        // An empty text inside a text list reads back as an empty text, not as a missing element.
        QTest::newRow("9 texts") << QByteArray("0902000000010000006100000000")
                                 << BoxValue(QStringList{QStringLiteral("a"), QString()}) << int(K::TextList);
        QTest::newRow("9 no texts") << QByteArray("0900000000") << BoxValue(QStringList{}) << int(K::TextList);
        QTest::newRow("10 values") << QByteArray("0a0300000000030104010000007"
                                                 "8")
                                   << BoxValue(BoxList{BoxValue(), true, QStringLiteral("x")}) << int(K::List);
        // A map may mix key kinds, here a text key and an integer key, and keeps them in the order
        // they were read.
        QTest::newRow("11 map") << QByteArray("0b02000000"
                                              "040100000061"
                                              "01000000000000f03f"
                                              "010000000000000040"
                                              "0300")
                                << BoxValue(BoxMap{{QStringLiteral("a"), 1}, {2, false}}) << int(K::Map);
        // References can only be read: unwritableFramesAreRefused shows that writing them fails.
        QTest::newRow("12 references") << QByteArray("0c02000000"
                                                     "03626f78"
                                                     "0005000000"
                                                     "01016b")
                                       << BoxValue(BoxReferences{QStringLiteral("box"),
                                                                 {BoxKey(5u), BoxKey(QStringLiteral("k"))}})
                                       << int(K::References);
        // Type 16 reads as a local time, but writingChoosesTheType shows that dates are always
        // written as type 18, whether UTC or local.
        QTest::newRow("16 local time") << QByteArray("100000000070999441")
                                       << BoxValue(QDateTime::fromMSecsSinceEpoch(86400000, Qt::LocalTime))
                                       << int(K::DateTime);
        QTest::newRow("17 big integer") << QByteArray("11032d3132") << BoxValue(BoxBigInt{"-12"}) << int(K::BigInt);
        QTest::newRow("18 UTC time") << QByteArray("1200b08756febc784201")
                                     << BoxValue(QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC))
                                     << int(K::DateTime);
    }
    void everyValueTypeReads()
    {
        QFETCH(QByteArray, valueHex);
        QFETCH(BoxValue, expected);
        QFETCH(int, kind);
        // The kind is compared separately from the value, so each row fixes which kind its type
        // number decodes to.
        const BoxValue value = decodeValue(valueHex);
        QCOMPARE(value, expected);
        QCOMPARE(int(value.kind()), kind);
    }

    void datesKeepWhetherTheyAreUtc()
    {
        // The two encodings differ only in their last byte, and that byte alone decides between
        // UTC and local time.
        QCOMPARE(decodeValue("1200b08756febc784201").toDateTime().timeSpec(), Qt::UTC);
        QCOMPARE(decodeValue("1200b08756febc784200").toDateTime().timeSpec(), Qt::LocalTime);
    }

    void writingChoosesTheType_data()
    {
        QTest::addColumn<BoxValue>("value");
        QTest::addColumn<QByteArray>("valueHex");
        QTest::newRow("null") << BoxValue() << QByteArray("00");
        // Integers are written with the real type. integersBeyondTwoToThe53DoNotSurviveExactly
        // shows what this costs for large values.
        QTest::newRow("integer as a double") << BoxValue(42) << QByteArray("010000000000004540");
        QTest::newRow("real") << BoxValue(1.5) << QByteArray("02000000000000f83f");
        QTest::newRow("boolean") << BoxValue(true) << QByteArray("0301");
        QTest::newRow("text in UTF-8") << BoxValue(QStringLiteral("\u00e9")) << QByteArray("0402000000c3a9");
        QTest::newRow("bytes") << BoxValue(QByteArray::fromHex("ff00")) << QByteArray("0502000000ff00");
        QTest::newRow("integers") << BoxValue(QList<qint64>{2}) << QByteArray("06010000000000000000000040");
        QTest::newRow("reals") << BoxValue(QList<double>{1.5}) << QByteArray("0701000000000000000000f83f");
        QTest::newRow("booleans") << BoxValue(QList<bool>{true, false}) << QByteArray("08020000000100");
        QTest::newRow("texts") << BoxValue(QStringList{QStringLiteral("a")}) << QByteArray("09010000000100000061");
        // The value's kind decides the type and its content does not: an empty text list is still
        // written as texts, and a BoxList of integers is still written as values.
        QTest::newRow("an empty list of texts is still texts") << BoxValue(QStringList{}) << QByteArray("0900000000");
        QTest::newRow("values, even when all are integers")
            << BoxValue(BoxList{1}) << QByteArray("0a0100000001000000000000f03f");
        QTest::newRow("values with a null")
            << BoxValue(BoxList{BoxValue(), 2.0}) << QByteArray("0a0200000000020000000000000040");
        // A null value is accepted as a map key when writing.
        QTest::newRow("map with any keys") << BoxValue(BoxMap{{QStringLiteral("a"), true}, {BoxValue(), 1}})
                                           << QByteArray("0b02000000040100000061030100"
                                                         "01000000000000f03f");
        QTest::newRow("UTC date as type 18")
            << BoxValue(QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC)) << QByteArray("1200b08756febc784201");
        // A local date is also written as type 18 and differs from a UTC one only in the last
        // byte.
        QTest::newRow("local date as type 18")
            << BoxValue(QDateTime::fromMSecsSinceEpoch(86400000, Qt::LocalTime)) << QByteArray("12000000007099944100");
        QTest::newRow("big integer") << BoxValue(BoxBigInt{"123"}) << QByteArray("1103313233");
    }
    void writingChoosesTheType()
    {
        QFETCH(BoxValue, value);
        QFETCH(QByteArray, valueHex);
        const QByteArray frame = encodeFrame(Frame{QStringLiteral("k"), value});
        // Comparing hex strings makes a mismatch readable byte by byte. Reading the frame back
        // then checks that the value survives the round trip.
        QCOMPARE(frame.toHex(), frameOf(kKeyK + QByteArray::fromHex(valueHex)).toHex());
        QCOMPARE(*readAll(frame).frames[0].value, value);
    }

    void integersBeyondTwoToThe53DoNotSurviveExactly()
    {
        // 2^53 + 1 is the first integer a double cannot hold. Stored as a real, it reads back as
        // 2^53, one less.
        const qint64 big = (qint64(1) << 53) + 1;
        const QByteArray frame = encodeFrame(Frame{QStringLiteral("k"), BoxValue(big)});
        QCOMPARE(readAll(frame).frames[0].value->toInt(), big - 1);
    }

    void textKeysUpTo255Utf8BytesAreWritten()
    {
        // 255 one-byte characters sit exactly at the key limit; the next test shows that 256 are
        // refused.
        const QString longest(255, QLatin1Char('a'));
        const Read read = readAll(encodeFrame(Frame{longest, BoxValue(1)}));
        QCOMPARE(read.frames[0].key, BoxKey(longest));
    }

    void unwritableFramesAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<BoxValue>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("256-byte key") << QString(256, QLatin1Char('a')) << BoxValue(1)
                                      << QStringLiteral(
                                             "The key is 256 bytes long in UTF-8; a key may have at most 255.");
        // 128 characters, but 256 bytes in UTF-8: the limit is in bytes.
        QTest::newRow("two-byte characters")
            << QString(128, QChar(0xE9)) << BoxValue(1)
            << QStringLiteral("The key is 256 bytes long in UTF-8; a key may have at most 255.");
        QTest::newRow("references") << QStringLiteral("k") << BoxValue(BoxReferences{QStringLiteral("b"), {}})
                                    << QStringLiteral("A value of kind list of references cannot be written.");
        // One level beyond kMaxValueNesting is refused, while deepestWritableValueReadsBack shows
        // that kMaxValueNesting itself is accepted.
        QTest::newRow("too deep") << QStringLiteral("k") << BoxValue(nested(kMaxValueNesting + 1))
                                  << QStringLiteral("Lists and maps may nest at most 64 deep.");
        // Text that is not decimal gets the same message as an overlong big integer.
        QTest::newRow("bad big integer") << QStringLiteral("k") << BoxValue(BoxBigInt{"12a"})
                                         << QStringLiteral(
                                                "A big integer is stored as at most 255 decimal characters.");
        QTest::newRow("invalid date") << QStringLiteral("k") << BoxValue(QDateTime())
                                      << QStringLiteral("This date and time cannot be stored.");
    }
    void unwritableFramesAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(BoxValue, value);
        QFETCH(QString, message);
        // Encoding failures are ArgumentError, while the reading failures tested further on are
        // FormatError.
        try {
            encodeFrame(Frame{key, value});
            QFAIL("the frame was written");
        } catch (const ArgumentError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    void deepestWritableValueReadsBack()
    {
        const BoxValue deepest(nested(kMaxValueNesting));
        QCOMPARE(*readAll(encodeFrame(Frame{QStringLiteral("k"), deepest})).frames[0].value, deepest);
    }

    void readingGoesOnBehindADamagedFrame_data()
    {
        QTest::addColumn<QByteArray>("damage");
        const QByteArray good = encodeFrame(Frame{QStringLiteral("k"), BoxValue(QStringLiteral("v"))});
        QByteArray flipped = good;
        // Flipping one bit inside the 17-byte frame leaves its length field intact, so only the
        // CRC check can catch it.
        flipped[10] = char(flipped[10] ^ 0x01);
        QByteArray tooShort(4, '\0');
        // A length of 7 is below the 8 bytes that the length field and the CRC take on their own,
        // which frameOf always adds.
        qToLittleEndian(quint32(7), tooShort.data());
        QTest::newRow("three bytes") << good.left(3);
        QTest::newRow("last byte missing") << good.chopped(1);
        QTest::newRow("checksum mismatch") << flipped;
        QTest::newRow("length below 8") << tooShort + QByteArray(8, '\0');
        QTest::newRow("length beyond the file") << QByteArray::fromHex("ffffff7f0101");
        // Behind a bad byte, a spot that checks but whose key type does not decode is taken for
        // more of the damage, not for a frame.
        QTest::newRow("undecodable spot behind damage")
            << QByteArray(1, char(0xff)) + frameOf(QByteArray::fromHex("0200"));
    }
    void readingGoesOnBehindADamagedFrame()
    {
        QFETCH(QByteArray, damage);
        const QByteArray good = encodeFrame(Frame{QStringLiteral("a"), BoxValue(1)});
        const QByteArray after = encodeFrame(Frame{QStringLiteral("b"), BoxValue(2)});
        // The damage sits between two good frames, so the scan has to find the frame that follows
        // it.
        const Read behind = readAll(good + damage + after);
        // firstDamage marks where the damage starts, right after the first frame, while goodEnd
        // moves to the end of the last good frame found after it.
        QCOMPARE(behind.scan.firstDamage, std::optional<qint64>(good.size()));
        QCOMPARE(behind.scan.goodEnd, good.size() + damage.size() + after.size());
        QCOMPARE(behind.frames.size(), 2);
        QCOMPARE(behind.frames[1].key, BoxKey(QStringLiteral("b")));
        // The frame after the damage is reported at its true offset, the size of the good frame
        // plus the damage.
        QCOMPARE(behind.places[1], (std::pair<qint64, quint32>(good.size() + damage.size(), after.size())));

        // Nothing good behind it: the good frames end where the damage starts.
        const Read atTheEnd = readAll(good + damage);
        QCOMPARE(atTheEnd.scan.firstDamage, std::optional<qint64>(good.size()));
        QCOMPARE(atTheEnd.scan.goodEnd, good.size());
        QCOMPARE(atTheEnd.frames.size(), 1);
    }

    // These frames pass the CRC check, so unlike the damage above they end the whole read with a
    // FormatError.
    void checksummedButUndecodableFramesFail_data()
    {
        QTest::addColumn<QByteArray>("bodyHex");
        QTest::addColumn<QString>("message");
        // This same body counts as damage when it follows a stray byte, but here it follows a good
        // frame, so it is read as a frame and fails.
        QTest::newRow("key type 2") << QByteArray("0200")
                                    << QStringLiteral("Unsupported key type. Frame might be corrupted.");
        QTest::newRow("value type 13") << QByteArray("01016b0d")
                                       << QStringLiteral("Unsupported value type 13. Frame might be corrupted.");
        QTest::newRow("text past the frame")
            << QByteArray("01016b04ff00000061")
            << QStringLiteral("A length runs past the end of the frame. Frame might be corrupted.");
        QTest::newRow("key past the frame")
            << QByteArray("010561")
            << QStringLiteral("A length runs past the end of the frame. Frame might be corrupted.");
        QTest::newRow("list count past the frame")
            << QByteArray("01016b06ffffffff")
            << QStringLiteral("A length runs past the end of the frame. Frame might be corrupted.");
        QTest::newRow("invalid UTF-8 value") << QByteArray("01016b0401000000ff")
                                             << QStringLiteral("A text is not valid UTF-8. Frame might be corrupted.");
        QTest::newRow("invalid UTF-8 past eight ASCII bytes")
            << QByteArray("01016b04090000006162636465666768ff")
            << QStringLiteral("A text is not valid UTF-8. Frame might be corrupted.");
        QTest::newRow("UTF-8 cut inside a character")
            << QByteArray("01016b040200000061c3")
            << QStringLiteral("A text is not valid UTF-8. Frame might be corrupted.");
        QTest::newRow("UTF-8 of a lone surrogate")
            << QByteArray("01016b0403000000eda080")
            << QStringLiteral("A text is not valid UTF-8. Frame might be corrupted.");
        QTest::newRow("UTF-8 above U+10FFFF") << QByteArray("01016b0404000000f4908080")
                                              << QStringLiteral("A text is not valid UTF-8. Frame might be corrupted.");
        QTest::newRow("invalid UTF-8 behind a BOM")
            << QByteArray("01016b0404000000efbbbfff")
            << QStringLiteral("A text is not valid UTF-8. Frame might be corrupted.");
        QTest::newRow("overlong UTF-8 key")
            << QByteArray("0102c080") << QStringLiteral("A text is not valid UTF-8. Frame might be corrupted.");
        QTest::newRow("integer NaN") << QByteArray("01016b01000000000000f87f")
                                     << QStringLiteral("An integer is not a finite number. Frame might be corrupted.");
        QTest::newRow("big integer not decimal")
            << QByteArray("01016b11023178")
            << QStringLiteral("A big integer is not a decimal number. Frame might be corrupted.");
        QTest::newRow("date out of range") << QByteArray("01016b109c7500883ce4377e")
                                           << QStringLiteral("A date is out of range. Frame might be corrupted.");
        // kMaxValueNesting + 1 one-element value lists each hold the next and the last holds a
        // null, one level past the limit.
        QByteArray deep = "01016b";
        for (int i = 0; i <= kMaxValueNesting; ++i) deep += "0a01000000";
        QTest::newRow("nested too deep") << deep + "00"
                                         << QStringLiteral(
                                                "Lists and maps nest deeper than 64. Frame might be corrupted.");
    }
    void checksummedButUndecodableFramesFail()
    {
        QFETCH(QByteArray, bodyHex);
        QFETCH(QString, message);
        const QByteArray good = encodeFrame(Frame{QStringLiteral("a"), BoxValue(1)});
        try {
            // The good frame in front shows that a decoding failure aborts the whole read instead
            // of being skipped as damage.
            readAll(good + frameOf(QByteArray::fromHex(bodyHex)));
            QFAIL("the frame was accepted");
        } catch (const FormatError& e) {
            QCOMPARE(e.message(), message);
        }
    }
};

// The slots run without a GUI application.
QTEST_GUILESS_MAIN(FrameTest)
#include "test_frame.moc"
