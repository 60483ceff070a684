/*
 * Exercises the phrase service through a real container over a temporary store: signed timestamps,
 * the password-sealed cached phrase, the tentative phrase kept across retries, and the identifier
 * check on overwrite. init gives every test a new directory and container, while the FakeClock
 * member lives for the whole run, so a test that needs a time sets it itself. Results from the
 * service are also checked against the raw values read back through HiveService, so the stored
 * form is seen as well as what comes back.
 */
#include "constants.h"
#include "services/bip39_service.h"
#include "services/hive_service.h"
#include "services/mnemonic_service.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "support/store_override.h"
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/crypto_detail.h"
#include "utils/exceptions.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;
using vandrel::test::awaitTask;

namespace {
// A fixed twelve-word phrase used as input; tests compare it, and its words, against what the
// store holds.
const QString kPhrase =
    QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");

// Hex text to bytes, through QByteArray::fromHex, which skips characters that are not hex digits.
QByteArray fromHex(const QString& hex)
{
    return QByteArray::fromHex(hex.toLatin1());
}
} // namespace

class MnemonicServiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    FakeClock clock_;
    std::unique_ptr<ProviderContainer> c_;

    MnemonicService& mnemonics() { return c_->read(mnemonicServiceProvider); }
    HiveService& hive() { return c_->read(hiveServiceProvider); }

