// The file list: pages from the local backend merged under what the client holds, the pause
// after an empty page (on the test clock), sessions that drop late pages, single records
// pushed by the pipeline, and the derived views.
#include "state/ipfs_file_notifier.h"

#include "platform/share_sheet.h"
#include "platform/store/hive_package.h"
#include "services/hive_service.h"
#include "services/networking/web_socket_service.h"
#include "services/share_service.h"
#include "state/shared_vault_notifier.h"
#include "support/client_fixture.h"
#include "support/file_records.h"
#include "support/store_override.h"
#include "utils/crypto.h"
#include "utils/uri_reference.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;
using nlohmann::ordered_json;
using FileList = AsyncValue<IpfsFileMap>;

namespace {

// Returns a fresh UUID without braces for each call, so records seeded by different tests never
// share a request id, even though the backend is started only once for the whole test case.
QString newReqId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Keeps the order of the given list, so comparing the result with a QStringList checks the order
// of the records as well as which records are present.
QStringList reqIdsOf(const QList<IpfsFile>& files)
{
    QStringList ids;
    for (const IpfsFile& file : files) ids << file.reqId();
    return ids;
}

} // namespace

// Runs QtTest's private slots as tests, and takes container, backend, user, clock, awaitTask,
// startTest and endTest from ClientSession; every test here reads the notifier through the current
// container.
class IpfsFileNotifierTest : public QObject, public ClientSession {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> documents;
    // Set by the share sheet override when the provider first builds its sheet, and owned by the
    // returned unique_ptr; it stays null until something reads shareSheetProvider.
    RecordingShareSheet* shareSheet = nullptr;

    // Looks the notifier up again on every call, so after switchTo or a new startTest it refers to
    // the current container's instance rather than a stale one.
    IpfsFileNotifier& files() { return container->read(ipfsFileProvider); }
    const FileList& list() { return files().state(); }
    QStringList listedReqIds()
    {
        // A loading or failed list yields the placeholder entry instead of calling requireValue,
        // so QCOMPARE reports a readable mismatch rather than throwing.
        return list().hasValue() ? reqIdsOf(list().requireValue().values()) : QStringList{"(no data)"};
    }
    // Replaces the whole state with loaded data in the given order, which skips the backend and
    // makes the records the list's only contents.
    void setList(std::initializer_list<IpfsFile> records) { files().setState(FileList::data(fileMap(records))); }

    // Gives the Page-Number header of every request the backend received on /transaction/all, in
    // the order they arrived; the tests use it to show which page each fetch asked for, and that a
    // skipped fetch sent nothing.
    QList<QByteArray> pagesAsked()
    {
        QList<QByteArray> pages;
        for (const ReceivedRequest& request : backend.requestsTo("/transaction/all"))
            pages << request.header("Page-Number");
        return pages;
    }

    // A private upload of the account on the backend, its path encrypted as the client does.
    QString seedUpload(const QString& reqId, const QString& path, const QString& phrase = {}, const QString& key = {})
    {
        // Encrypts the path under the account's dek unless another phrase is given, stores the
        // request id's bytes as the content, and returns the cid the backend assigned.
        const QString cid = backend.state().addUpload(
            user.username(), {.reqId = reqId,
                              .hash = "hash-" + reqId,
                              .salt = "salt",
                              .encryptedFilepath = encryptString(phrase.isEmpty() ? user.dek() : phrase, path),
                              .bytes = reqId.toUtf8(),
                              .publicKey = key});
        clock.advance(1ms); // newest first: keep the seeding order visible
        return cid;
    }

    // Runs one fetch to completion; the flag is passed through unchanged, and
    // laterPagesFollowInOrder uses both values of it.
    void fetch(bool nonCompute = true) { awaitTask(files().fetchFromBackend(nonCompute)); }

