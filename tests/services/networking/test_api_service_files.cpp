// The backend client's file operations over real HTTP against the local backend: what each
// request carries, what comes back, and how failures reach the caller.
#include "services/networking/api_service.h"

#include "constants.h"
#include "services/mnemonic_service.h"
#include "support/backend_crypto.h"
#include "support/client_fixture.h"
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/crypto_detail.h"
#include "utils/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;
using nlohmann::ordered_json;

namespace {

const QStringList kStampHeaders{"PublicKey", "MsgHex", "SignatureHex"};

// The JSON value must be a string; nlohmann's get throws a type_error otherwise.
QString text(const Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

// A fresh UUID each call, so request ids never collide with uploads seeded earlier in the run.
QString newReqId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// What the file pipeline hands the upload: Base58 hashes (the double one the SHA-256 of the
// single one) and a Base58 salt of 16 bytes.
struct UploadHashes {
    QString singleHash;
    QString doubleHash;
    QString salt;
    // Hashes random bytes each time, so every upload gets distinct values in the Base58 forms the
    // upload headers carry.
    static UploadHashes make()
    {
        const QByteArray single = bytesSha256(random16Bytes());
        return {toBase58(single), toBase58(bytesSha256(single)), toBase58(random16Bytes())};
    }
};

ContentDigest digestOf(const QByteArray& content)
{
    // SHA-256 and byte size of the content; the upload checks the file on disk against both before
    // and while sending.
    return {bytesSha256(content), content.size()};
}

// Every field is fixed except the request id, the key and the runtime type; ordered_json keeps the
// field order as written.
ordered_json transactionWith(const QString& reqId, const QString& publicKey, const QString& runtimeType = "default")
{
    return {{"reqId", reqId.toStdString()},
            {"hash", "h"},
            {"salt", "s"},
            {"cid", "bafkreiexample"},
            {"fileSizeBytes", 12},
            {"requestedAt", 1700000000000},
            {"fullpath", ""},
            {"encryptedFilepath", "e"},
            {"encryptionCorrespondingPubkey", publicKey.toStdString()},
            {"runtimeType", runtimeType.toStdString()}};
}

} // namespace

// ClientSession supplies the backend, the signed-in user, the container, the test clock and the
// failure helpers used below.
class ApiServiceFilesTest : public QObject, public ClientSession {
    Q_OBJECT

    QTemporaryDir temporary;

    ApiService& api() { return container->read(apiServiceProvider); }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = temporary.filePath(name);
        QFile file(path);
        // Any failure to open the file or a short write stops the whole run, since no later check
        // would mean anything without the file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A private upload of the account, as if uploaded earlier; gives its cid.
    QString seedUpload(const QString& reqId, const QByteArray& bytes, const QString& encryptedFilepath = "ZW5j")
    {
        // addUpload returns the new cid; the "hash-" prefix lets tests check that the hash field
        // comes back untouched.
        return backend.state().addUpload(user.username(), {.reqId = reqId,
                                                           .hash = "hash-" + reqId,
                                                           .salt = "salt",
                                                           .encryptedFilepath = encryptedFilepath,
                                                           .bytes = bytes});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startBackend());
        QVERIFY(temporary.isValid());
        // Any temporary file the client made would land beside the user's files here.
        qputenv("TMPDIR", temporary.path().toUtf8());
        // TMP is the Windows counterpart and is given in native separators.
        qputenv("TMP", QDir::toNativeSeparators(temporary.path()).toUtf8());
    }

    void init() { startTest(); }

    void cleanup() { endTest(); }

    // ----- a page of uploads -----

