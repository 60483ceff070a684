/*
 * Checks decryptTx, which takes one transaction map from the backend, a secret phrase and a label,
 * and returns an IpfsFile whose fullpath is decrypted from encryptedFilepath where that works. The
 * fixed ciphertexts cover a current form and two legacy forms, along with inputs that fail to
 * decrypt or that decrypt to something not taken as a path. In those cases the path falls back to
 * the map's own fullpath, or to empty when the map has none. storedTx builds the map of an
 * uploaded file, and the remaining tests cover a processing file, an upload under way, malformed
 * fields and getUrlForIpfsFile.
 */
#include "constants.h"
#include "models/transaction_decoding.h"
#include "record_checks.h"
#include "utils/exceptions.h"

#include <QTest>

using namespace vandrel;
using vandrel::test::json;
using vandrel::test::kPhrase;
using vandrel::test::thrownMessage;

namespace {

// Passed to decryptTx as the label; it equals the hash that storedTx writes into the map.
const QString kLabel = QStringLiteral("HashOfTheTransaction");

// Made outside this code base (AES-256-CTR, key SHA-256 of the phrase, PKCS#7, SHA-256 trailer).
// Current form, IV 00..0F appended: "/home/ana/Documents/report.pdf".
const char* const kCurrentPath =
    "QKzaY+gM/VIuyPFnpBqOdXc0NMwJ19jTRnNMhxj0wZ4UfnfjLnTidxkvOx3qmVU5G/9ipZgDdMs9djyGt7gl7QABAgMEBQYHCAkKCwwNDg8=";
// Current form of "my file: notes.txt", which does not read as a URI reference.
const char* const kCurrentNotUri =
    "Ar2VaORP+QZvidp8ohzNZGE0wQPyk69h3PaZvzX6DPJ+vKeYQw2nMdAZ2o/WpnAK7gBt9jM5RSoMRmG4gxkp4QABAgMEBQYHCAkKCwwNDg8=";
// Legacy form, IV the MD5 of the label, bare text: "C:\Users\ana\Pictures\cat.png".
const char* const kLegacyBare = "xheHAGC8Cpb2x+/DWec0xvL4pQDwZh0fI81RmbnAilQ=";
// Legacy form with the trailer: "/Users/ana/song.mp3".
const char* const kLegacyTrailer =
    "qnioMGGqV4TEx67Ratk6i+v95FfGaSh6BOH8TkmN4kIFT/7FdQnYlvWWbtqiFw7azTno9+VDw4JRdUki6bd88A==";
// 20 bytes: no whole cipher block, so the legacy attempt fails on its length.
const char* const kTooShort = "AAECAwQFBgcICQoLDA0ODxAREhM=";

// A page entry of the backend: no "fullpath", the path only encrypted.
Json storedTx(const char* encryptedFilepath)
{
    // Every field the map needs except the path; tests then set encryptedFilepath, and some remove
    // a key or change its type to provoke failures.
    Json tx = json(R"({"reqId":"r-1","hash":"HashOfTheTransaction","salt":"S","cid":"QmCid","fileSizeBytes":10,
                       "requestedAt":1700000000000,"encryptionCorrespondingPubkey":"PUB"})");
    // Set after parsing, so each caller can pass its own base64 text.
    tx["encryptedFilepath"] = encryptedFilepath;
    return tx;
}

} // namespace

class TransactionDecodingTest : public QObject {
    Q_OBJECT
private slots:
    void thePathIsDecryptedWhereItCan_data()
    {
        QTest::addColumn<QString>("encrypted");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("fullpath");
        QTest::newRow("current form") << kCurrentPath << kPhrase << "/home/ana/Documents/report.pdf";
        QTest::newRow("legacy form, bare text") << kLegacyBare << kPhrase << "C:\\Users\\ana\\Pictures\\cat.png";
        QTest::newRow("legacy form with trailer") << kLegacyTrailer << kPhrase << "/Users/ana/song.mp3";
        // The same ciphertext under another phrase fails to decrypt; with no plain fullpath in the
        // map, the path comes back empty instead of the call throwing.
        QTest::newRow("wrong phrase: padding fails") << kCurrentPath << "wrong phrase"
                                                     << "";
        QTest::newRow("too short to decrypt") << kTooShort << kPhrase << "";
        // Decryption succeeds, but the output is not accepted as a path, so it is dropped the same
        // way as a failure.
        QTest::newRow("decrypts to no URI reference") << kCurrentNotUri << kPhrase << "";
    }
    void thePathIsDecryptedWhereItCan()
    {
        QFETCH(QString, encrypted);
        QFETCH(QString, secret);
        QFETCH(QString, fullpath);
        // The ciphertext goes to storedTx as UTF-8 bytes, because it takes a const char*.
        const IpfsFile file = decryptTx(storedTx(encrypted.toUtf8().constData()), secret, kLabel);
        // get_if yields null unless the map was read as an UploadedFile, and QVERIFY rejects that
        // case.
        const auto* stored = std::get_if<UploadedFile>(&file.variant());
        QVERIFY(stored);
        QCOMPARE(stored->fullpath(), fullpath);
        // The ciphertext is kept as given, whether or not it decrypted.
        QCOMPARE(stored->encryptedFilepath(), encrypted);
        QCOMPARE(stored->cid(), "QmCid");
        // The other fields pass through unchanged.
        QCOMPARE(stored->encryptionCorrespondingPubkey(), std::optional<QString>("PUB"));
    }

