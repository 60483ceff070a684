/*
 * Checks the BIP-39 service against the standard English word list and its test vectors. The word
 * list in the source tree and the copy embedded as a Qt resource must both hash to one known
 * SHA-256. Known entropies must turn into their known phrases, and each of those phrases must
 * validate. Malformed phrases must fail validation, entropy of an unsupported size must throw
 * ArgumentError, and generated phrases must be valid and distinct. All tests share one
 * Bip39Service.
 */
#include "services/bip39_service.h"
#include "utils/exceptions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QTest>

using namespace vandrel;

namespace {
const QByteArray kWordListSha256 =
    QByteArray::fromHex("2f5eed53a4727b4bf8880d8f3f199efc90e58503646d9ff8eff3a2ed3b24dbda");

// Returns an empty array when the file cannot be opened, so a missing file fails the comparison
// instead of stopping the run.
QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Gives `times` copies of word followed by last, each separated by one space. For example,
// repeated("abandon", 11, "about") is a twelve-word phrase.
QString repeated(const char* word, int times, const char* last)
{
    QStringList words(times, QString::fromLatin1(word));
    words.append(QString::fromLatin1(last));
    return words.join(QLatin1Char(' '));
}
} // namespace

class Bip39ServiceTest : public QObject {
    Q_OBJECT
    Bip39Service service_;

private slots:
    void wordListIsThePublishedOne()
    {
        // VANDREL_SOURCE_DIR must name the source tree for this path to exist.
        QCOMPARE(
            sha256Of(qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/data/bip39_english.txt")),
            kWordListSha256);
        service_.validateMnemonic(QString()); // registers the embedded copy
        QCOMPARE(sha256Of(QStringLiteral(":/data/bip39_english.txt")), kWordListSha256);
    }

    // Entropy and phrases of the published BIP-39 test vectors.
    void vectors_data()
    {
        QTest::addColumn<QByteArray>("entropy");
        QTest::addColumn<QString>("phrase");
        // Entropy of 16, 20, 24, 28 and 32 bytes maps to 12, 15, 18, 21 and 24 words.
        // repeated(word, n, last) gives n + 1 words, so the counts 11, 14, 17, 20 and 23 match.
        QTest::newRow("16 zeros") << QByteArray(16, '\0') << repeated("abandon", 11, "about");
        QTest::newRow("16 x 7f") << QByteArray(16, '\x7f')
                                 << "legal winner thank year wave sausage worth useful legal winner thank yellow";
        QTest::newRow("16 x 80") << QByteArray(16, '\x80')
                                 << "letter advice cage absurd amount doctor acoustic avoid letter advice cage above";
        QTest::newRow("16 x ff") << QByteArray(16, '\xff') << repeated("zoo", 11, "wrong");
        QTest::newRow("mixed") << QByteArray::fromHex("9e885d952ad362caeb4efe34a8e91bd2")
                               << "ozone drill grab fiber curtain grace pudding thank cruise elder eight picnic";
        QTest::newRow("20 zeros") << QByteArray(20, '\0') << repeated("abandon", 14, "address");
        QTest::newRow("24 zeros") << QByteArray(24, '\0') << repeated("abandon", 17, "agent");
        QTest::newRow("24 x ff") << QByteArray(24, '\xff') << repeated("zoo", 17, "when");
        QTest::newRow("28 x ff") << QByteArray(28, '\xff') << repeated("zoo", 20, "veteran");
        QTest::newRow("32 zeros") << QByteArray(32, '\0') << repeated("abandon", 23, "art");
        QTest::newRow("32 x ff") << QByteArray(32, '\xff') << repeated("zoo", 23, "vote");
    }
    void vectors()
    {
        QFETCH(QByteArray, entropy);
        QFETCH(QString, phrase);
        QCOMPARE(service_.entropyToMnemonic(entropy), phrase);
        QVERIFY(service_.validateMnemonic(phrase));
    }

    void invalidPhrases_data()
    {
        QTest::addColumn<QString>("phrase");
        // Each row breaks exactly one rule: a checksum word, a separator, the word count, letter
        // case, an unknown word, or text that is not valid UTF-16.
        QTest::newRow("empty") << QString();
        QTest::newRow("wrong checksum") << repeated("abandon", 11, "abandon");
        QTest::newRow("wrong checksum, 24 words") << repeated("zoo", 23, "zoo");
        QTest::newRow("two spaces") << "legal winner  thank year wave sausage worth useful legal winner thank yellow";
        QTest::newRow("trailing space") << repeated("abandon", 11, "about ");
        // The line feed sits inside the last space-separated token. Split on any whitespace, the
        // phrase would be twelve valid words; the test expects only single spaces to count as
        // separators.
        QTest::newRow("line feed between") << repeated("abandon", 10, "abandon\nabout");
        QTest::newRow("11 words") << repeated("abandon", 10, "about");
        QTest::newRow("13 words") << repeated("abandon", 12, "about");
        QTest::newRow("27 words") << repeated("abandon", 26, "abandon");
        QTest::newRow("capitalised") << repeated("abandon", 11, "About");
        QTest::newRow("not a word") << repeated("abandon", 11, "aboutt");
        // repeated(..., 11, "") ends in a space, so the unpaired surrogate forms the twelfth word.
        QTest::newRow("lone surrogate") << repeated("abandon", 11, "") + QChar(0xD800);
    }
    void invalidPhrases()
    {
        QFETCH(QString, phrase);
        QVERIFY(!service_.validateMnemonic(phrase));
    }

    void entropyOfAWrongSizeIsRefused()
    {
        // 15 and 36 bytes lie outside 16 to 32; 18 lies inside but is not a multiple of 4.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, service_.entropyToMnemonic(QByteArray(15, '\0')));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, service_.entropyToMnemonic(QByteArray(18, '\0')));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, service_.entropyToMnemonic(QByteArray(36, '\0')));
    }

    void generatedPhrasesAreFreshAndValid()
    {
        QSet<QString> seen;
        // Twenty twelve-word phrases, each of which must validate, and all of which must differ.
        for (int i = 0; i < 20; ++i) {
            const QString phrase = service_.generateMnemonic();
            QCOMPARE(phrase.split(QLatin1Char(' ')).size(), 12);
            QVERIFY(service_.validateMnemonic(phrase));
            seen.insert(phrase);
        }
        QCOMPARE(seen.size(), 20);
    }

    void seedWithEmptyPassphrase()
    {
        // The phrase alone is passed, so the seed is derived with an empty passphrase. The
        // expected result is 64 bytes, written as two lines of 32.
        QCOMPARE(service_.mnemonicToSeed(repeated("abandon", 11, "about")),
                 QByteArray::fromHex("5eb00bbddcf069084889a8ab9155568165f5c453ccb85e70811aaed6f6da5fc1"
                                     "9a5ac40b389cd370d086206dec8aa6c43daea6690f20ad3d8d48b2d2ce9e38e4"));
    }
};

QTEST_GUILESS_MAIN(Bip39ServiceTest)
#include "test_bip39_service.moc"