    // A store in a new documents directory and a recording share sheet; the test's own
    // overrides come last and so win.
    std::vector<Override> overridesWith(std::vector<Override> more = {})
    {
        // Replacing the pointer releases the previous temporary directory, so each test, and each
        // switchTo within a test, starts on an empty store.
        documents = std::make_unique<QTemporaryDir>();
        std::vector<Override> all{test::storeIn(documents->path()), shareSheetProvider.overrideWith([this](Reader) {
                                      auto sheet = std::make_unique<RecordingShareSheet>();
                                      shareSheet = sheet.get();
                                      return sheet;
                                  })};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    // Writes one JSON value through the container's own package, so the notifier reads it as if
    // the app had stored it; the tests fill the "fullPaths" and "ipfsFiles" boxes this way.
    void putInStore(const QString& boxName, const QString& key, const ordered_json& value)
    {
        auto box = awaitTask(container->read(hivePackageProvider).openBox(boxName));
        awaitTask(box->put(key, BoxValue::fromJson(value)));
    }

private slots:
    // The backend is started only once, and its state carries over between tests; this is why the
    // request ids come from newReqId.
    void initTestCase() { QVERIFY(startBackend()); }

    void init()
    {
        // Some tests lower the page size to 1, so it is set back to 20 before each test and before
        // the container starts.
        backend.state().setPageSize(20);
        startTest(overridesWith());
    }

    void cleanup() { endTest(); }

    // ----- starting, pages and their merge -----

    void startingLoadsTheFirstPageAndConnects()
    {
        const QString reqId = newReqId();
        seedUpload(reqId, "/home/me/notes.txt");
        awaitTask(files().initUnlockedOrAnon());
        QVERIFY(list().isLoading());
        QVERIFY(container->read(wsProvider).initialized());
        QTRY_VERIFY(list().hasValue());
        QCOMPARE(listedReqIds(), QStringList({reqId}));
        QCOMPARE(list().requireValue().find(reqId)->fullpath(), "/home/me/notes.txt");
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0"}));
    }

    void heldRecordsWinAndFollowThePage()
    {
        // Seeding alsoOnPage first makes onPage the newest, so the page reads [onPage,
        // alsoOnPage]. The held list is [notOnPage, onPage (uploading)]. The result puts the page
        // first and the held record that is not on it after, and the held uploading version of
        // onPage replaces the backend's.
        const QString onPage = newReqId(), alsoOnPage = newReqId(), notOnPage = newReqId();
        seedUpload(alsoOnPage, "/b.txt");
        seedUpload(onPage, "/a.txt"); // newest: first on the page
        const IpfsFile stillUploading = uploadingFile(onPage, "/chosen/a.txt");
        setList({uploadedFile(notOnPage, "/c.txt"), stillUploading});

        fetch();
        QCOMPARE(listedReqIds(), QStringList({onPage, alsoOnPage, notOnPage}));
        QCOMPARE(*list().requireValue().find(onPage), stillUploading);
        QCOMPARE(list().requireValue().find(alsoOnPage)->fullpath(), "/b.txt");
    }

    void laterPagesFollowInOrder()
    {
        // With one record per page, page 0 is [newer] and page 1 is [older], so the two fetches
        // ask "0" and then "1".
        backend.state().setPageSize(1);
        const QString older = newReqId(), newer = newReqId();
        seedUpload(older, "/old.txt");
        seedUpload(newer, "/new.txt");
        fetch(false);
        fetch(true);
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0", "1"}));
        // Page 1 goes in front of what was held, as every page does.
        QCOMPARE(listedReqIds(), QStringList({older, newer}));
    }

    void emptyPagePausesFetchingForSixtySeconds()
    {
        // The empty page still turns the list into loaded data, an empty map. Because it does not
        // advance the page counter, each later retry asks for page 0 again, and the fetches during
        // the pause send no request at all.
        fetch();
        QVERIFY(list().hasValue());
        QVERIFY(list().requireValue().isEmpty());
        fetch();
        clock.advance(30s);
        fetch();
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0"}));
        clock.advance(30s); // 60 s after the empty page: the earliest clearing ends the pause
        fetch();
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0", "0"}));
        // The clearing added at 30 s belonged to the first pause: the second one lasts 60 s too.
        clock.advance(30s);
        fetch();
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0", "0"}));
        clock.advance(30s);
        fetch();
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0", "0", "0"}));
    }

    void lockingEndsThePause()
    {
        // An empty page starts a pause. After the dispose and restart below, page 0 is asked for
        // again at once, with no clock advance, so the pause does not outlive the session.
        // Disposing also sets the list back to loading and closes the web socket.
        fetch();
        awaitTask(files().disposeUnlocked());
        QVERIFY(list().isLoading());
        QVERIFY(!container->read(wsProvider).initialized());
        awaitTask(files().initUnlockedOrAnon());
        QTRY_COMPARE(pagesAsked(), QList<QByteArray>({"0", "0"}));
        QTRY_VERIFY(list().hasValue());
    }

    void lockingStartsAgainAtTheFirstPage()
    {
        // Two single-record pages are fetched as 0 and then 1. The restart asks for 0 again, so
        // the page counter belongs to the session.
        backend.state().setPageSize(1);
        seedUpload(newReqId(), "/a.txt");
        seedUpload(newReqId(), "/b.txt");
        fetch();
        fetch();
        awaitTask(files().disposeUnlocked());
        awaitTask(files().initUnlockedOrAnon());
        QTRY_COMPARE(pagesAsked(), QList<QByteArray>({"0", "1", "0"}));
        QTRY_VERIFY(list().hasValue());
    }

    void fetchWhileAPageIsOnItsWaySkipsNoPage()
    {
        backend.state().setPageSize(1);
        // first is seeded last, so it is newest: page 0 is [first] and page 1 is [second]. The
        // fetch made while page 0 is held sends nothing, because asking for page 1 before page 0
        // lands would skip or reorder a page. After the release, the next fetch asks for 1, and
        // the final list is [second, first].
        const QString first = newReqId(), second = newReqId();
        seedUpload(second, "/2.txt");
        seedUpload(first, "/1.txt");
        backend.holdNext("/transaction/all");
        QCoro::Task<> waiting = files().fetchFromBackend(false);
        QTRY_COMPARE(backend.heldCount(), 1);
        fetch(false); // the end of the list reached again before the page came
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0"}));
        backend.releaseHeld();
        awaitTask(std::move(waiting));
        fetch(false);
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0", "1"}));
        QCOMPARE(listedReqIds(), QStringList({second, first}));
    }

    void firstPageThatFailsEndsInTheErrorState()
    {
        // The failure turns the list into an error, and the derived numUploads rethrows that same
        // APIException. The retry asks for page 0 again, because the failed page did not move the
        // counter.
        backend.answerNext("/transaction/all", BackendAnswer::internalServerError());
        awaitTask(files().initUnlockedOrAnon());
        QTRY_VERIFY(list().hasError());
        QVERIFY_THROWS_EXCEPTION(APIException, container->read(numUploads));
        // Pulling to refresh loads it after all.
        fetch();
        QVERIFY(list().hasValue());
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0", "0"}));
    }

    void laterPageThatFailsLeavesTheList()
    {
        // Page 0 holds the only record, so the second fetch asks for page 1 and gets a 401. The
        // refusal's message comes back as the exception text, the loaded list stays as it was, and
        // the retry asks for page 1 again.
        backend.state().setPageSize(1);
        const QString reqId = newReqId();
        seedUpload(reqId, "/a.txt");
        fetch();
        backend.answerNext("/transaction/all", BackendAnswer::refusal(401, "Token expired"));
        QCOMPARE(failureOf<APIException>(files().fetchFromBackend()), "Token expired");
        QCOMPARE(listedReqIds(), QStringList({reqId}));
        fetch();
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0", "1", "1"}));
    }

    void fetchingNeedsAnUnlockedAccount()
    {
        // When logged out, both the paged fetch and updateAllCleartextTx fail with the same
        // StateError instead of sending a request.
        container->read(userAuthProvider).setState(User(LoggedOutUserAuth()));
        QCOMPARE(failureOf<StateError>(files().fetchFromBackend()), "Not unlocked");
        QCOMPARE(failureOf<StateError>(files().updateAllCleartextTx({})), "Not unlocked");
    }

    // A page must land only in the session that asked for it.
    void pageArrivingAfterALockIsDropped()
    {
        // The page is held until after the lock and the dispose. When it is released, the task
        // still completes, but the list stays loading: the old session's page is not applied.
        seedUpload(newReqId(), "/a.txt");
        backend.holdNext("/transaction/all");
        QCoro::Task<> waiting = files().fetchFromBackend();
        QTRY_COMPARE(backend.heldCount(), 1);
        container->read(userAuthProvider).setState(User(LockedUserAuth({user.username()})));
        awaitTask(files().disposeUnlocked());
        backend.releaseHeld();
        awaitTask(std::move(waiting));
        QVERIFY(list().isLoading());
    }

    void pageArrivingAfterTheListHasGoneTouchesNothing()
    {
        // The held request is released after its container has been torn down; awaiting the task
        // must still finish, and nothing may be left held.
        seedUpload(newReqId(), "/a.txt");
        backend.holdNext("/transaction/all");
        QCoro::Task<> waiting = files().fetchFromBackend();
        QTRY_COMPARE(backend.heldCount(), 1);
        // The container goes, and the list's holder with it, while the page is on its way.
        endTest();
        backend.releaseHeld();
        awaitTask(std::move(waiting));
        QCOMPARE(backend.heldCount(), 0);
    }

    void pageArrivingAfterAnotherAccountWasUnlockedIsDropped()
    {
        // The first account's page is held across the dispose, then released only after the second
        // account's own list has loaded. The list keeps only the second account's record. The next
        // fetch asks for page 1, which shows the late page neither reset nor advanced the new
        // session's page counter.
        seedUpload(newReqId(), "/first account's file.txt");
        backend.holdNext("/transaction/all");
        QCoro::Task<> waiting = files().fetchFromBackend();
        QTRY_COMPARE(backend.heldCount(), 1);
        awaitTask(files().disposeUnlocked());

        user = createAccount(backend);
        const QString theirs = newReqId();
        seedUpload(theirs, "/second account's file.txt");
        unlock(*container, user);
        awaitTask(files().initUnlockedOrAnon());
        QTRY_VERIFY(list().hasValue());
        backend.releaseHeld();
        awaitTask(std::move(waiting));
        QCOMPARE(listedReqIds(), QStringList({theirs}));
        fetch();
        QCOMPARE(backend.requestsTo("/transaction/all").last().header("Page-Number"), "1");
    }

    // ----- records pushed before the first page -----

    void recordsPushedWhileTheFirstPageIsHeldGoFirstOnceItArrives()
    {
        // The page holds [newer, older]. chosen is pushed as processing, second is pushed after
        // it, and chosen is then moved to uploading in place. On arrival the pushed records go in
        // front, most recently added first, giving [second, chosen, newer, older]. While the page
        // is held, the list stays loading, yet record() already sees pushed records.
        const QString older = newReqId(), newer = newReqId(), chosen = newReqId(), second = newReqId();
        seedUpload(older, "/old.txt");
        seedUpload(newer, "/new.txt");
        backend.holdNext("/transaction/all");
        awaitTask(files().initUnlockedOrAnon());
        QTRY_COMPARE(backend.heldCount(), 1);
        files().updateFile(processingFile(chosen, "/chosen.txt"));
        files().updateFile(processingFile(second, "/second.txt"));
        files().updateFile(uploadingFile(chosen, "/chosen.txt"));
        QVERIFY(list().isLoading());
        QCOMPARE(files().record(chosen), std::optional<IpfsFile>(uploadingFile(chosen, "/chosen.txt")));
        backend.releaseHeld();
        QTRY_VERIFY(list().hasValue());
        QCOMPARE(listedReqIds(), QStringList({second, chosen, newer, older}));
        QCOMPARE(*list().requireValue().find(chosen), uploadingFile(chosen, "/chosen.txt"));
    }

    // The page and a record pushed before it share the request id: one record, the further on.
    void resultArrivingBeforeTheFirstPageLandsOnce()
    {
        const QString stored = newReqId(), storedAndPushed = newReqId(), failedOne = newReqId();
        const QString storedCid = seedUpload(stored, "/stored.txt");
        seedUpload(storedAndPushed, "/stored and pushed.txt");
        backend.holdNext("/transaction/all");
        awaitTask(files().initUnlockedOrAnon());
        QTRY_COMPARE(backend.heldCount(), 1);
        // Waiting for the socket to connect ensures the failure message below is delivered to this
        // session. Records are pushed in the order stored, storedAndPushed, failedOne, so they end
        // up in front in reverse order, and the page's copies of stored and storedAndPushed add no
        // duplicate.
        QTRY_COMPARE(backend.webSocketCount(), 1);
        files().updateFile(uploadingFile(stored, "/stored.txt"));
        files().updateFile(uploadingFile(storedAndPushed, "/stored and pushed.txt"));
        files().updateFile(uploadedFile(storedAndPushed, "/stored and pushed.txt"));
        files().updateFile(uploadingFile(failedOne, "/failed.txt"));
        // The push of an error for failedOne logs a "Failed TX" warning and turns its uploading
        // record into the failed form. This happens while the page is still held.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed TX "));
        backend.sendWebSocketText(user.username(), QString::fromStdString(ordered_json{
                                                       {"reqId", failedOne.toStdString()},
                                                       {"shared", false},
                                                       {"error",
                                                        "Pinning failed"}}.dump()));
        QTRY_COMPARE(files().record(failedOne), std::optional<IpfsFile>(failedUpload(failedOne, "/failed.txt")));
        backend.releaseHeld();
        QTRY_VERIFY(list().hasValue());
        QCOMPARE(listedReqIds(), QStringList({failedOne, storedAndPushed, stored}));
        const IpfsFileMap& held = list().requireValue();
        // stored was pushed only as uploading, so it ends up with the page's cid. storedAndPushed
        // was pushed as uploaded, so the pushed record itself is kept.
        QCOMPARE(getCidFromIpfsFile(*held.find(stored)), std::optional<QString>(storedCid));
        QCOMPARE(*held.find(storedAndPushed), uploadedFile(storedAndPushed, "/stored and pushed.txt"));
        QCOMPARE(*held.find(failedOne), failedUpload(failedOne, "/failed.txt"));
    }

    void lockWhileTheFirstPageIsHeldDropsTheRecordsPushed()
    {
        // A record pushed before the lock is forgotten by the dispose. One pushed while locked is
        // not kept for the next session either. The old session's late page is dropped, so only
        // the new session's own page, [onBackend], is listed.
        const QString onBackend = newReqId();
        seedUpload(onBackend, "/a.txt");
        backend.holdNext("/transaction/all");
        QCoro::Task<> waiting = files().fetchFromBackend();
        QTRY_COMPARE(backend.heldCount(), 1);
        files().updateFile(processingFile("pushed", "/pushed.txt"));
        container->read(userAuthProvider).setState(User(LockedUserAuth({user.username()})));
        awaitTask(files().disposeUnlocked());
        QCOMPARE(files().record("pushed"), std::nullopt);
        files().updateFile(processingFile("whileLocked", "/locked.txt"));

        unlock(*container, user);
        awaitTask(files().initUnlockedOrAnon());
        QTRY_VERIFY(list().hasValue());
        backend.releaseHeld();
        awaitTask(std::move(waiting));
        QCOMPARE(listedReqIds(), QStringList({onBackend}));
    }

    // Becoming unlocked starts the session only once the shared vaults are fetched: a file
    // chosen for upload meanwhile waits for that session's first page.
    void recordsPushedBeforeTheSessionStartsGoFirstInItsFirstPage()
    {
        const QString onBackend = newReqId();
        seedUpload(onBackend, "/a.txt");
        // Pushed before initUnlockedOrAnon, "chosen" still ends up in front of the page's record.
        files().updateFile(processingFile("chosen", "/chosen.txt"));
        awaitTask(files().initUnlockedOrAnon());
        QTRY_VERIFY(list().hasValue());
        QCOMPARE(listedReqIds(), QStringList({"chosen", onBackend}));
    }

    void recordsPushedWhileTheFirstPageFailedShowOnceAPageArrives()
    {
        const QString onBackend = newReqId();
        seedUpload(onBackend, "/a.txt");
        // A record pushed onto a failed list leaves it failed rather than creating data. The next
        // successful page shows the pushed record ahead of onBackend.
        backend.answerNext("/transaction/all", BackendAnswer::internalServerError());
        awaitTask(files().initUnlockedOrAnon());
        QTRY_VERIFY(list().hasError());
        files().updateFile(processingFile("pushed", "/pushed.txt"));
        QVERIFY(list().hasError());
        fetch();
        QCOMPARE(listedReqIds(), QStringList({"pushed", onBackend}));
    }

    // ----- decoding a page -----

    void transactionThatDoesNotDecodeIsLeftOut_data()
    {
        // Each row breaks one field of the middle transaction, either by giving it a value that
        // does not decode or, when the value is empty, by removing the field.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value"); // empty: the key is removed
        QTest::newRow("no hash") << "hash"
                                 << "";
        QTest::newRow("path not base64") << "encryptedFilepath"
                                         << "%%%";
        QTest::newRow("no request id") << "reqId"
                                       << "";
        QTest::newRow("size is a text") << "fileSizeBytes"
                                        << "ten";
    }
    void transactionThatDoesNotDecodeIsLeftOut()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        const QString good = newReqId(), alsoGood = newReqId();
        // The page as the backend would send it, with its middle transaction broken.
        ordered_json transactions = ordered_json::array();
        for (const QString& reqId : {good, QStringLiteral("bad"), alsoGood}) {
            ordered_json t = {{"reqId", reqId.toStdString()},
                              {"hash", "hash"},
                              {"salt", "salt"},
                              {"cid", "cid" + reqId.toStdString()},
                              {"fileSizeBytes", 3},
                              {"requestedAt", 5},
                              {"fullpath", ""},
                              {"encryptedFilepath", encryptString(user.dek(), "/" + reqId).toStdString()},
                              {"encryptionCorrespondingPubkey", user.publicKey().toStdString()},
                              {"runtimeType", "default"}};
            if (reqId == "bad") {
                if (value.isEmpty())
                    t.erase(field.toStdString());
                else
                    t[field.toStdString()] = value.toStdString();
            }
            transactions.push_back(t);
        }
        backend.answerNext("/transaction/all", BackendAnswer::json(transactions));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Leaving out a transaction that does not decode"));
        fetch();
        QCOMPARE(listedReqIds(), QStringList({good, alsoGood}));
        QCOMPARE(list().requireValue().find(good)->fullpath(), "/" + good);
    }

