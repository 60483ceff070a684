/*
 * Checks the crypto utilities against formats rebuilt in the anonymous namespace from Qt's hashes
 * and the CTR primitive: the key is the SHA-256 of the secret's bytes, plaintext is padded to 16
 * bytes with the pad length repeated, and protected content is the content followed by its
 * SHA-256. The CTR tests come first and pin the primitive with a known-answer vector, the counter
 * carry, and seeking from any offset. Layout tests then rebuild encryptString and encryptFile
 * output byte for byte, where current forms append the IV after the ciphertext. Decoding tests
 * cover wrong keys, malformed input and the legacy form, whose IV is the MD5 of a label and is not
 * stored. Ed25519 and mnemonic key-pair checks close the file.
 */
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/crypto_detail.h"
#include "utils/exceptions.h"

#include <QCryptographicHash>
#include <QTest>

using namespace vandrel;

namespace {

// The formats rebuilt here from first principles, independently of the code under test.
QByteArray sha256(const QByteArray& b)
{
    // These helpers deliberately avoid the library's own hashing, so a layout bug cannot hide by
    // appearing on both sides of a comparison.
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}
QByteArray md5(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Md5);
}

// The pad is always 1 to 16 bytes, never 0. A 5-byte input gets 11 bytes of 0x0B, and a 16-byte
// input gets a whole extra block of sixteen 0x10 bytes, so the last byte always says how much to
// strip.
QByteArray padded(QByteArray plain)
{
    const int pad = 16 - int(plain.size() % 16);
    return plain.append(pad, char(pad));
}

// Appends the 32-byte digest of the content, which the decoders use to tell a right key from a
// wrong one.
QByteArray protectedPlaintext(const QByteArray& content)
{
    return content + sha256(content);
}

// The key is the SHA-256 of the secret's bytes. Per secretBecomesBytesByLowByte, textToBytes keeps
// each character's low byte.
QByteArray ctr(const QString& secret, const QByteArray& iv, const QByteArray& plain)
{
    return detail::aes256Ctr(sha256(textToBytes(secret)), iv, plain);
}

// The legacy text form has its IV derived from the label (MD5 of its bytes), so no IV is appended.
// Only the padded ciphertext is base64-encoded.
QString legacyText(const QString& secret, const QString& label, const QByteArray& plain)
{
    return toBase64(ctr(secret, md5(textToBytes(label)), padded(plain)));
}

// This fixed secret and label are shared by the fixtures that need stable output.
const QString kSecret = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
const QString kLabel = QStringLiteral("tortoise");

} // namespace

class CryptoTest : public QObject {
    Q_OBJECT
private slots:
    // NIST SP 800-38A, F.5.5 CTR-AES256.Encrypt.
    void aes256CtrMatchesNist()
    {
        const QByteArray key = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
        const QByteArray iv = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
        const QByteArray plain =
            QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
        const QByteArray cipher =
            QByteArray::fromHex("601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
                                "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6");
        // CTR encryption and decryption are the same XOR with the keystream, so the second check
        // runs the vector backwards.
        QCOMPARE(detail::aes256Ctr(key, iv, plain), cipher);
        QCOMPARE(detail::aes256Ctr(key, iv, cipher), plain);
        // A 20-byte input yields exactly 20 bytes: CTR never pads, and the partial second block
        // uses only the first 4 keystream bytes.
        QCOMPARE(detail::aes256Ctr(key, iv, plain.first(20)), cipher.first(20));
    }

    // The counter is one 128-bit big-endian number: block 2 under IV x is block 1 under x + 1.
    void aes256CtrCounterCarriesThroughAllSixteenBytes_data()
    {
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<QByteArray>("next");
        QTest::newRow("carry out of the low 64 bits") << QByteArray::fromHex("0000000000000000ffffffffffffffff")
                                                      << QByteArray::fromHex("00000000000000010000000000000000");
        // An all-0xFF counter must step to all zeros, so the increment wraps modulo 2^128 instead
        // of stopping or failing.
        QTest::newRow("wraps to zero") << QByteArray(16, char(0xFF)) << QByteArray(16, '\0');
    }
    void aes256CtrCounterCarriesThroughAllSixteenBytes()
    {
        QFETCH(QByteArray, iv);
        QFETCH(QByteArray, next);
        const QByteArray key(32, '\x42');
        // Encrypting zeros yields the raw keystream. The second block under iv must equal the
        // first block under next, which is iv + 1.
        QCOMPARE(detail::aes256Ctr(key, iv, QByteArray(32, '\0')).sliced(16),
                 detail::aes256Ctr(key, next, QByteArray(16, '\0')));
    }

