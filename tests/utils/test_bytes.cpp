/*
 * Qt Test cases for the byte and text helpers: narrowing text to bytes and back, upper-case hex,
 * Base58 both ways against reference vectors and random round trips, strict Base64 decoding, text
 * and byte digests, and random bytes. Each slot ending in _data declares columns and rows, and
 * QTest runs the slot of the same name once per row, fetching the values with QFETCH.
 */
#include "utils/bytes.h"
#include "utils/exceptions.h"

#include <QCryptographicHash>
#include <QTest>

using namespace vandrel;

class BytesTest : public QObject {
    Q_OBJECT
private slots:
    void textToBytesKeepsTheLowByteOfEachUnit()
    {
        // U+0141 -> 0x41, U+00FF -> 0xFF, each half of U+1F600 (D83D DE00) -> 0x3D, 0x00.
        const QString text = QString::fromUtf16(u"\u0141\u00FFa\U0001F600");
        QCOMPARE(textToBytes(text), QByteArray::fromHex("41ff613d00"));
        // bytesToText widens each byte into one UTF-16 unit, so a zero byte becomes a QChar(0)
        // kept inside the string rather than ending it.
        QCOMPARE(bytesToText(QByteArray::fromHex("41ff00")), QString::fromUtf16(u"A\u00FF") + QChar(0));
    }