    void pageOfOnlyBrokenTransactionsStillCounts()
    {
        // A page whose only transaction fails to decode does not count as empty: the next fetch
        // asks for page 1 straight away instead of starting the pause.
        backend.answerNext("/transaction/all", BackendAnswer::json({{{"reqId", "broken"}}}));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Leaving out a transaction"));
        fetch();
        fetch();
        QCOMPARE(pagesAsked(), QList<QByteArray>({"0", "1"}));
    }

    void sharedVaultFilesDecryptUnderTheVaultsPhrase()
    {
        // The vault's phrase and the address derived from it are made known through the shared
        // vault list. Files carrying that address as their key decrypt under the vault's phrase;
        // the account's own key uses the dek.
        const QString vaultPhrase = Bip39Service().generateMnemonic();
        const QString vaultKey = getKeyPairFromMnemonic(vaultPhrase).address;
        container->read(sharedVaultProvider)
            .setState(AsyncValue<QList<SharedVault>>::data(
                {SharedVault({.mnemonic = vaultPhrase, .publicKey = vaultKey, .name = "Team"})}));
        const QString unknownKey = getKeyPairFromMnemonic(Bip39Service().generateMnemonic()).address;
        ordered_json transactions = ordered_json::array();
        const auto transaction = [&](const QString& reqId, const QString& encryptedPath, const QString& key) {
            transactions.push_back({{"reqId", reqId.toStdString()},
                                    {"hash", "hash"},
                                    {"salt", "salt"},
                                    {"cid", reqId.toStdString()},
                                    {"fileSizeBytes", 3},
                                    {"requestedAt", 5},
                                    {"fullpath", ""},
                                    {"encryptedFilepath", encryptedPath.toStdString()},
                                    {"encryptionCorrespondingPubkey", key.toStdString()},
                                    {"runtimeType", "default"}});
        };
        transaction("own", encryptString(user.dek(), "/own"), user.publicKey());
        transaction("team", encryptString(vaultPhrase, "/team"), vaultKey);
        // A path that the account's phrase cannot open: the legacy form has no digest, so under
        // a wrong key its padding still reads as valid about once in 256 tries, and the garbage
        // may even pass for a path.
        QString unknownPath;
        bool opens = true;
        // Draws new phrases until decryption under the account's dek either throws ArgumentError
        // or gives something that is not a URI reference, so that the fallback below really yields
        // an empty path.
        while (opens) {
            unknownPath = encryptString(Bip39Service().generateMnemonic(), "/unknown");
            try {
                opens = isUriReference(decryptStringLegacy(unknownPath, user.dek(), "hash"));
            } catch (const ArgumentError&) {
                opens = false;
            }
        }
        transaction("unknown", unknownPath, unknownKey);
        backend.answerNext("/transaction/all", BackendAnswer::json(transactions));
        // A key that matches neither the account nor any vault logs this exact warning. The file
        // is still listed, decrypted with the account's phrase, which here gives an empty
        // fullpath.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable("Failed to find shared vault for file encrypted with pubkey: " + unknownKey));
        fetch();
        const IpfsFileMap& held = list().requireValue();
        QCOMPARE(held.find("own")->fullpath(), "/own");
        QCOMPARE(held.find("team")->fullpath(), "/team");
        QCOMPARE(held.find("unknown")->fullpath(), ""); // tried with the account's phrase
    }