    // Starting the keystream at any byte gives what a pass from the start gives there, carries
    // into the IV's upper bytes included.
    void aes256CtrFromAnyOffset_data()
    {
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<qint64>("offset");
        const QByteArray plainIv = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
        // This IV has seven zero bytes, then eight 0xFF, then 0xFE. Block 1 reaches all-ones in
        // the low nine bytes, and block 2 (offsets 32 and up) carries into byte 6, past the low 64
        // bits.
        const QByteArray nearCarry = QByteArray::fromHex("00000000000000fffffffffffffffffe");
        for (const qint64 offset : {0, 1, 15, 16, 17, 255, 256 * 16 + 3, 70'001})
            QTest::addRow("offset %lld", offset) << plainIv << offset;
        for (const qint64 offset : {16, 31, 32, 33, 4096})
            QTest::addRow("carry, offset %lld", offset) << nearCarry << offset;
        // Offset 40 lies in block 2. By then the all-0xFF counter has wrapped to zero and then
        // one.
        QTest::newRow("wraps to zero") << QByteArray(16, char(0xFF)) << qint64(40);
    }
    void aes256CtrFromAnyOffset()
    {
        QFETCH(QByteArray, iv);
        QFETCH(qint64, offset);
        const QByteArray key = sha256("offset key");
        // The plaintext ends 100 bytes past the offset, so the part read after the seek is always
        // 100 bytes long.
        QByteArray plain(int(offset) + 100, Qt::Uninitialized);
        // A position-dependent pattern makes a keystream taken from the wrong place produce
        // visibly different bytes.
        for (qsizetype i = 0; i < plain.size(); ++i) plain[i] = char(i * 7 + 3);
        const QByteArray whole = detail::aes256Ctr(key, iv, plain);

        detail::Aes256Ctr cipher(key, iv);
        // Consuming 5 bytes first shows that seek sets an absolute position rather than moving
        // relative to the current one.
        cipher.apply(QByteArray(5, '\0').data(), 5); // somewhere else first
        cipher.seek(offset);
        QByteArray rest = plain.sliced(offset);
        // A 37-byte first piece ends mid-block at most offsets, so the second apply must resume
        // inside a partly used keystream block.
        cipher.apply(rest.data(), 37); // in pieces that cross block edges
        cipher.apply(rest.data() + 37, rest.size() - 37);
        QCOMPARE(rest, whole.sliced(offset));
    }

    void encryptedTextLayout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size"); // before base64
        // Sizes are worked from the layout: 0 bytes plus the 32-byte digest is 32, padding adds a
        // full block to make 48, and the IV makes 64.
        QTest::newRow("empty") << QString() << 64;
        QTest::newRow("1 byte") << QStringLiteral("a") << 64;
        QTest::newRow("15 bytes") << QString(15, QLatin1Char('x')) << 64;
        // 16 + 32 = 48 is block-aligned, so padding adds a full block (64) and the IV brings it to
        // 80.
        QTest::newRow("16 bytes") << QString(16, QLatin1Char('x')) << 80;
        // 33 characters become 33 bytes (one low byte each). 33 + 32 = 65, padding brings it to
        // 80, and the IV makes 96.
        QTest::newRow("33 bytes, above U+00FF") << QString(33, QChar(0x20AC)) << 96;
    }
    void encryptedTextLayout()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        const QByteArray d = QByteArray::fromBase64(encryptString(kSecret, text).toLatin1());
        QCOMPARE(d.size(), size);
        // The IV is the last 16 decoded bytes. Everything before it is the ciphertext rebuilt
        // below.
        const QByteArray iv = d.sliced(d.size() - 16);
        QCOMPARE(d.first(d.size() - 16), ctr(kSecret, iv, padded(protectedPlaintext(textToBytes(text)))));
    }