    void aPathThatDoesNotDecryptKeepsThePlainOne()
    {
        Json tx = storedTx(kCurrentPath);
        // A plain path in the map is the fallback whenever the encrypted one is rejected, whether
        // from a wrong phrase or from output that is not a path.
        tx["fullpath"] = "/plain/kept.txt";
        QCOMPARE(decryptTx(tx, QStringLiteral("wrong phrase"), kLabel).fullpath(), "/plain/kept.txt");
        tx["encryptedFilepath"] = kCurrentNotUri;
        QCOMPARE(decryptTx(tx, kPhrase, kLabel).fullpath(), "/plain/kept.txt");
    }

    void withoutAnEncryptedPathTheMapsOwnPathStays()
    {
        const Json processing = json(R"({"runtimeType":"processing","reqId":"r","fullpath":"/own.txt","salt":"s"})");
        // Without encryptedFilepath, the result equals reading the map directly with fromJson.
        QCOMPARE(decryptTx(processing, kPhrase, kLabel), IpfsFile::fromJson(processing));
        const Json noPath = json(R"({"runtimeType":"processing","reqId":"r","salt":"s","encryptedFilepath":null})");
        // A null encryptedFilepath counts as absent, and with no plain path either, the path is
        // empty.
        QCOMPARE(decryptTx(noPath, kPhrase, kLabel).fullpath(), "");
    }

    void anUploadUnderWayGetsItsPathToo()
    {
        // With a null cid and an encryptedTempFile, the map reads as an upload under way, and its
        // path is decrypted the same way.
        const Json tx = json(
            R"({"cid":null,"reqId":"r","encryptedFilepath":"QKzaY+gM/VIuyPFnpBqOdXc0NMwJ19jTRnNMhxj0wZ4UfnfjLnTidxkvOx3qmVU5G/9ipZgDdMs9djyGt7gl7QABAgMEBQYHCAkKCwwNDg8=",
                                 "singleHash":"one","hash":"two","salt":"s","encryptedTempFile":"t"})");
        const IpfsFile file = decryptTx(tx, kPhrase, kLabel);
        QVERIFY(std::holds_alternative<UploadingFile>(file.variant()));
        QCOMPARE(file.fullpath(), "/home/ana/Documents/report.pdf");
    }

    void malformedInputFailsTheCall()
    {
        // Text that is not base64 throws FormatError instead of falling back, unlike a failed
        // decryption.
        QVERIFY_THROWS_EXCEPTION(FormatError, decryptTx(storedTx("not base64 !!"), kPhrase, kLabel));
        Json wrongType = storedTx(kCurrentPath);
        wrongType["fullpath"] = 5;
        // Type errors name the record as transaction, along with the key at fault.
        QCOMPARE(thrownMessage<TypeError>([&] { decryptTx(wrongType, kPhrase, kLabel); }),
                 R"(transaction: "fullpath" must be a text, but is an integer)");
        Json encryptedNotText = storedTx(kCurrentPath);
        encryptedNotText["encryptedFilepath"] = true;
        // An encryptedFilepath that is not text also throws, rather than being treated as absent.
        QVERIFY_THROWS_EXCEPTION(TypeError, decryptTx(encryptedNotText, kPhrase, kLabel));
        Json noHash = storedTx(kCurrentPath);
        noHash.erase("hash");
        QVERIFY_THROWS_EXCEPTION(TypeError, decryptTx(noHash, kPhrase, kLabel));
    }

    void urlOfAFile()
    {
        const IpfsFile stored = UploadedFile({.reqId = "r", .cid = "QmCid"});
        // A stored file's URL is whatever ipfsUrlFor makes of its cid.
        QCOMPARE(getUrlForIpfsFile(stored), ipfsUrlFor(QStringLiteral("QmCid")));
        QVERIFY(getUrlForIpfsFile(stored).endsWith(QStringLiteral("/ipfs/QmCid")));
        const IpfsFile hashing = ProcessingFile({.reqId = "r", .fullpath = "/a", .salt = "s"});
        // A file without a cid gets a fixed message in place of a URL.
        QCOMPARE(getUrlForIpfsFile(hashing), "Register to save your files securely on IPFS");
    }
};

QTEST_GUILESS_MAIN(TransactionDecodingTest)
#include "test_transaction_decoding.moc"
