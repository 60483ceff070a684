// The WebSocket of upload results against the local backend over a real WebSocket on
// loopback; reconnect delays run on a fake clock that the backend shares.
#include "services/networking/web_socket_service.h"

#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "state/user_auth_notifier.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "support/file_records.h"
#include "support/log_capture.h"
#include "support/test_backend.h"
#include "utils/crypto.h"

#include <QTest>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

namespace {

// Request id of the record a test places in the file map before a message for it arrives; messages
// carrying it are matched to that record.
const QString kHeldReqId = QStringLiteral("5f0c7e2a-1b3d-4c5e-8f90-0a1b2c3d4e5f");

// An upload still being sent, with placeholder hashes, salt and encrypted paths;
// consoleLinesNameTheRequestOnly checks that SALT and DOUBLE never reach the log.
UploadingFile uploadingRecord(const QString& reqId, const QString& path, const QString& key)
{
    return UploadingFile({.reqId = reqId,
                          .fullpath = path,
                          .encryptedFilepath = QStringLiteral("ENC"),
                          .singleHash = QStringLiteral("SINGLE"),
                          .hash = QStringLiteral("DOUBLE"),
                          .salt = QStringLiteral("SALT"),
                          .encryptedTempFile = QStringLiteral("ENC"),
                          .encryptionCorrespondingPubkey = key});
}

// A file still being processed; messages for its id must leave it as it is.
ProcessingFile processingRecord(const QString& reqId, const QString& path)
{
    return ProcessingFile({.reqId = reqId, .fullpath = path, .salt = QStringLiteral("SALT")});
}

// An upload result as the backend words it.
Json resultMessage(const QString& reqId, const QString& encryptedPath, const QString& key, bool shared)
{
    // The cid is built from the first eight characters of the id, so each result gets its own;
    // fullpath is empty, so a stored path comes from encryptedFilepath or from a record already
    // held.
    return Json{{"reqId", reqId.toStdString()},
                {"hash", "HASH"},
                {"salt", "SALT"},
                {"cid", ("bafkrei" + reqId.left(8)).toStdString()},
                {"fileSizeBytes", 1234},
                {"requestedAt", 1767225600000LL},
                {"fullpath", ""},
                {"encryptedFilepath", encryptedPath.toStdString()},
                {"encryptionCorrespondingPubkey", key.toStdString()},
                {"runtimeType", "default"},
                {"shared", shared}};
}

} // namespace

// Runs against the one backend through the container, user and clock of ClientSession; read is
// reset in init so it reads the current test's container.
class TestWebSocketService : public QObject, public ClientSession {
    Q_OBJECT

    Reader read;

    WebSocketService& ws() { return read(wsProvider); }
    int accepted() const { return backend.webSocketsAccepted(); }
    // Counts handshake requests to the WebSocket path, refused ones included, while accepted
    // counts only the sockets the backend took.
    qsizetype handshakes() const { return backend.requestsTo(TestBackend::kWebSocketPath).size(); }

    // Initializes the socket and waits until the backend has accepted one more socket and holds
    // exactly one open.
    void connectNow()
    {
        const int before = accepted();
        awaitTask(ws().init());
        QTRY_COMPARE(accepted(), before + 1);
        QTRY_COMPARE(backend.webSocketCount(), 1);
    }

    void setFiles(std::initializer_list<IpfsFile> files)
    {
        // Replaces the whole file map with a loaded value built from files.
        read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(fileMap(files)));
    }
    const IpfsFileMap& files() { return read(ipfsFileProvider).state().requireValue(); }
    const IpfsFile* file(const QString& reqId) { return files().find(reqId); }

    // Sends the message as a text frame to the user's socket on the backend.
    void deliver(const Json& message) { backend.sendWebSocketText(user.username(), jsonText(message)); }

    // A result from another device, handled after everything sent before it.
    void deliverSentinelAndWait()
    {
        // Each call takes a new id from the counter; the path is sealed under the user's dek with
        // the user's public key, so the message adds a file, and once that file appears every
        // frame sent earlier has been handled.
        const QString reqId = QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(++sentinels_);
        deliver(resultMessage(reqId, encryptString(user.dek(), QStringLiteral("/sentinel")), user.publicKey(), false));
        QTRY_VERIFY(file(reqId));
    }
    int sentinels_ = 0;