    void encryptedFileLayout_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one block after the digest") << QByteArray(16, '\7');
        QTest::newRow("odd size") << QByteArray(1000, '\xA5');
    }
    void encryptedFileLayout()
    {
        QFETCH(QByteArray, content);
        const QString ivText = QStringLiteral("5Hq1bNy3kVYxW9mD2fTt7c");
        // The file form's IV is the MD5 of the IV text's bytes. Like the text form, it is appended
        // after the ciphertext.
        const QByteArray iv = md5(textToBytes(ivText));
        const QByteArray expected = ctr(kSecret, iv, padded(protectedPlaintext(content))) + iv;
        QCOMPARE(encryptFile({content, kSecret, ivText}), expected);
        // For example, 1000 bytes: 1000 + 32 = 1032 pads to 1040, and the IV makes 1056 = 16 *
        // (1032 / 16 + 1) + 16.
        QCOMPARE(expected.size(), 16 * ((content.size() + 32) / 16 + 1) + 16);
        // The current form reads its IV from the trailer, so the IV text passed to decryptFile
        // plays no part here.
        QCOMPARE(decryptFile({expected, kSecret, QStringLiteral("any other iv text")}), content);
    }

    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("back");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("latin-1") << QString::fromUtf16(u"gr\u00FC\u00DFe, 1234")
                                 << QString::fromUtf16(u"gr\u00FC\u00DFe, 1234");
        // Characters above U+00FF keep only their low byte: U+0141 becomes 0x41 'A' and U+017A
        // becomes 0x7A 'z', while U+00F3 is unchanged.
        QTest::newRow("above U+00FF keeps low bytes")
            << QString::fromUtf16(u"\u0141\u00F3d\u017A") << QString::fromUtf16(u"A\u00F3dz");
        QTest::newRow("a phrase") << kSecret << kSecret;
    }
    void textRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, back);
        const QString encrypted = encryptString(QStringLiteral("P4ssword!"), text);
        QCOMPARE(decryptString(encrypted, QStringLiteral("P4ssword!")), std::optional<QString>(back));
        // A wrong password yields nullopt rather than an exception.
        QCOMPARE(decryptString(encrypted, QStringLiteral("P4ssword?")), std::nullopt);
        // The legacy decoder also accepts a text in the current form, given the right password.
        QCOMPARE(decryptStringLegacy(encrypted, QStringLiteral("P4ssword!"), kLabel), back);
        // Each encryption draws a fresh IV, so encrypting the same text twice gives different
        // output.
        QVERIFY(encrypted != encryptString(QStringLiteral("P4ssword!"), text));
    }

    void secretBecomesBytesByLowByte()
    {
        // U+0141 and "A" share the low byte 0x41, so they derive the same key.
        const QString encrypted = encryptString(QString(QChar(0x0141)), QStringLiteral("hello"));
        QCOMPARE(decryptString(encrypted, QStringLiteral("A")), std::optional<QString>(QStringLiteral("hello")));
    }

    void decryptStringGivesNullForWhatIsNotACurrentText_data()
    {
        QTest::addColumn<QByteArray>("decoded");
        const QByteArray iv(16, '\3');
        // Each row is something decryptString must turn down with nullopt. The smallest current
        // text is 64 bytes, so empty and 48-byte inputs are too short.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("48 bytes") << QByteArray(48, '\1');
        QTest::newRow("length not a multiple of 16") << QByteArray(70, '\1');
        // Sixty-four zero bytes decrypt to noise whose last byte is very unlikely to be a valid
        // pad.
        QTest::newRow("bad padding") << ctr(kSecret, iv, QByteArray(64, '\0')) + iv;
        // Padding is valid here, but the last 32 bytes before the pad are not the SHA-256 of what
        // precedes them.
        QTest::newRow("padded, no trailer") << ctr(kSecret, iv, padded(QByteArray(40, 'z'))) + iv;
        // A legacy text has no IV trailer, so reading its last 16 bytes as an IV decrypts to
        // garbage.
        QTest::newRow("legacy form") << QByteArray::fromBase64(
            legacyText(kSecret, kLabel, protectedPlaintext("a text long enough to pass 48 bytes")).toLatin1());
    }
    void decryptStringGivesNullForWhatIsNotACurrentText()
    {
        QFETCH(QByteArray, decoded);
        QCOMPARE(decryptString(toBase64(decoded), kSecret), std::nullopt);
    }

    void malformedBase64IsNotCaught()
    {
        // Malformed base64 escapes as FormatError from both decoders instead of becoming nullopt.
        QVERIFY_THROWS_EXCEPTION(FormatError, decryptString(QStringLiteral("not base64!"), kSecret));
        QVERIFY_THROWS_EXCEPTION(FormatError, decryptStringLegacy(QStringLiteral("YQ"), kSecret, kLabel));
    }

    void legacyTextUsesTheLabelsMd5AsIv_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QString>("text");
        const QByteArray content = "wrist enjoy vanish hat soap kiwi";
        // The legacy decoder strips the trailing digest only when it matches. Content without one
        // comes back whole, as in the bare rows.
        QTest::newRow("protected") << protectedPlaintext(content) << QString::fromLatin1(content);
        QTest::newRow("bare") << content << QString::fromLatin1(content);
        // Even empty content is padded to one full block of sixteen 0x10 bytes.
        QTest::newRow("bare, empty") << QByteArray() << QString();
        QTest::newRow("protected, long") << protectedPlaintext(QByteArray(100, 'q')) << QString(100, QLatin1Char('q'));
    }
    void legacyTextUsesTheLabelsMd5AsIv()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QString, text);
        QCOMPARE(decryptStringLegacy(legacyText(kSecret, kLabel, plain), kSecret, kLabel), text);
    }

    void legacyFile_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("content");
        const QByteArray content(5000, '\x5A');
        QTest::newRow("protected") << protectedPlaintext(content) << content;
        QTest::newRow("bare") << content << content;
        // Empty content plus its digest is 32 bytes, which padding makes exactly 48.
        QTest::newRow("protected, empty (48 bytes)") << protectedPlaintext({}) << QByteArray();
        // Three bytes pad to a single 16-byte block, and no digest is present to strip.
        QTest::newRow("bare, 3 bytes") << QByteArray("abc") << QByteArray("abc");
    }
    void legacyFile()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, content);
        const QString hash = QStringLiteral("3vQB7B6MrGQZaxCuFg4oh");
        // Longer than 48 bytes, the current form is tried first and must leave the bytes intact.
        const QByteArray stored = ctr(kSecret, md5(textToBytes(hash)), padded(plain));
        QCOMPARE(decryptFile({stored, kSecret, hash}), content);
    }

    // Unpadding failures of the legacy attempt reach the caller, with their kinds.
    void legacyAttemptFailures_data()
    {
        // The fixture bytes are encrypted without padding, so the unpadding step sees them exactly
        // as written.
        QTest::addColumn<QByteArray>("plain"); // encrypted under the legacy IV as it is
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("range");
        const QString badPad = QStringLiteral("Invalid or corrupted pad block");
        // Empty input is the one case expected to fail with RangeError. The message column is
        // unused for that row.
        QTest::newRow("empty") << QByteArray() << QString() << true;
        QTest::newRow("not block-aligned")
            << QByteArray(20, '\4') << QStringLiteral("Input data length must be a multiple of cipher's block size")
            << false;
        // A pad byte of 0 or 17 falls outside 1 to 16.
        QTest::newRow("last byte 0") << QByteArray(15, 'a') + QByteArray(1, '\0') << badPad << false;
        QTest::newRow("last byte 17") << QByteArray(31, 'a') + QByteArray(1, '\x11') << badPad << false;
        // The last byte asks for 3 bytes of 0x03, but the byte before them is 0x02.
        QTest::newRow("pad bytes differ") << QByteArray(13, 'a') + QByteArray::fromHex("020303") << badPad << false;
        // The last byte asks for 16 pad bytes, but only the final 15 are 0x10.
        QTest::newRow("16 wanted, 15 there") << QByteArray(1, 'a') + QByteArray(15, '\x10') << badPad << false;
    }
    void legacyAttemptFailures()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QString, message);
        QFETCH(bool, range);
        const QByteArray stored = ctr(kSecret, md5(textToBytes(kLabel)), plain);
        // Each call must throw: a RangeError only for rows marked range, otherwise an
        // ArgumentError carrying the row's message.
        const auto check = [&](auto&& call) {
            try {
                call();
                QFAIL("no failure");
            } catch (const RangeError&) {
                QVERIFY(range);
            } catch (const ArgumentError& e) {
                QVERIFY(!range);
                QCOMPARE(e.message(), message);
            }
        };
        check([&] { decryptStringLegacy(toBase64(stored), kSecret, kLabel); });
        // The file decoder is given the label as its IV text so that its legacy attempt uses the
        // same IV.
        check([&] { decryptFile({stored, kSecret, kLabel}); });
    }

    void fullBlockOfPaddingIsStripped()
    {
        const QByteArray plain(16, 'k'); // its padding is sixteen 16s
        // A 16-byte plaintext is padded to 32 bytes. Stripping must remove the whole second block.
        QCOMPARE(decryptFile({ctr(kSecret, md5(textToBytes(kLabel)), padded(plain)), kSecret, kLabel}), plain);
    }

    // Whatever the bytes, the decoders answer or throw one of their own kinds, and read nothing
    // outside their input (run under a sanitizer to see the latter).
    void anyInputIsSafe()
    {
        QByteArray bytes;
        for (int size = 0; size <= 200; ++size) {
            // For each size from 0 to 200, three inputs are tried: a prefix of a byte pattern, all
            // 0x10 (which passes a pad check), and all zeros.
            for (const QByteArray& trial : {bytes, QByteArray(size, '\x10'), QByteArray(size, '\0')}) {
                try {
                    decryptFile({trial, kSecret, kLabel});
                } catch (const ArgumentError&) {}
                try {
                    decryptStringLegacy(toBase64(trial), kSecret, kLabel);
                } catch (const ArgumentError&) {}
                QCOMPARE(decryptString(toBase64(trial), kSecret), std::nullopt);
            }
            // The pattern grows by one byte per size, so every size gets a different prefix.
            bytes.append(char(size * 37 + 11));
        }
    }

    // RFC 8032, section 7.1, tests 1 to 3.
    void ed25519MatchesRfc8032_data()
    {
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<QByteArray>("publicKey");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("signature");
        QTest::newRow("test 1")
            << QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60")
            << QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a") << QByteArray()
            << QByteArray::fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
                                   "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
        QTest::newRow("test 2")
            << QByteArray::fromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb")
            << QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c")
            << QByteArray::fromHex("72")
            << QByteArray::fromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                                   "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
        QTest::newRow("test 3")
            << QByteArray::fromHex("c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7")
            << QByteArray::fromHex("fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025")
            << QByteArray::fromHex("af82")
            << QByteArray::fromHex("6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac"
                                   "18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a");
    }
    void ed25519MatchesRfc8032()
    {
        QFETCH(QByteArray, secret);
        QFETCH(QByteArray, publicKey);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, signature);
        // Ed25519 signing is deterministic, so the signature must match the known answer exactly.
        QCOMPARE(ed25519Sign(secret, message), signature);
        QVERIFY(ed25519Verify(publicKey, message, signature));
        QByteArray forged = signature;
        // Flipping one bit of the signature, or changing the message below, must each make
        // verification fail.
        forged[10] = char(forged[10] ^ 1);
        QVERIFY(!ed25519Verify(publicKey, message, forged));
        QVERIFY(!ed25519Verify(publicKey, message + "x", signature));
    }

    void ed25519RejectsWrongSizes()
    {
        // A wrong-sized secret throws on signing, while wrong-sized keys or signatures make verify
        // return false.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, ed25519Sign(QByteArray(31, '\1'), "m"));
        QVERIFY(!ed25519Verify(QByteArray(31, '\1'), "m", QByteArray(64, '\0')));
        QVERIFY(!ed25519Verify(QByteArray(32, '\1'), "m", QByteArray(63, '\0')));
    }

    void keyPairOfAPhrase()
    {
        const QString phrase = QStringLiteral(
            "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");
        const QByteArray seed = QByteArray::fromHex("5eb00bbddcf069084889a8ab9155568165f5c453ccb85e70811aaed6f6da5fc1"
                                                    "9a5ac40b389cd370d086206dec8aa6c43daea6690f20ad3d8d48b2d2ce9e38e4");
        QCOMPARE(mnemonicToSeed(phrase), seed);
        const KeyPair pair = getKeyPairFromMnemonic(phrase);
        // The private key is the first 32 bytes of the 64-byte seed.
        QCOMPARE(pair.privateKey, seed.first(32));
        QCOMPARE(pair.publicKey,
                 QByteArray::fromHex("c5785e1865b708938aff8161d573006496663b1aa10834e396dc566869a2c66a"));
        QCOMPARE(pair.address, QStringLiteral("EHqmfkN89RJ7Y33CXM6uCzhVeuywHoJXZZLszBHHZy7o"));
        QVERIFY(ed25519Verify(pair.publicKey, "time", ed25519Sign(pair.privateKey, "time")));
        // Not validated: any text has a key pair.
        QCOMPARE(getKeyPairFromMnemonic(QString()).publicKey.size(), 32);
    }
};

QTEST_GUILESS_MAIN(CryptoTest)
#include "test_crypto.moc"