    void pageRequestCarriesTokenStampAndPageNumber_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("nonCompute");
        QTest::newRow("first page, key on the loop") << 0 << true;
        QTest::newRow("third page, key on a worker") << 2 << false;
    }
    void pageRequestCarriesTokenStampAndPageNumber()
    {
        QFETCH(int, page);
        QFETCH(bool, nonCompute);
        // The account has no uploads yet, so the page is empty.
        QCOMPARE(awaitTask(api().getUserVaultUploads(user.token(), page, nonCompute)).size(), 0);

        const auto requests = backend.requestsTo("/transaction/all");
        QCOMPARE(requests.size(), 1);
        const ReceivedRequest& request = requests[0];
        QCOMPARE(request.method, "GET");
        // Authorization comes before the stamp headers, and Page-Number is always sent last.
        QCOMPARE(clientHeaderNames(request),
                 QStringList({"Content-Type", "Authorization", "PublicKey", "MsgHex", "SignatureHex", "Page-Number"}));
        QCOMPARE(request.header("Authorization"), "Bearer " + user.token().toLatin1());
        QCOMPARE(request.header("PublicKey"), user.publicKey().toLatin1());
        QCOMPARE(request.header("Page-Number"), QByteArray::number(page));
    }

    void pageKeepsOnlyTheObjectsInOrder()
    {
        // Numbers, strings, null and a nested array are dropped; only the two objects survive, in
        // their original order.
        const ordered_json page = {transactionWith("a", user.publicKey()),
                                   7,
                                   "text",
                                   nullptr,
                                   transactionWith("b", user.publicKey()),
                                   ordered_json::array()};
        backend.answerNext("/transaction/all", BackendAnswer::json(page));
        const QList<Json> uploads = awaitTask(api().getUserVaultUploads(user.token(), 0, true));
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(text(uploads[0]["reqId"]), "a");
        QCOMPARE(text(uploads[1]["reqId"]), "b");
    }

    void pageOfTheBackendInItsOrder()
    {
        seedUpload(newReqId(), "older");
        // The test clock puts the two uploads one second apart, so the backend lists the newer one
        // first and the client keeps that order.
        clock.advance(1s);
        const QString newest = newReqId();
        seedUpload(newest, "newer");
        const QList<Json> uploads = awaitTask(api().getUserVaultUploads(user.token(), 0, true));
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(text(uploads[0]["reqId"]), newest);
    }

    void pageThatIsNotAnArrayIsATypeError()
    {
        backend.answerNext("/transaction/all", BackendAnswer::json({{"reqId", "a"}}));
        // A single object instead of an array is rejected with a TypeError, not treated as a page
        // of one.
        QCOMPARE(failureOf<TypeError>(api().getUserVaultUploads(user.token(), 0, true)), "Expected a JSON array");
    }

    void signedOperationsNeedAnUnlockedAccount()
    {
        // A locked account has no key to sign with, so every signed call must fail before it sends
        // anything.
        container->read(userAuthProvider).setState(User(LockedUserAuth({user.username()})));
        QCOMPARE(failureOf<StateError>(api().getUserVaultUploads(user.token(), 0, true)), "Not unlocked");
        QCOMPARE(failureOf<StateError>(api().getTransactionByReqId(newReqId())), "Not unlocked");
        QCOMPARE(failureOf<StateError>(api().updateAliasOrFilepath("cid", "e", user.token())), "Not unlocked");
        QCOMPARE(failureOf<StateError>(api().unpinFile("cid")), "Not unlocked");
        // The upload is refused on the lock even though "/p" names no file, so the lock check runs
        // before any file access.
        QCOMPARE(failureOf<StateError>(api().encryptAndUploadFile("d", "/p", user.dek(), newReqId(), "s", "h", {})),
                 "Not unlocked");
        QCOMPARE(backend.requests().size(), 0);
    }

    // ----- one upload by request id -----

    void transactionByReqIdIsReadAsARecord()
    {
        const QString reqId = newReqId();
        const QString cid = seedUpload(reqId, "content");
        const IpfsFile file = awaitTask(api().getTransactionByReqId(reqId));

        const auto requests = backend.requestsTo("/transaction/reqid/" + reqId);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "GET");
        // Same signed headers as the page request, without Page-Number.
        QCOMPARE(clientHeaderNames(requests[0]),
                 QStringList({"Content-Type", "Authorization", "PublicKey", "MsgHex", "SignatureHex"}));
        const auto* uploaded = std::get_if<UploadedFile>(&file.variant());
        QVERIFY(uploaded);
        QCOMPARE(uploaded->reqId(), reqId);
        QCOMPARE(uploaded->cid(), cid);
        QCOMPARE(uploaded->hash(), "hash-" + reqId);
        // 7 is the length of "content".
        QCOMPARE(uploaded->fileSizeBytes(), 7);
    }

    void transactionByReqIdCarriesTheAccountsOwnKey()
    {
        const QString reqId = newReqId();
        // The answer on the prefix also serves "/transaction/reqid/<id>".
        backend.answerNext("/transaction/reqid", BackendAnswer::json(transactionWith(reqId, "SomeoneElsesKey")));
        const IpfsFile file = awaitTask(api().getTransactionByReqId(reqId));
        // The key in the backend's record is replaced by the account's own public key.
        QCOMPARE(file.encryptionCorrespondingPubkey(), std::optional<QString>(user.publicKey()));
    }

    void transactionOfAnUnknownKindFails()
    {
        // "archived" is not a runtime type the client knows, so reading the record fails.
        backend.answerNext("/transaction/reqid", BackendAnswer::json(transactionWith(newReqId(), "k", "archived")));
        QVERIFY(failsAs<FormatError>(api().getTransactionByReqId(newReqId())));
    }

    void requestIdCanOnlyNameOnePathSegment()
    {
        // Not a request id the client makes, but one must not reach another endpoint.
        QCOMPARE(failureOf<APIException>(api().getTransactionByReqId("../all")), "Not Found");
        // The dot segments reach the backend unchanged and it answers Not Found; the listing
        // endpoint is never hit.
        QCOMPARE(backend.requestsTo("/transaction/all").size(), 0);
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(backend.requests()[0].path, "/transaction/reqid/../all");
    }

    // ----- rename and unpin -----

    void renameSendsTheNewEncryptedPath()
    {
        const QString cid = seedUpload(newReqId(), "to rename");
        awaitTask(api().updateAliasOrFilepath(cid, "bmV3IHBhdGg=", user.token()));

        const auto requests = backend.requestsTo("/transaction/edit_nickname");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "PUT");
        // PUT adds Accept after Content-Type, in the same way as a POST.
        QCOMPARE(clientHeaderNames(requests[0]),
                 QStringList({"Content-Type", "Accept", "Authorization", "PublicKey", "MsgHex", "SignatureHex"}));
        QCOMPARE(requests[0].jsonKeys(), QStringList({"cid", "encrypted_filepath"}));
        // The backend's latest record now holds the new encrypted path.
        QCOMPARE(backend.state().transactions().back().encryptedFilepath, "bmV3IHBhdGg=");
    }

    void refusedRenameIsReported()
    {
        // The backend's refusal text becomes the message.
        QCOMPARE(failureOf<APIException>(api().updateAliasOrFilepath("bafkreiunknown", "e", user.token())),
                 "File not found");
    }

    void unpinRemovesTheFile()
    {
        const QString cid = seedUpload(newReqId(), "to unpin");
        awaitTask(api().unpinFile(cid));

        const auto requests = backend.requestsTo("/transaction/unpin/" + cid);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "DELETE");
        QCOMPARE(clientHeaderNames(requests[0]),
                 QStringList({"Content-Type", "Authorization", "PublicKey", "MsgHex", "SignatureHex"}));
        // After the DELETE the backend no longer pins the cid.
        QVERIFY(!backend.state().pinnedBytes(cid));
    }

    // ----- failures of the signed requests, as _try maps them -----

    void failuresReachTheCallerAsApiExceptions_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        // The enum values 0, 1 and 2 match the literals tested in the branches below; five
        // operations times three faults make fifteen rows.
        enum { Refusal, ServerCrash, ClosedConnection };
        const QStringList operations{"page", "reqid", "rename", "unpin", "lookup"};
        const QStringList paths{"/transaction/all", "/transaction/reqid", "/transaction/edit_nickname",
                                "/transaction/unpin", "/lookup"};
        for (int i = 0; i < operations.size(); ++i) {
            const QByteArray name = operations[i].toLatin1();
            QTest::newRow(name + ": refusal") << operations[i] << paths[i] << int(Refusal) << "Token expired";
            QTest::newRow(name + ": server crash")
                << operations[i] << paths[i] << int(ServerCrash) << "Unexpected Server Error";
            QTest::newRow(name + ": closed connection")
                << operations[i] << paths[i] << int(ClosedConnection) << "Problem with Internet Connection";
        }
    }
    void failuresReachTheCallerAsApiExceptions()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(int, fault);
        QFETCH(QString, message);
        if (fault == 0)
            backend.answerNext(path, BackendAnswer::refusal(401, "Token expired"));
        else if (fault == 1)
            backend.answerNext(path, BackendAnswer::internalServerError());
        else
            backend.closeConnectionNext(path);

        // "lookup" runs the app store request, which is not signed but goes through the same
        // failure mapping.
        auto run = [&]() -> QCoro::Task<> {
            if (operation == "page")
                co_await api().getUserVaultUploads(user.token(), 0, true);
            else if (operation == "reqid")
                co_await api().getTransactionByReqId(newReqId());
            else if (operation == "rename")
                co_await api().updateAliasOrFilepath("cid", "e", user.token());
            else if (operation == "unpin")
                co_await api().unpinFile("cid");
            else
                co_await api().getAppStoreData();
        };
        // Every operation yields the same message for a given fault, because each one maps its
        // failures through `_try`.
        QCOMPARE(failureOf<APIException>(run()), message);
    }

    // ----- the storage gateway -----

    void downloadGivesThePinnedBytes()
    {
        // The length is given explicitly, so the bytes after the embedded NUL are kept in the
        // array.
        const QByteArray bytes("encrypted \0 bytes", 17);
        const QString cid = seedUpload(newReqId(), bytes);
        QCOMPARE(awaitTask(api().downloadFile(cid)), bytes);

        const auto requests = backend.requestsTo("/ipfs/" + cid);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "GET");
        // The gateway request carries no client headers at all, not even Content-Type.
        QCOMPARE(clientHeaderNames(requests[0]), QStringList());
    }

    void downloadOfAnErrorPageFails()
    {
        // The gateway's error page is not the file: decrypting it would hand the user garbage.
        QCOMPARE(failureOf<APIException>(api().downloadFile("bafkreiunknown")),
                 "Download failed: the storage gateway answered with status 404");
    }

    void downloadWhoseConnectionBreaksFailsAsTheTransportDoes()
    {
        backend.closeConnectionNext("/ipfs");
        // A broken download surfaces as the transport's own SocketException, not as an
        // APIException message.
        QVERIFY(failsAs<SocketException>(api().downloadFile("bafkreiany")));
    }

    // ----- the upload -----

    void uploadPostsTheEncryptedCopyWithEveryHeader()
    {
        const QByteArray content = "the user's file\n";
        const QString fullpath = writeFile("report.pdf", content);
        const UploadHashes hashes = UploadHashes::make();
        const QString reqId = newReqId();

        const Json answer = awaitTask(api().encryptAndUploadFile(hashes.doubleHash, fullpath, user.dek(), reqId,
                                                                 hashes.salt, hashes.singleHash, digestOf(content)));
        // The backend's answer echoes the request id that was sent.
        QCOMPARE(text(answer["reqId"]), reqId);

        const auto requests = backend.requestsTo("/transaction/upload");
        QCOMPARE(requests.size(), 1);
        const ReceivedRequest& request = requests[0];
        QCOMPARE(request.method, "POST");
        QStringList names = clientHeaderNames(request);
        names.removeAll("Content-Type"); // the multipart boundary, which the transport sets
        // The stamp headers come first, then the token, the hashes, the request id and the
        // encrypted path.
        QCOMPARE(names, QStringList({"PublicKey", "MsgHex", "SignatureHex", "Authorization", "SingleHash", "Salt",
                                     "DoubleHash", "ReqId", "EncryptedFilepath"}));
        QCOMPARE(request.header("PublicKey"), user.publicKey().toLatin1());
        QCOMPARE(request.header("Authorization"), "Bearer " + user.token().toLatin1());
        QCOMPARE(request.header("SingleHash"), hashes.singleHash.toLatin1());
        QCOMPARE(request.header("Salt"), hashes.salt.toLatin1());
        QCOMPARE(request.header("DoubleHash"), hashes.doubleHash.toLatin1());
        QCOMPARE(request.header("ReqId"), reqId.toLatin1());
        // The header holds the full local path, encrypted with the account's dek.
        QCOMPARE(decryptString(QString::fromLatin1(request.header("EncryptedFilepath")), user.dek()),
                 std::optional<QString>(fullpath));

        const auto parts = request.multipartParts();
        QVERIFY(parts);
        QCOMPARE(parts->size(), 1);
        QCOMPARE(parts->at(0).name, "file");
        // The part's file name is the double hash, not the local name.
        QCOMPARE(parts->at(0).fileName, hashes.doubleHash.toLatin1());
        QCOMPARE(parts->at(0).contentType, "application/octet-stream");
        const QByteArray& body = parts->at(0).body;
        // The body is the content plus its 32-byte SHA-256 plus PKCS#7 padding, with a 16-byte IV
        // appended. For 16 bytes of content: (16+32)/16+1 = 4 blocks = 64 bytes, plus 16 gives 80.
        QCOMPARE(body.size(), 16 * ((content.size() + 32) / 16 + 1) + 16);
        // The IV is the MD5 of a fresh Base58 text; with it, the body is encryptFile's to the byte.
        const QByteArray iv = body.sliced(body.size() - 16);
        QCOMPARE(decryptFile({body, user.dek(), hashes.doubleHash}), content);
        // With 48 bytes already block-aligned, the padding is a full block of 16 bytes of value
        // 16; the key is the SHA-256 of the dek's bytes.
        QCOMPARE(body.first(body.size() - 16), detail::aes256Ctr(bytesSha256(textToBytes(user.dek())), iv,
                                                                 content + bytesSha256(content) + QByteArray(16, 16)));
        // The declared length matches the bytes that actually arrived.
        QCOMPARE(request.header("Content-Length").toLongLong(), qint64(request.body.size()));
    }

    void uploadIntoASharedVaultSignsWithTheVaultsKey()
    {
        const QString vaultPhrase = Bip39Service().generateMnemonic();
        // Registers the vault first, so the backend knows its key when the upload arrives.
        awaitTask(
            api().postSharedVault(SharedVault({.mnemonic = vaultPhrase, .name = "Team", .canMembersUpload = true})));
        const UploadHashes hashes = UploadHashes::make();
        const QString fullpath = writeFile("shared.txt", "shared");
        awaitTask(api().encryptAndUploadFile(hashes.doubleHash, fullpath, vaultPhrase, newReqId(), hashes.salt,
                                             hashes.singleHash, digestOf("shared")));

        const ReceivedRequest request = backend.requestsTo("/transaction/upload").at(0);
        // The stamp is signed with the vault phrase's key pair, while Authorization still carries
        // the user's token.
        QCOMPARE(request.header("PublicKey"), getKeyPairFromMnemonic(vaultPhrase).address.toLatin1());
        QCOMPARE(request.header("Authorization"), "Bearer " + user.token().toLatin1());
        QCOMPARE(decryptString(QString::fromLatin1(request.header("EncryptedFilepath")), vaultPhrase),
                 std::optional<QString>(fullpath));
        // The backend files the upload as a shared one.
        QVERIFY(backend.state().transactions().back().shared);
    }

    // Nothing is written beside the file to be sent, so a failed post leaves nothing behind.
    void failedUploadLeavesNoCopy_data()
    {
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused as too large") << true << "Payload Too Large";
        QTest::newRow("connection closed") << false << "Problem with Internet Connection";
    }
    void failedUploadLeavesNoCopy()
    {
        QFETCH(bool, tooLarge);
        QFETCH(QString, message);
        if (tooLarge)
            backend.state().setMaxUploadBytes(10);
        else
            backend.closeConnectionNext("/transaction/upload");
        const UploadHashes hashes = UploadHashes::make();
        const QByteArray content(100, 'x');
        const QString fullpath = writeFile("big.bin", content);
        const QDir directory(temporary.path());
        // Taken after the fixture file is written and with hidden files included; TMP and TMPDIR
        // point here, so any stray temporary file would appear in the later listing.
        const QStringList before = directory.entryList(QDir::Files | QDir::Hidden);

        QCOMPARE(failureOf<APIException>(api().encryptAndUploadFile(hashes.doubleHash, fullpath, user.dek(), newReqId(),
                                                                    hashes.salt, hashes.singleHash, digestOf(content))),
                 message);
        // Restored before the comparison, so a failing QCOMPARE cannot leave the small limit in
        // place for later tests.
        backend.state().setMaxUploadBytes(backend::BackendState::kDefaultMaxUploadBytes);
        QCOMPARE(directory.entryList(QDir::Files | QDir::Hidden), before);
    }

    // A file that changed after it was hashed would go out with a digest and a length that are
    // not its own: the upload fails with the reason, and the backend accepts nothing.
    void aFileChangedSinceItsHashIsNotSent_data()
    {
        QTest::addColumn<qint64>("newSize");
        QTest::addColumn<bool>("duringThePost");
        // Each new size differs from the 300,000 bytes that were hashed.
        QTest::newRow("grown before the post") << qint64(300'001) << false;
        QTest::newRow("cut short before the post") << qint64(1000) << false;
        QTest::newRow("cut short during the post") << qint64(1000) << true;
        QTest::newRow("grown during the post") << qint64(400'000) << true;
    }
    void aFileChangedSinceItsHashIsNotSent()
    {
        QFETCH(qint64, newSize);
        QFETCH(bool, duringThePost);
        QByteArray content(300'000, Qt::Uninitialized);
        // Fills the file with a repeating 0..250 byte pattern rather than leaving the buffer
        // uninitialised.
        for (qsizetype i = 0; i < content.size(); ++i) content[i] = char(i % 251);
        const QString fullpath = writeFile("changing.bin", content);
        const auto change = [fullpath, newSize] {
            if (!QFile::resize(fullpath, newSize)) qFatal("cannot resize the fixture");
        };
        if (duringThePost) {
            // Once the reader has been opened and checked, before a byte of it is sent.
            const auto parts = ProviderContainer().read(httpMultipartFileProvider);
            switchTo(user, {httpMultipartFileProvider.overrideWith([parts, change](Reader) {
                         return std::function<MultipartFilePart(std::unique_ptr<QIODevice>, QString)>(
                             [parts, change](std::unique_ptr<QIODevice> content, QString name) {
                                 change();
                                 return parts(std::move(content), std::move(name));
                             });
                     })});
        } else {
            change();
        }
        const UploadHashes hashes = UploadHashes::make();
        // The backend must accept no upload in any row.
        const QSignalSpy accepted(&backend, &TestBackend::uploadAccepted);
        const QString reason = failureOf<FileSystemError>(api().encryptAndUploadFile(
            hashes.doubleHash, fullpath, user.dek(), newReqId(), hashes.salt, hashes.singleHash, digestOf(content)));
        // On failure, the actual reason is printed.
        QVERIFY2(reason.contains(QStringLiteral("changed after it was hashed")), qPrintable(reason));
        QCOMPARE(accepted.size(), 0);
        // Only when the file changed before the post is no request expected at all; a change
        // during the post can happen after the request has begun.
        if (!duringThePost) QCOMPARE(backend.requestsTo("/transaction/upload").size(), 0);
    }

    // ----- the app store -----

    void appStoreLookupAsksForTheBundleId()
    {
        backend.state().setAppStoreVersion("2.3.4");
        const Json answer = awaitTask(api().getAppStoreData());
        // The lookup answer reports the version the backend was given.
        QCOMPARE(text(answer["results"][0]["version"]), "2.3.4");

        const auto requests = backend.requestsTo("/lookup");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "GET");
        QCOMPARE(requests[0].query.queryItemValue("bundleId"), kAppStoreBundleId());
        // The lookup is unsigned: only Content-Type, no token or stamp.
        QCOMPARE(clientHeaderNames(requests[0]), QStringList({"Content-Type"}));
    }
};

QTEST_GUILESS_MAIN(ApiServiceFilesTest)
#include "test_api_service_files.moc"