    void pathsKeptOnTheDeviceAreShownAndMigrated()
    {
        const QString reqId = newReqId();
        // A path stored on the device for this cid in "fullPaths" takes precedence over the
        // backend's encrypted path. The fetch then sends it to edit_nickname, encrypted under the
        // dek, which the test checks by decrypting the body.
        const QString cid = seedUpload(reqId, "unreadable");
        putInStore("fullPaths", cid, {{"cid", cid.toStdString()}, {"fullPath", "/kept/on/device.pdf"}});
        fetch();
        QCOMPARE(list().requireValue().find(reqId)->fullpath(), "/kept/on/device.pdf");
        QTRY_COMPARE(backend.requestsTo("/transaction/edit_nickname").size(), 1);
        const ordered_json body = backend.requestsTo("/transaction/edit_nickname")[0].json();
        QCOMPARE(QString::fromStdString(body["cid"].get<std::string>()), cid);
        QCOMPARE(decryptString(QString::fromStdString(body["encrypted_filepath"].get<std::string>()), user.dek()),
                 std::optional<QString>("/kept/on/device.pdf"));
        // The device forgets the clear path once the backend has it.
        QTRY_COMPARE(awaitTask(container->read(hiveServiceProvider).getFullPathById(cid)).fullPath(), QString());
    }