private slots:
    // The old directory is swapped into fresh and removed when fresh goes out of scope; the
    // container is then rebuilt on the new path, so no test sees another test's stored accounts.
    void init()
    {
        QTemporaryDir fresh;
        dir_.swap(fresh);
        c_ = std::make_unique<ProviderContainer>(test::clientOverrides(clock_, dir_.path()));
    }

    // Microseconds past the millisecond show as six fraction digits with zero padding, so base + 7
    // gives .123007; a whole millisecond keeps three digits, and a year past 9999 gets a sign and
    // six digits.
    void signedTimeTextShowsMicrosecondsOnlyWhenThereAreAny_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        const qint64 base = 1709647629123LL * 1000; // 2024-03-05T14:07:09.123Z
        QTest::newRow("millis only") << base << QStringLiteral("2024-03-05T14:07:09.123Z");
        QTest::newRow("micros") << base + 456 << QStringLiteral("2024-03-05T14:07:09.123456Z");
        QTest::newRow("leading zero micros") << base + 7 << QStringLiteral("2024-03-05T14:07:09.123007Z");
        QTest::newRow("epoch") << qint64(0) << QStringLiteral("1970-01-01T00:00:00.000Z");
        QTest::newRow("after 9999") << qint64(253402300800LL) * 1000000
                                    << QStringLiteral("+010000-01-01T00:00:00.000Z");
    }
    void signedTimeTextShowsMicrosecondsOnlyWhenThereAreAny()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        QCOMPARE(signedTimeText(micros), text);
    }

    void stampVerifiesUnderThePhrasesKey_data()
    {
        QTest::addColumn<bool>("nonCompute");
        QTest::newRow("on the loop") << true;
        QTest::newRow("on a worker") << false;
    }
    void stampVerifiesUnderThePhrasesKey()
    {
        QFETCH(bool, nonCompute);
        // The base time plus 456 microseconds, so the signed message carries the six-digit
        // fraction.
        clock_.setNow({1709647629123LL * 1000 + 456});
        const SignedTimestamp stamp = awaitTask(mnemonics().generateSignatureForMnemonic(kPhrase, nonCompute));
        QCOMPARE(QString::fromLatin1(fromHex(stamp.msg())), QStringLiteral("2024-03-05T14:07:09.123456Z"));
        // msg is the uppercase hex of the timestamp text; these checks pin the hex of its start
        // and end, and the uppercase form of both msg and signature.
        QVERIFY(stamp.msg().startsWith(QStringLiteral("323032342D")));
        QVERIFY(stamp.msg().endsWith(QStringLiteral("5A")));
        QCOMPARE(stamp.msg(), stamp.msg().toUpper());
        QCOMPARE(stamp.signature(), stamp.signature().toUpper());
        const KeyPair keys = getKeyPairFromMnemonic(kPhrase);
        QCOMPARE(stamp.publicKey(), keys.address);
        // The signature verifies under the key pair derived from kPhrase, whose address is the
        // stamp's publicKey, and fails under a key derived from a different phrase.
        QVERIFY(ed25519Verify(keys.publicKey, fromHex(stamp.msg()), fromHex(stamp.signature())));
        QVERIFY(!ed25519Verify(getKeyPairFromMnemonic(QStringLiteral("other")).publicKey, fromHex(stamp.msg()),
                               fromHex(stamp.signature())));
    }

    void cachedPhraseComesBackOnlyWithItsPassword()
    {
        // Seals the phrase under the password and lists the username; the same username and
        // password pair gets the phrase back.
        awaitTask(mnemonics().cacheUserAndMnemonic(QStringLiteral("alice"), QStringLiteral("Secret#1"), kPhrase));
        QCOMPARE(awaitTask(mnemonics().decryptMnemonicFromCache(QStringLiteral("alice"), QStringLiteral("Secret#1"))),
                 kPhrase);
        const auto stored = awaitTask(hive().readEncryptedMnemonic(QStringLiteral("alice")));
        // The stored value must not hold a word of the phrase in clear.
        QVERIFY(stored && !stored->contains(QStringLiteral("abandon")));
        QCOMPARE(awaitTask(hive().readUsernames()), QStringList{QStringLiteral("alice")});

        const QList<std::pair<QString, QString>> failures{{QStringLiteral("alice"), QStringLiteral("wrong")},
                                                          {QStringLiteral("bob"), QStringLiteral("Secret#1")}};
        const QStringList messages{QStringLiteral("Decryption failure"),
                                   QStringLiteral("No mnemonic found on this device")};
        // A wrong password and an unknown user both throw ArgumentError and differ only in the
        // message.
        for (int i = 0; i < failures.size(); ++i) {
            try {
                awaitTask(mnemonics().decryptMnemonicFromCache(failures[i].first, failures[i].second));
                QFAIL("decrypted with a wrong password or user");
            } catch (const ArgumentError& e) {
                QCOMPARE(e.message(), messages[i]);
            }
        }
    }

    void undecodableCacheIsADecryptionFailure_data()
    {
        // Each row is stored as a cached phrase: text that is not base64, a four-character value,
        // and 32 arbitrary bytes in base64; all three must end as the same Decryption failure.
        QTest::addColumn<QString>("stored");
        QTest::newRow("not base64") << QStringLiteral("not base64 at all!");
        QTest::newRow("short legacy") << QStringLiteral("AAAA");
        QTest::newRow("legacy garbage") << toBase64(QByteArray(32, 'x'));
    }
    void undecodableCacheIsADecryptionFailure()
    {
        QFETCH(QString, stored);
        awaitTask(hive().writeUsernameAndEncryptedMnemonic(QStringLiteral("alice"), stored));
        try {
            awaitTask(mnemonics().decryptMnemonicFromCache(QStringLiteral("alice"), QStringLiteral("pw")));
            QFAIL("decrypted garbage");
        } catch (const ArgumentError& e) {
            QCOMPARE(e.message(), QStringLiteral("Decryption failure"));
        }
    }

    void legacyCachedPhraseStillOpens()
    {
        // Earlier versions stored the bare, padded phrase, its IV the MD5 of the fixed label.
        QByteArray plain = textToBytes(kPhrase);
        // Pads to the 16-byte block: the 93-byte phrase leaves 93 % 16 = 13, so 3 bytes of value 3
        // are added, and a size already a multiple of 16 would get a whole block of 16.
        const int pad = 16 - plain.size() % 16;
        plain.append(QByteArray(pad, char(pad)));
        // The key is the SHA-256 of the password, and the value must still open through
        // decryptMnemonicFromCache.
        const QString legacy = toBase64(detail::aes256Ctr(bytesSha256(textToBytes(QStringLiteral("pw"))),
                                                          bytesMd5(textToBytes(kCachedMnemonicLabel())), plain));
        awaitTask(hive().writeUsernameAndEncryptedMnemonic(QStringLiteral("alice"), legacy));
        QCOMPARE(awaitTask(mnemonics().decryptMnemonicFromCache(QStringLiteral("alice"), QStringLiteral("pw"))),
                 kPhrase);
    }

    void tentativePhraseIsKeptEncryptedAcrossRetries()
    {
        // The first call makes a phrase the BIP39 service accepts, and a second call with the same
        // password returns that same phrase.
        const QString first =
            awaitTask(mnemonics().createAndCacheNewTentativeMnemonic(QStringLiteral("alice"), QStringLiteral("pw")));
        QVERIFY(c_->read(bip39ServiceProvider).validateMnemonic(first));
        QCOMPARE(
            awaitTask(mnemonics().createAndCacheNewTentativeMnemonic(QStringLiteral("alice"), QStringLiteral("pw"))),
            first);
        // The stored tentative value holds no first word in clear and decrypts under the password
        // to the phrase.
        const auto stored = awaitTask(hive().readTentativeMnemonic(QStringLiteral("alice")));
        QVERIFY(stored && !stored->contains(first.section(u' ', 0, 0)));
        QCOMPARE(decryptString(*stored, QStringLiteral("pw")), first);

        // Asking with another password gives a new phrase, and the stored value now opens under
        // that password.
        const QString other =
            awaitTask(mnemonics().createAndCacheNewTentativeMnemonic(QStringLiteral("alice"), QStringLiteral("pw2")));
        QVERIFY(other != first);
        QCOMPARE(
            decryptString(*awaitTask(hive().readTentativeMnemonic(QStringLiteral("alice"))), QStringLiteral("pw2")),
            other);
    }

    void phraseLeftInClearIsReplaced()
    {
        // A plain phrase left in the tentative slot is not reused: a new phrase comes back and the
        // slot no longer holds the plain text.
        awaitTask(hive().writeTentativeMnemonic(QStringLiteral("alice"), kPhrase));
        const QString phrase =
            awaitTask(mnemonics().createAndCacheNewTentativeMnemonic(QStringLiteral("alice"), QStringLiteral("pw")));
        QVERIFY(phrase != kPhrase);
        QVERIFY(*awaitTask(hive().readTentativeMnemonic(QStringLiteral("alice"))) != kPhrase);
    }

    void overwriteNeedsAnIdentifier()
    {
        try {
            // With no username, phone or email set, the overwrite throws FormatError and leaves no
            // tentative phrase stored under an empty name.
            awaitTask(mnemonics().overwriteUserMnemonic(QStringLiteral("pw")));
            QFAIL("replaced a phrase without an identifier");
        } catch (const FormatError& e) {
            QCOMPARE(e.message(), QStringLiteral("Must supply either username, phone, or email"));
        }
        QCOMPARE(awaitTask(hive().readTentativeMnemonic(QString())), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(MnemonicServiceTest)
#include "test_mnemonic_service.moc"