private slots:
    // One backend serves every test; init and cleanup start and end a session on it.
    void initTestCase() { QVERIFY(startBackend()); }

    void init()
    {
        startTest();
        read = container->reader();
        setFiles({});
    }

    void cleanup()
    {
        // Disconnecting before endTest, then waiting until the backend holds no socket, keeps one
        // test's socket from reaching the next.
        awaitTask(ws().disconnect());
        endTest();
        QTRY_COMPARE(backend.webSocketCount(), 0);
    }

    // The channel only decodes: what a frame says goes to the handler the socket was given,
    // and a frame that is no JSON map, or that the handler refuses, is dropped with a line
    // naming its request id.
    void framesReachTheGivenHandlerDecoded_data()
    {
        // handed says whether the handler gets the decoded map, refused makes the handler throw,
        // and logged is the expected line, empty for none; a frame that is not a map is named by
        // its length, 8 for not json and 5 for [1,2].
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("handed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("logged");
        QTest::newRow("a map") << R"({"reqId":"r-1","cid":"c"})" << true << false << QString();
        QTest::newRow("refused by the handler")
            << R"({"reqId":"r-2"})" << true << true << QStringLiteral("Dropped WebSocket message for r-2 - refused");
        QTest::newRow("no JSON") << "not json" << false << false
                                 << QStringLiteral("Dropped WebSocket message of 8 characters");
        QTest::newRow("a list") << "[1,2]" << false << false
                                << QStringLiteral("Dropped WebSocket message of 5 characters");
    }
    void framesReachTheGivenHandlerDecoded()
    {
        QFETCH(QString, frame);
        QFETCH(bool, handed);
        QFETCH(bool, refused);
        QFETCH(QString, logged);
        QList<Json> received;
        // A socket built with its own handler and fed through handleFrame with no connection, so
        // only decoding and dropping are exercised.
        WebSocketService socket(read, [&](const Json& message) {
            received.append(message);
            if (refused) throw StateError(QStringLiteral("refused"));
        });
        LogCapture log;
        socket.handleFrame(frame);
        QCOMPARE(received.size(), handed ? 1 : 0);
        // The handler gets the same map that parseJsonObject makes of the frame.
        if (handed) QVERIFY(received.first() == parseJsonObject(frame));
        if (logged.isEmpty())
            QVERIFY(log.lines().isEmpty());
        else
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join(u'\n')));
    }

    void connectsOnceWithTheAccountsToken()
    {
        connectNow();
        // The handshake carries the account's token in a Bearer Authorization header.
        QCOMPARE(backend.requestsTo(TestBackend::kWebSocketPath).last().header("Authorization"),
                 "Bearer " + user.token().toUtf8());
        const qsizetype before = handshakes();
        // A second init on a connected socket sends no handshake; the 100 ms wait gives a stray
        // one time to show up.
        awaitTask(ws().init());
        QTest::qWait(100);
        QCOMPARE(handshakes(), before);
        QCOMPARE(backend.webSocketCount(), 1);
    }

    void disconnectThenInitConnectsAgain()
    {
        connectNow();
        awaitTask(ws().disconnect());
        // Disconnecting clears initialized and leaves no reconnect timer, so the next init
        // connects from scratch.
        QVERIFY(!ws().initialized());
        QTRY_COMPARE(backend.webSocketCount(), 0);
        QCOMPARE(clock.pendingTimers(), 0);
        connectNow();
        QVERIFY(ws().initialized());
    }

    void initWithoutAnUnlockedAccountFailsAndCanBeRetried()
    {
        read(userAuthProvider).setState(User::locked({user.username()}));
        // With the account locked, init throws StateError and stays uninitialized, so restoring
        // the unlocked user lets a later connect succeed.
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(ws().init()));
        QVERIFY(!ws().initialized());
        read(userAuthProvider).setState(User(user));
        connectNow();
    }

    void reconnectsTenToNineteenSecondsAfterTheEnd_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::newRow("closed by the server") << 0;
        QTest::newRow("handshake refused") << 1;
        QTest::newRow("refused three times in a row") << 3;
    }

    void reconnectsTenToNineteenSecondsAfterTheEnd()
    {
        QFETCH(int, refusals);
        LogCapture log;
        if (refusals > 0) {
            // The next refusals handshakes are answered with 401; init itself completes, and each
            // refusal then shows as a scheduled reconnect.
            backend.answerNext(TestBackend::kWebSocketPath, BackendAnswer::refusal(401, QStringLiteral("No")),
                               refusals);
            awaitTask(ws().init());
        } else {
            connectNow();
            backend.closeWebSockets();
        }
        // Each refused handshake schedules the next reconnect, so the loop runs once per refusal,
        // or once for a server close.
        for (int attempt = 0; attempt < std::max(refusals, 1); ++attempt) {
            // The end of the stream shows as a reconnect waiting on the clock, for a refused
            // handshake too, which never reports a disconnection.
            QTRY_COMPARE(clock.pendingTimers(), 1);
            const qsizetype before = handshakes();
            // At 9999 ms the reconnect still waits, and by 19000 ms in all (9999 + 9001) it has
            // fired, so the delay is over ten seconds and at most nineteen; each firing makes one
            // more handshake.
            clock.advance(9999ms);
            QCOMPARE(clock.pendingTimers(), 1);
            clock.advance(9001ms);
            QCOMPARE(clock.pendingTimers(), 0);
            QTRY_COMPARE(handshakes(), before + 1);
        }
        QTRY_COMPARE(backend.webSocketCount(), 1);
        // Only a refused handshake logs a WebSocket error; a server close does not.
        QCOMPARE(log.contains(QStringLiteral("WebSocket error:")), refusals > 0);
    }

    void noReconnectOnceLocked_data()
    {
        QTest::addColumn<bool>("lockedBeforeTheEnd");
        QTest::newRow("locked while waiting") << false;
        QTest::newRow("locked before the end") << true;
    }

    void noReconnectOnceLocked()
    {
        QFETCH(bool, lockedBeforeTheEnd);
        LogCapture log;
        connectNow();
        // Locking before the close means no reconnect is scheduled at all; locking while a
        // reconnect waits lets the timer fire without a handshake, and Not unlocked is logged.
        if (lockedBeforeTheEnd) read(userAuthProvider).setState(User::locked({user.username()}));
        backend.closeWebSockets();
        QTRY_COMPARE(backend.webSocketCount(), 0);
        if (lockedBeforeTheEnd) {
            QTest::qWait(100);
            QCOMPARE(clock.pendingTimers(), 0);
        } else {
            QTRY_COMPARE(clock.pendingTimers(), 1);
            read(userAuthProvider).setState(User::locked({user.username()}));
        }
        const qsizetype before = handshakes();
        // Twenty seconds is past the longest reconnect delay, so any waiting timer has fired by
        // now.
        clock.advance(20s);
        QCOMPARE(clock.pendingTimers(), 0);
        QTest::qWait(100);
        QCOMPARE(handshakes(), before);
        QCOMPARE(log.contains(QStringLiteral("Not unlocked")), !lockedBeforeTheEnd);
    }

    void disconnectCancelsAWaitingReconnect()
    {
        connectNow();
        backend.closeWebSockets();
        QTRY_COMPARE(clock.pendingTimers(), 1);
        // Disconnect removes the waiting reconnect timer; afterwards 30 seconds of clock time
        // bring no socket beyond the one connectNow opens.
        awaitTask(ws().disconnect());
        QCOMPARE(clock.pendingTimers(), 0);
        const int before = accepted();
        connectNow();
        clock.advance(30s);
        QTest::qWait(100);
        QCOMPARE(accepted(), before + 1);
        QCOMPARE(backend.webSocketCount(), 1);
    }

    void initWaitsForADisconnectUnderWay()
    {
        connectNow();
        const int before = accepted();
        bool disconnectWasUnderWay = false;
        awaitTask([&]() -> QCoro::Task<> {
            // disconnect has not finished when it returns, and init is called while it is under
            // way; both are awaited, and the socket must end initialized and accepted once more.
            QCoro::Task<> disconnecting = ws().disconnect();
            disconnectWasUnderWay = !disconnecting.isReady();
            QCoro::Task<> initializing = ws().init();
            co_await std::move(disconnecting);
            co_await std::move(initializing);
        }());
        QVERIFY(disconnectWasUnderWay);
        QVERIFY(ws().initialized());
        QTRY_COMPARE(accepted(), before + 1);
        QTRY_COMPARE(backend.webSocketCount(), 1);
    }

    void resultOfAFollowedUploadKeepsTheChosenPath()
    {
        connectNow();
        setFiles({uploadingRecord(kHeldReqId, QStringLiteral("/home/alice/report.pdf"), user.publicKey())});
        Json message = resultMessage(kHeldReqId, QStringLiteral("ENC"), user.publicKey(), false);
        // The backend's fullpath differs from the held record's; the stored UploadedFile keeps the
        // record's path and otherwise matches the message.
        message["fullpath"] = "/somewhere/else.pdf";
        deliver(message);
        QTRY_VERIFY(std::holds_alternative<UploadedFile>(file(kHeldReqId)->variant()));
        const UploadedFile stored = std::get<UploadedFile>(file(kHeldReqId)->variant());
        QCOMPARE(stored.fullpath(), QStringLiteral("/home/alice/report.pdf"));
        QCOMPARE(stored,
                 UploadedFile::fromJson(message).copyWith({.fullpath = QStringLiteral("/home/alice/report.pdf")}));
        // The result replaced the uploading record under the same id instead of adding a second
        // entry.
        QCOMPARE(files().size(), 1);
    }

    void failureOfAFollowedUploadMarksItFailed()
    {
        LogCapture log;
        connectNow();
        const UploadingFile uploading =
            uploadingRecord(kHeldReqId, QStringLiteral("/home/alice/a.txt"), user.publicKey());
        setFiles({uploading});
        // An error field turns the held UploadingFile into a FailedUpload with the same fields,
        // logged by request id.
        deliver(Json{{"reqId", kHeldReqId.toStdString()}, {"shared", false}, {"error", "Pinning failed"}});
        QTRY_VERIFY(std::holds_alternative<FailedUpload>(file(kHeldReqId)->variant()));
        QCOMPARE(std::get<FailedUpload>(file(kHeldReqId)->variant()).fields(), uploading.fields());
        QVERIFY2(log.lines().contains(QStringLiteral("Failed TX ") + kHeldReqId), qPrintable(log.lines().join(u'\n')));
    }

    // The console names a message by its request id: never the local path of the user's file,
    // its temporary copy, or the rest of its record.
    void consoleLinesNameTheRequestOnly_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("expectedLine");
        // withoutCid does not read as a result yet carries a local path and an encrypted path that
        // must not be logged; a numeric id or a cut-short frame cannot be named by id, so its line
        // gives the frame's length.
        Json withoutCid = resultMessage(kHeldReqId, QStringLiteral("ENCRYPTED-PATH"), QStringLiteral("K"), false);
        withoutCid.erase("cid");
        withoutCid["fullpath"] = "/home/alice/taxes/return.pdf";
        QTest::newRow("a failure of the upload being sent")
            << jsonText(Json{{"reqId", kHeldReqId.toStdString()}, {"shared", false}, {"error", "Pinning failed"}})
            << QStringLiteral("Failed TX ") + kHeldReqId;
        QTest::newRow("a result that does not read")
            << jsonText(withoutCid) << QStringLiteral("Dropped WebSocket message for ") + kHeldReqId;
        const QString numberedId = QStringLiteral("{\"reqId\": 7, \"fullpath\": \"/home/alice/taxes/return.pdf\"}");
        QTest::newRow("a result without a readable request id")
            << numberedId << QStringLiteral("Dropped WebSocket message of %1 characters").arg(numberedId.size());
        const QString cutShort = QStringLiteral("{\"fullpath\": \"/home/alice/taxes/return.pdf\", \"reqId\": ");
        QTest::newRow("a frame that is not JSON")
            << cutShort << QStringLiteral("Dropped WebSocket message of %1 characters").arg(cutShort.size());
    }
    void consoleLinesNameTheRequestOnly()
    {
        QFETCH(QString, frame);
        QFETCH(QString, expectedLine);
        const UploadingFile uploading =
            uploadingRecord(kHeldReqId, QStringLiteral("/home/alice/taxes/return.pdf"), user.publicKey());
        LogCapture log;
        connectNow();
        setFiles({uploading});
        backend.sendWebSocketText(user.username(), frame);
        // The sentinel makes sure the frame has been handled before the log is read.
        deliverSentinelAndWait();
        const QString all = log.lines().join(u'\n');
        QVERIFY2(log.contains(expectedLine), qPrintable(all));
        // No line may hold the local path, the file name, the encrypted path, or the salt or hash
        // from the record.
        for (const QString& part : {QStringLiteral("/home/alice"), QStringLiteral("return.pdf"),
                                    QStringLiteral("ENCRYPTED-PATH"), QStringLiteral("SALT"), QStringLiteral("DOUBLE")})
            QVERIFY2(!all.contains(part), qPrintable(all));
    }

    void failureOfAnUploadMadeElsewhereListsNothing()
    {
        LogCapture log;
        connectNow();
        // A failure for an id that no record holds adds nothing: the only file afterwards is the
        // sentinel, and the log names the request as null.
        Json message =
            resultMessage(QStringLiteral("5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d"),
                          encryptString(user.dek(), QStringLiteral("/docs/lost.txt")), user.publicKey(), false);
        message["error"] = "Pinning failed";
        deliver(message);
        deliverSentinelAndWait();
        QCOMPARE(files().size(), 1);
        QVERIFY(log.contains(QStringLiteral("Failed TX null")));
    }

    void resultFromAnotherDeviceIsAddedWithItsDecryptedPath()
    {
        connectNow();
        const ProcessingFile other = processingRecord(kHeldReqId, QStringLiteral("/x"));
        setFiles({other});
        const QString reqId = QStringLiteral("7d3c2b1a-0f9e-4d8c-b7a6-958473625140");
        // A result for an unknown id is added with its path decrypted under the user's dek,
        // non-ASCII characters kept.
        deliver(resultMessage(reqId, encryptString(user.dek(), QStringLiteral("/docs/tax ü.pdf")), user.publicKey(),
                              false));
        QTRY_VERIFY(file(reqId));
        // New entries go first in the map, and the held processing record is left unchanged.
        QCOMPARE(files().entries().first().first, reqId);
        QCOMPARE(file(reqId)->fullpath(), QStringLiteral("/docs/tax ü.pdf"));
        QCOMPARE(*file(kHeldReqId), IpfsFile(other));
    }

    void sharedResults_data()
    {
        QTest::addColumn<bool>("vaultKnown");
        QTest::addColumn<QString>("expectedPath");
        QTest::newRow("vault in the list") << true << QStringLiteral("/shared/plan.odt");
        QTest::newRow("vault not in the list") << false << QString();
    }

    void sharedResults()
    {
        QFETCH(bool, vaultKnown);
        QFETCH(QString, expectedPath);
        LogCapture log;
        connectNow();
        const QString vaultPhrase =
            QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
        const QString vaultKey = getKeyPairFromMnemonic(vaultPhrase).address;
        // Only a vault in the shared list can open the path; without it the file is still added
        // with an empty path and the vault's key, and a line is logged.
        if (vaultKnown)
            read(sharedVaultProvider)
                .setState(AsyncValue<QList<SharedVault>>::data({SharedVault(
                    {.mnemonic = vaultPhrase, .publicKey = vaultKey, .ownerUsername = QStringLiteral("bob")})}));
        const QString reqId = QStringLiteral("3e4f5a6b-7c8d-4e9f-a0b1-c2d3e4f5a6b7");
        deliver(resultMessage(reqId, encryptString(vaultPhrase, QStringLiteral("/shared/plan.odt")), vaultKey, true));
        QTRY_VERIFY(file(reqId));
        QCOMPARE(file(reqId)->fullpath(), expectedPath);
        QCOMPARE(file(reqId)->encryptionCorrespondingPubkey(), std::optional<QString>(vaultKey));
        QCOMPARE(log.contains(QStringLiteral("Ignoring shared vault update on unknown shared vault")), !vaultKnown);
    }

    void messagesThatChangeNothing_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("expectedLine");

        // A result with its cid removed does not read, so the uploading record it names stays as
        // it was.
        const QString resultWithoutCid = [] {
            Json message = resultMessage(kHeldReqId, QStringLiteral("ENC"), QStringLiteral("K"), false);
            message.erase("cid");
            return jsonText(message);
        }();
        const QString failure = jsonText(Json{{"reqId", kHeldReqId.toStdString()}, {"shared", true}, {"error", "x"}});
        // held picks the record placed before the frame, and an empty expectedLine means no Did
        // not process line may appear; a shared failure is followed by nobody, and against a
        // processing record it logs Not Implemented.
        QTest::newRow("a failed unpin") << QStringLiteral("{\"error\": \"unpin failure\"}") << false << "none"
                                        << QString();
        QTest::newRow("no request id") << QStringLiteral("{\"status\":\"ok\"}") << false << "none"
                                       << QStringLiteral("Did not process message {\"status\":\"ok\"}");
        QTest::newRow("not JSON") << QStringLiteral("{\"reqId\": ") << false << "none"
                                  << QStringLiteral("Dropped WebSocket message");
        QTest::newRow("not an object") << QStringLiteral("[1, 2]") << false << "none"
                                       << QStringLiteral("Dropped WebSocket message");
        QTest::newRow("a binary frame") << QStringLiteral("{}") << true << "none"
                                        << QStringLiteral("Dropped a binary frame");
        QTest::newRow("a result without its cid")
            << resultWithoutCid << false << "uploading" << QStringLiteral("Dropped WebSocket message");
        QTest::newRow("a failure nobody follows") << failure << false << "none" << QStringLiteral("Failed TX null");
        QTest::newRow("a failure of a file still hashing")
            << failure << false << "processing" << QStringLiteral("Not Implemented");
    }

    void messagesThatChangeNothing()
    {
        QFETCH(QString, frame);
        QFETCH(bool, binary);
        QFETCH(QString, held);
        QFETCH(QString, expectedLine);
        LogCapture log;
        connectNow();
        if (held == QLatin1String("uploading"))
            setFiles({uploadingRecord(kHeldReqId, QStringLiteral("/a"), user.publicKey())});
        if (held == QLatin1String("processing")) setFiles({processingRecord(kHeldReqId, QStringLiteral("/a"))});
        const IpfsFileMap before = files();

        // A binary frame is dropped whatever it holds.
        if (binary)
            backend.sendWebSocketBinary(user.username(), frame.toUtf8());
        else
            backend.sendWebSocketText(user.username(), frame);
        deliverSentinelAndWait();

        IpfsFileMap after = files();
        // The sentinel is the newest entry and so first in the map; removing it leaves what the
        // frame must not have changed.
        after.remove(after.entries().first().first);
        QCOMPARE(after, before);
        // None of these frames closes the socket.
        QCOMPARE(backend.webSocketCount(), 1);
        if (expectedLine.isEmpty())
            QVERIFY(!log.contains(QStringLiteral("Did not process message")));
        else
            QVERIFY2(log.contains(expectedLine), qPrintable(log.lines().join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestWebSocketService)
#include "test_web_socket_service.moc"