    void toHex_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("hex");
        // Leading zero bytes stay as "00" pairs, so the hex is always twice the byte count.
        QTest::newRow("leading zeros, upper case") << QByteArray::fromHex("000f10ff") << "000F10FF";
        QTest::newRow("one byte") << QByteArray::fromHex("ab") << "AB";
    }
    void toHex()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, hex);
        QCOMPARE(vandrel::toHex(bytes), hex);
    }

    // Empty input throws instead of returning an empty string.
    void toHexOfNothingIsAStateError() { QVERIFY_THROWS_EXCEPTION(StateError, vandrel::toHex(QByteArray())); }

    // Vectors of the Bitcoin reference implementation.
    void toBase58_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Each leading zero byte becomes one '1', as the "0 0 1" and "all zeros" rows show. The
        // empty row also requires fromBase58("") to give an empty array, not nullopt.
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("0 0 1") << QByteArray::fromHex("000001") << "112";
        QTest::newRow("all zeros") << QByteArray::fromHex("00000000000000000000") << "1111111111";
        QTest::newRow("61") << QByteArray::fromHex("61") << "2g";
        QTest::newRow("626262") << QByteArray::fromHex("626262") << "a3gV";
        QTest::newRow("10c8511e") << QByteArray::fromHex("10c8511e") << "Rt5zm";
        QTest::newRow("bf4f89001e670274dd") << QByteArray::fromHex("bf4f89001e670274dd") << "3SEo3LWLoPntC";
        QTest::newRow("ecac89cad93923c02321") << QByteArray::fromHex("ecac89cad93923c02321") << "EJDM8drfXA6uyA";
        QTest::newRow("long text") << QByteArray("simply a long string") << "2cFupjhnEsSn59qHXstmK2ffpLv2";
        QTest::newRow("address") << QByteArray::fromHex("00eb15231dfceb60925886b67d065299925915aeb172c06647")
                                 << "1NS17iag9jJgTHD1VXjvLCEnZuQ3rJDE9L";
    }
    void toBase58()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(vandrel::toBase58(bytes), text);
        // Every row is checked in both directions, so each vector tests decoding as well.
        QCOMPARE(vandrel::fromBase58(text), std::optional<QByteArray>(bytes));
    }

    void fromBase58OfRandomBytesGivesThemBack()
    {
        // Rows with 0, 1 and 2 zero bytes placed before 32 random bytes check that leading zeros
        // survive the round trip.
        for (int zeros = 0; zeros < 3; ++zeros) {
            const QByteArray bytes = QByteArray(zeros, '\0') + random16Bytes() + random16Bytes();
            QCOMPARE(vandrel::fromBase58(vandrel::toBase58(bytes)), std::optional<QByteArray>(bytes));
        }
    }

    void fromBase58RefusesWhatIsNoBase58_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("I is not in the alphabet") << "1I1";
        QTest::newRow("nor is 0") << "10";
        QTest::newRow("nor l") << "2l";
        QTest::newRow("nor O") << "O";
        QTest::newRow("a space") << "2g ";
        QTest::newRow("a letter above ASCII") << QStringLiteral("2\u00e9");
        // U+0131 narrowed to its low byte would be 0x31, the digit '1', which is in the alphabet.
        // The decoder must judge the whole code unit.
        QTest::newRow("a letter whose low byte is in the alphabet") << QStringLiteral("2\u0131");
        // Every character here is valid, so only the length makes the decoder refuse it.
        QTest::newRow("longer than 256 characters") << QString(257, QLatin1Char('2'));
    }
    void fromBase58RefusesWhatIsNoBase58()
    {
        QFETCH(QString, text);
        QCOMPARE(vandrel::fromBase58(text), std::nullopt);
    }

    void base64RoundTrip()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i) all.append(char(i));
        // Lengths 1, 2 and 3 cover two, one and no padding characters, and 256 covers every byte
        // value.
        for (qsizetype n : {0, 1, 2, 3, 256}) QCOMPARE(fromBase64(toBase64(all.first(n))), all.first(n));
        QCOMPARE(toBase64(QByteArray("a")), QStringLiteral("YQ=="));
    }

    void malformedBase64IsAFormatError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("missing padding") << "YQ";
        QTest::newRow("bad padding") << "YQ=";
        QTest::newRow("padding only") << "====";
        QTest::newRow("inner padding") << "YQ==YQ==";
        QTest::newRow("space") << "Y Q==";
        // Whitespace is refused anywhere, even a trailing line feed.
        QTest::newRow("final line feed") << "YWJj\n";
        // Only the standard alphabet is accepted, not the URL-safe '-' and '_'.
        QTest::newRow("url alphabet") << "-_8=";
        QTest::newRow("symbol") << "YW*j";
        // U+0159's low byte is 'Y': narrowing must not make this valid.
        QTest::newRow("above U+00FF") << QString::fromUtf16(u"\u0159WJj");
        QTest::newRow("latin-1 letter") << QString::fromUtf16(u"\u00E9WJj");
        // The bits under the padding must be zero: "AB" is only "QUI=", "A" only "QQ==".
        QTest::newRow("bits under one padding") << "QUJ=";
        QTest::newRow("first bit under two paddings") << "QY==";
        QTest::newRow("last bit under two paddings") << "QR==";
    }
    void malformedBase64IsAFormatError()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(FormatError, fromBase64(text));
    }

    void textDigests()
    {
        QCOMPARE(stringSha256(QString()), QStringLiteral("47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="));
        // Text is narrowed to the low byte of each unit before hashing, as textToBytes does, so
        // U+0141 digests like "A".
        QCOMPARE(stringSha256(QString(QChar(0x0141))), stringSha256(QStringLiteral("A")));
        QCOMPARE(stringMd5(QString()), QStringLiteral("1B2M2Y8AsgTpgAmY7PhCfg=="));
        QCOMPARE(stringMd5(QString(QChar(0x0141))), stringMd5(QStringLiteral("A")));
        const QString high = QString::fromUtf16(u"p\u00E4ss\u20AC");
        // The expected value is computed from the narrowed bytes: U+00E4 gives 0xE4 and U+20AC
        // gives 0xAC.
        QCOMPARE(stringSha256(high),
                 QString::fromLatin1(
                     QCryptographicHash::hash(QByteArray("p\xE4ss\xAC"), QCryptographicHash::Sha256).toBase64()));
        // The byte variants return raw digest bytes, whereas the text variants return Base64 text.
        QCOMPARE(bytesSha256(QByteArray("abc")),
                 QByteArray::fromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QCOMPARE(bytesMd5(QByteArray("abc")), QByteArray::fromHex("900150983cd24fb0d6963f7d28e17f72"));
    }

    void random16BytesAreFresh()
    {
        const QByteArray a = random16Bytes();
        QCOMPARE(a.size(), 16);
        // Two draws are equal with probability 2^-128, so a failure here means the source is not
        // random.
        QVERIFY(a != random16Bytes());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(BytesTest)
#include "test_bytes.moc"