    void migrationRefusedKeepsThePathOnTheDevice()
    {
        // edit_nickname is refused with a 404, and the warning carries the refusal text. After the
        // request, the short wait gives any follow-up step time to run before checking that the
        // device copy is still there.
        const QString cid = seedUpload(newReqId(), "unreadable");
        putInStore("fullPaths", cid, {{"cid", cid.toStdString()}, {"fullPath", "/kept.pdf"}});
        backend.answerNext("/transaction/edit_nickname", BackendAnswer::refusal(404, "File not found"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("File not found"));
        fetch();
        QTRY_COMPARE(backend.requestsTo("/transaction/edit_nickname").size(), 1);
        QTest::qWait(50);
        QCOMPARE(awaitTask(container->read(hiveServiceProvider).getFullPathById(cid)).fullPath(), "/kept.pdf");
    }

    // ----- the anonymous cache -----

    void loggedOutListComesFromTheCache()
    {
        // When logged out, the list is read from the "ipfsFiles" box alone, and the backend
        // receives no request of any kind.
        container->read(userAuthProvider).setState(User(LoggedOutUserAuth()));
        const IpfsFile cached = uploadedFile("anon", "/anon.txt");
        putInStore("ipfsFiles", "anon", cached.toJson());
        awaitTask(files().initUnlockedOrAnon());
        QTRY_VERIFY(list().hasValue());
        QCOMPARE(list().requireValue().values(), QList<IpfsFile>({cached}));
        QCOMPARE(backend.requests().size(), 0);
    }

    // Deleting a file while logged out forgets it here and in the cache, so that the next
    // start does not bring it back; the other cached files stay in both.
    void forgettingALocalFileDropsItFromTheCacheAndTheList()
    {
        container->read(userAuthProvider).setState(User(LoggedOutUserAuth()));
        const IpfsFile kept = uploadedFile("kept", "/kept.txt");
        putInStore("ipfsFiles", "gone", uploadedFile("gone", "/gone.txt").toJson());
        putInStore("ipfsFiles", "kept", kept.toJson());
        awaitTask(files().initUnlockedOrAnon());
        // Loading is asynchronous, and the conditional keeps requireValue from throwing while the
        // list is still loading.
        QTRY_COMPARE(list().hasValue() ? list().requireValue().size() : 0, 2);
        awaitTask(files().forgetLocalFile(QStringLiteral("gone")));
        QCOMPARE(list().requireValue().values(), QList<IpfsFile>({kept}));
        QTRY_COMPARE(awaitTask(container->read(hiveServiceProvider).getAllIpfsFiles()), QList<IpfsFile>({kept}));
    }

    void cacheThatCannotBeReadEndsInTheErrorState()
    {
        // A BoxEngine built without a directory cannot open the cache, which logs the directory
        // warning; the logged-out load then ends in the error state.
        switchTo(user, overridesWith(
                           {hivePackageProvider.overrideWith([](Reader) { return std::make_unique<BoxEngine>(); })}));
        container->read(userAuthProvider).setState(User(LoggedOutUserAuth()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has not been given its directory"));
        awaitTask(files().initUnlockedOrAnon());
        QTRY_VERIFY(list().hasError());
    }

    // ----- single records -----

    void newRecordGoesFirstAndAKnownOneKeepsItsPlace()
    {
        // A record with a new request id goes to the front. Updating a known one keeps its
        // position while changing its fields, and deleting removes only that entry.
        setList({uploadedFile("a", "/a", "key", "cidA"), uploadedFile("b", "/b")});
        files().updateFile(processingFile("new", "/new"));
        QCOMPARE(listedReqIds(), QStringList({"new", "a", "b"}));
        files().updateFile(uploadedFile("b", "/renamed"));
        QCOMPARE(listedReqIds(), QStringList({"new", "a", "b"}));
        QCOMPARE(list().requireValue().find("b")->fullpath(), "/renamed");
        files().deleteFile("a");
        QCOMPARE(listedReqIds(), QStringList({"new", "b"}));
    }

    void recordsPushedWhileLoadingLeaveTheListLoading()
    {
        // While the list is loading, single updates, shared vault batches and deletions create no
        // data. Once the list holds data, even an empty map, updateFile adds to it.
        files().updateFile(processingFile("new", "/new"));
        IpfsFileNotifier::updateSharedVaultsFiles(container->reader(), {uploadedFile("shared", "/s")});
        files().deleteFile("new");
        QVERIFY(list().isLoading());
        files().setState(FileList::data({}));
        files().updateFile(processingFile("new", "/new"));
        QCOMPARE(listedReqIds(), QStringList({"new"}));
    }

    void sharedVaultFilesMergeLastOneWinning()
    {
        setList({uploadedFile("held", "/held")});
        // The batch is applied in order: x goes in front, then y in front of it. x2 and held2 then
        // replace their earlier records in place, giving [y, x, held] with the later paths.
        IpfsFileNotifier::updateSharedVaultsFiles(container->reader(),
                                                  {uploadedFile("x", "/x1"), uploadedFile("y", "/y"),
                                                   uploadedFile("x", "/x2"), uploadedFile("held", "/held2")});
        QCOMPARE(listedReqIds(), QStringList({"y", "x", "held"}));
        QCOMPARE(list().requireValue().find("x")->fullpath(), "/x2");
        QCOMPARE(list().requireValue().find("held")->fullpath(), "/held2");
    }

    void lookupByReqIdKeepsTheHeldPath()
    {
        const QString reqId = newReqId();
        // The lookup fetches the transaction and merges it into the held record: the record gains
        // the backend's cid but keeps the held path and position. The returned value equals the
        // merged record.
        const QString cid = seedUpload(reqId, "/backend's copy of the path");
        setList({uploadedFile("other", "/other"), uploadingFile(reqId, "/home/me/chosen.txt")});
        const std::optional<IpfsFile> found = awaitTask(files().getIpfsFileByReqId(reqId));
        QVERIFY(found);
        const IpfsFile* held = list().requireValue().find(reqId);
        QCOMPARE(*held, *found);
        QVERIFY(isCidIpfsFile(*held));
        QCOMPARE(getCidFromIpfsFile(*held), std::optional<QString>(cid));
        QCOMPARE(held->fullpath(), "/home/me/chosen.txt");
        QCOMPARE(listedReqIds(), QStringList({"other", reqId}));
    }

    void lookupByReqIdKeepsTheVaultOfASharedUpload()
    {
        // The held record is uploading under a vault key. After the lookup, it is a stored record
        // that keeps that key, so the vault's own view counts it.
        const QString vaultKey = getKeyPairFromMnemonic(Bip39Service().generateMnemonic()).address;
        const QString reqId = newReqId();
        seedUpload(reqId, "/x");
        setList({uploadingFile(reqId, "/team/plan.txt", vaultKey)});
        awaitTask(files().getIpfsFileByReqId(reqId));
        const IpfsFile* held = list().requireValue().find(reqId);
        QVERIFY(isCidIpfsFile(*held));
        QCOMPARE(held->encryptionCorrespondingPubkey(), std::optional<QString>(vaultKey));
        QCOMPARE(container->read(vaultFilesProvider(vaultKey)).requireValue().size(), 1);
    }

    void lookupByReqIdOfARecordNoLongerHeldMergesNothing()
    {
        const QString reqId = newReqId();
        // The backend still finds the transaction and the lookup returns it, but a request id that
        // is not held adds nothing to the list.
        seedUpload(reqId, "/x");
        setList({uploadedFile("other", "/other")});
        QVERIFY(awaitTask(files().getIpfsFileByReqId(reqId)));
        QCOMPARE(listedReqIds(), QStringList({"other"}));
    }

    void failedLookupByReqIdGivesNothing()
    {
        // The backend knows no "pending" transaction, so the lookup logs two warnings and gives
        // nullopt, leaving the held uploading record as it was.
        setList({uploadingFile("pending", "/p")});
        QTest::ignoreMessage(QtWarningMsg, "Error getting tx by reqId");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Transaction not found"));
        QCOMPARE(awaitTask(files().getIpfsFileByReqId("pending")), std::nullopt);
        QCOMPARE(*list().requireValue().find("pending"), uploadingFile("pending", "/p"));
    }

    // ----- search and share -----

    void searchIsCaseSensitiveAndMatchesCidsOfStoredFilesOnly_data()
    {
        // Each row gives a term and the request ids it should find, in list order. An empty term
        // finds nothing.
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty term") << "" << QStringList();
        QTest::newRow("lower case") << "pdf" << QStringList({"lower"});
        QTest::newRow("upper case") << "PDF" << QStringList({"upper"});
        QTest::newRow("part of a cid") << "bafk" << QStringList({"upper", "lower"});
        QTest::newRow("path of a file being sent") << "draft" << QStringList({"pending"});
    }
    void searchIsCaseSensitiveAndMatchesCidsOfStoredFilesOnly()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, found);
        // "bafk" finds upper and lower through their cids, in list order. bafkName is not found,
        // although its request id contains the term, because it has no stored cid. "draft" finds
        // the pending file through its path.
        setList({uploadingFile("pending", "/draft.txt"), uploadedFile("upper", "/REPORT.PDF", "key", "bafkU"),
                 uploadedFile("lower", "/report.pdf", "key", "bafkL"), processingFile("bafkName", "/nothing")});
        QCOMPARE(reqIdsOf(files().searchForFiles(term)), found);
    }

    void searchOfAListNotLoaded()
    {
        // A loading list gives no results, while a failed list rethrows its stored exception.
        QCOMPARE(files().searchForFiles("a"), QList<IpfsFile>());
        files().setState(FileList::error(std::make_exception_ptr(APIException(QStringLiteral("down")))));
        QVERIFY_THROWS_EXCEPTION(APIException, files().searchForFiles("a"));
    }

    void sharingHandsTheFileToTheShareSheet()
    {
        // Sharing builds the sheet through the recording override. The sheet receives the path as
        // a one-element list.
        awaitTask(files().shareFile("/tmp/copy.pdf"));
        QVERIFY(shareSheet);
        QCOMPARE(shareSheet->files, QList<QStringList>({{"/tmp/copy.pdf"}}));
    }

    // ----- derived entries -----

    void filteredViewsKeepTheListOrder()
    {
        // Before any data exists, the derived view is loading too. Once data is set, processing
        // and uploading records count as loading and uploaded ones as successful. The failed
        // record appears in neither view, but numUploads counts all five.
        QVERIFY(container->read(loadingIpfsFileProvider).isLoading());
        setList({uploadedFile("u1", "/u1"), processingFile("p", "/p"), failedUpload("f", "/f"),
                 uploadingFile("up", "/up"), uploadedFile("u2", "/u2")});
        QCOMPARE(reqIdsOf(container->read(loadingIpfsFileProvider).requireValue().values()), QStringList({"p", "up"}));
        QCOMPARE(reqIdsOf(container->read(successfulIpfsFileProvider).requireValue().values()),
                 QStringList({"u1", "u2"}));
        QCOMPARE(container->read(numUploads), 5);
    }

    void singleRecordNotifiesOnlyWhenItChanges()
    {
        QCOMPARE(container->read(singleIpfsFile("a")), std::nullopt);
        setList({uploadingFile("a", "/a"), uploadingFile("b", "/b")});
        // The subscription counts changes for "a" only. Updating "b" or adding "c" changes the
        // list without notifying it, and an update to "a" notifies exactly once.
        Subscription subscription = singleIpfsFile("a").subscribe(*container);
        int heard = 0;
        QObject::connect(subscription.notifier, &ChangeNotifier::changed, [&] { ++heard; });
        files().updateFile(uploadingFile("b", "/b2"));
        files().updateFile(processingFile("c", "/c"));
        QCOMPARE(heard, 0);
        files().updateFile(uploadedFile("a", "/a", "key", "cidA"));
        QCOMPARE(heard, 1);
        QCOMPARE(container->read(singleIpfsFile("a")), std::optional<IpfsFile>(uploadedFile("a", "/a", "key", "cidA")));
        // In the error state, the request id view and numUploads rethrow, but the cid lookup gives
        // nullopt instead.
        files().setState(FileList::error(std::make_exception_ptr(APIException(QStringLiteral("down")))));
        QVERIFY_THROWS_EXCEPTION(APIException, container->read(singleIpfsFile("a")));
        QVERIFY_THROWS_EXCEPTION(APIException, container->read(numUploads));
        QCOMPARE(container->read(singleIpfsFileByCid("cidA")), std::nullopt);
    }

    void recordByCidIsTheFirstStoredOne()
    {
        QCOMPARE(container->read(singleIpfsFileByCid("same")), std::nullopt);
        // The processing record whose request id is "same" has no cid and is not matched. Of the
        // two stored records with cid "same", the earlier one in list order is returned.
        setList({processingFile("same", "/p"), uploadedFile("first", "/1", "key", "same"),
                 uploadedFile("second", "/2", "key", "same")});
        const std::optional<UploadedFile> found = container->read(singleIpfsFileByCid("same"));
        QVERIFY(found);
        QCOMPARE(found->reqId(), "first");
        QCOMPARE(container->read(singleIpfsFileByCid("missing")), std::nullopt);
    }

    void vaultViewHoldsThatVaultsFilesAndGoesWhenUnwatched()
    {
        // The view for "teamKey" keeps both the uploaded and the uploading file under that key, in
        // list order. The account's own file and the one under another key are left out.
        setList({uploadedFile("mine", "/m", user.publicKey()), uploadedFile("team1", "/t1", "teamKey"),
                 uploadingFile("team2", "/t2", "teamKey"), processingFile("other", "/o", "otherKey")});
        Subscription subscription = vaultFilesProvider("teamKey").subscribe(*container);
        QCOMPARE(reqIdsOf(container->read(vaultFilesProvider("teamKey")).requireValue().values()),
                 QStringList({"team1", "team2"}));
        // The weak pointer watches the view's instance, and resetting the only subscription frees
        // it.
        const std::weak_ptr<void> instance = subscription.keepAlive;
        QVERIFY(!instance.expired());
        subscription = {};
        QVERIFY(instance.expired());
    }

    // With the list still loading, the most recent entry holds no file.
    void mostRecentStartsEmpty() { QCOMPARE(container->read(mostRecentIpfsFileProvider).value(), std::nullopt); }
};

// Runs the tests without a GUI application. The moc output included below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(IpfsFileNotifierTest)
#include "test_ipfs_file_notifier.moc"
