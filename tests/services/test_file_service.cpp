// The file pipeline against the local backend over loopback: the chooser and the screens'
// hooks are the recording ones, the temporary directory and the private copies folder fresh
// ones per test, time a fake clock the backend shares.
#include "services/file_service.h"

#include "constants.h"
#include "platform/alert_presenter.h"
#include "platform/analytics_client.h"
#include "platform/haptics.h"
#include "platform/host_platform.h"
#include "platform/register_prompt.h"
#include "services/analytics_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "services/networking/web_socket_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "state/user_auth_notifier.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "support/file_mode.h"
#include "support/log_capture.h"
#include "support/test_backend.h"
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/crypto_detail.h"
#include "utils/file_hash.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

// Registered so data rows can hold PickedPaths and an optional list of paths.
Q_DECLARE_METATYPE(vandrel::PickedPaths)
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// Concatenates 16-byte blocks and cuts to size. 300,000 bytes takes 18,750 blocks exactly; 1,000
// takes 63 blocks and drops the last 8 bytes.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes;
    while (bytes.size() < size) bytes += random16Bytes();
    bytes.truncate(size);
    return bytes;
}

// QVERIFY in a void helper returns from the helper only; the caller then fails on the missing or
// short file.
void writeContents(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The file in the older form: the padded content alone, no digest, no IV, under the IV the MD5 of
// the record's hash.
QByteArray olderForm(const QByteArray& content, const QString& phrase, const QString& hash)
{
    QByteArray padded = content;
    // Always adds 1 to 16 bytes, each holding the count. 1,500 bytes gets 4 bytes of 4 (1500 % 16
    // = 12); a multiple of 16 gets a whole block of 16s.
    padded.append(16 - content.size() % 16, char(16 - content.size() % 16));
    // The key is the SHA-256 of the phrase's bytes and the IV is the MD5 of the hash's text, so
    // the same hash always gives the same IV.
    return detail::aes256Ctr(bytesSha256(textToBytes(phrase)), bytesMd5(textToBytes(hash)), padded);
}

// The variant names of a record, in the order the list took them.
const char* variantName(const IpfsFile& file)
{
    // Indexed by the variant's alternative index, so these names follow the order of the
    // alternatives in IpfsFile's variant.
    static const char* const kNames[] = {"uploaded", "processing", "uploading", "failed"};
    return kNames[file.variant().index()];
}

} // namespace

// Every test shares the backend started once in initTestCase. Each test gets fresh home and
// tmpRoot folders, starts a session with startTest and ends it with endTest after closing the
// WebSocket.
class TestFileService : public QObject, public ClientSession {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;    // the user's own files
    std::unique_ptr<QTemporaryDir> tmpRoot; // holds the client's temporary directory and copies folder
    Reader read;

    // These paths do not exist until the client creates them; several tests assert that tempDir
    // never appears.
    QString tempDir() const { return tmpRoot->filePath(QStringLiteral("vandrel-tmp")); }
    QString copiesDir() const { return tmpRoot->filePath(QStringLiteral("vandrel-copies")); }
    FileService& files() { return read(fileServiceProvider); }
    IpfsFileNotifier& fileList() { return read(ipfsFileProvider); }
    // These casts hold only because init overrides the providers with the scripted and recording
    // types.
    ScriptedFilePicker& picker() { return static_cast<ScriptedFilePicker&>(read(filePickerPackageProvider)); }
    RecordingAlertPresenter& alerts() { return static_cast<RecordingAlertPresenter&>(read(alertPresenterProvider)); }
    RecordingRegisterPrompt& prompt() { return static_cast<RecordingRegisterPrompt&>(read(registerPromptProvider)); }
    RecordingHaptics& haptics() { return static_cast<RecordingHaptics&>(read(hapticsProvider)); }
    QStringList events() { return static_cast<RecordingAnalyticsClient&>(read(analyticsProvider)).events; }
    // A reference into the notifier's current state, so tests call list() again after each change
    // rather than keeping the reference.
    const IpfsFileMap& list() { return read(ipfsFileProvider).state().requireValue(); }

    // Keys the map by reqId, so a repeated id keeps one record. The ordering tests expect
    // listedReqIds to follow the order given here.
    void setList(const QList<IpfsFile>& records)
    {
        IpfsFileMap map;
        for (const IpfsFile& record : records) map.insert(record.reqId(), record);
        read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(map));
    }
    QStringList listedReqIds()
    {
        QStringList ids;
        for (const auto& entry : list().entries()) ids << entry.first;
        return ids;
    }

    // Writes bytes to a new file of that name in home and returns its path.
    QString homeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = home->filePath(name);
        writeContents(path, bytes);
        return path;
    }

    // A sparse file of the given size, so the size check is tested without writing 100 MB.
    QString sizedFile(qint64 size)
    {
        const QString path = home->filePath(QStringLiteral("sized-%1.bin").arg(size));
        QFile file(path);
        // QVERIFY cannot be used in a helper that returns a path, so a failure here stops the
        // whole run.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) qFatal("cannot make a sparse file");
        return path;
    }

    // Counts the requests the backend has received for path so far. Tests compare a count taken
    // before with one taken after, to show nothing was sent.
    qsizetype requestsTo(const QString& path) { return backend.requestsTo(path).size(); }

    // A file of the user's outside the folders the client writes, holding "planted", mode 0600.
    QString writtenElsewhere()
    {
        const QString path = tmpRoot->filePath(QStringLiteral("elsewhere.txt"));
        writeContents(path, "planted");
        // The planting tests check this 0600 mode at the end, to show the file's permissions were
        // never changed.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

    // Looks in the backend's own state rather than the client's list, so it shows what the server
    // keeps. It is empty once an unpin has removed the upload.
    std::optional<backend::Transaction> transaction(const QString& reqId)
    {
        for (const auto& t : backend.state().transactions())
            if (t.reqId == reqId) return t;
        return std::nullopt;
    }

    // A stored file of the account's as the backend keeps it: encrypted under `phrase`, listed with
    // `key` (empty: a private upload) and identified by its salted double hash. A hash given
    // instead comes without a salt, as records did before hashes were kept.
    UploadedFile seedUpload(const QString& path, const QByteArray& content, const QString& phrase,
                            const QString& key = QString(), QString hash = QString())
    {
        const QString reqId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QString salt;
        if (hash.isEmpty()) {
            const QByteArray saltBytes = random16Bytes();
            salt = toBase58(saltBytes);
            hash = doubleHashBase58(content, saltBytes);
        }
        const QString encryptedPath = encryptString(phrase, path);
        const QByteArray encrypted = encryptFile({content, phrase, toBase58(random16Bytes())});
        // Stored under the user's name with a fixed request time and the vault key; the cid it
        // returns is what the record and every download use.
        const QString cid = backend.state().addUpload(
            user.username(), {reqId, hash, salt, encryptedPath, encrypted, key, 1767225600000LL});
        // fileSizeBytes is the encrypted size. A record without a vault key carries the user's own
        // public key.
        return UploadedFile({.reqId = reqId,
                             .hash = hash,
                             .salt = salt,
                             .cid = cid,
                             .fileSizeBytes = encrypted.size(),
                             .requestedAt = 1767225600000LL,
                             .fullpath = path,
                             .encryptedFilepath = encryptedPath,
                             .encryptionCorrespondingPubkey = key.isEmpty() ? user.publicKey() : key});
    }

    // A shared vault the account owns, made through the backend's API; gives its key.
    QString createVault(const QString& phrase)
    {
        // The signature made from the vault phrase yields the key this helper returns.
        const SignedTimestamp stamp = awaitTask(read(mnemonicServiceProvider).generateSignatureForMnemonic(phrase));
        Json body = Json::object();
        // The phrase is sent encrypted under the user's dek and the name encrypted under the
        // phrase, so only a holder of the vault phrase reads the name.
        body["encrypted_mnemonic"] = encryptString(user.dek(), phrase).toStdString();
        body["encrypted_name"] = encryptString(phrase, QStringLiteral("Team")).toStdString();
        body["can_members_upload"] = true;
        body["can_members_delete"] = true;
        awaitTask(read(httpServiceProvider)
                      .post(kEndpoints().shareVault, body, user.token(), ApiService::_createSharedVaultHeaders(stamp)));
        // The client's vault list is set directly, so later downloads and renames keyed to this
        // vault find its phrase without fetching the list.
        read(sharedVaultProvider)
            .setState(AsyncValue<QList<SharedVault>>::data(
                {SharedVault({.mnemonic = phrase, .publicKey = stamp.publicKey(), .ownerUsername = user.username()})}));
        return stamp.publicKey();
    }

private slots:
    // One backend serves every test in the run.
    void initTestCase() { QVERIFY(startBackend()); }

    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        tmpRoot = std::make_unique<QTemporaryDir>();
        // The paths are copied into locals so each lambda captures strings, not the test object.
        const QString temporary = tempDir();
        const QString copies = copiesDir();
        startTest(
            {getTemporaryDirectoryProvider.overrideWith([temporary](Reader) {
                 return GetTemporaryDirectory([temporary]() -> QCoro::Task<QString> { co_return temporary; });
             }),
             getPrivateCopiesDirectoryProvider.overrideWith([copies](Reader) {
                 return GetPrivateCopiesDirectory([copies]() -> QCoro::Task<QString> { co_return copies; });
             }),
             filePickerPackageProvider.overrideWith([](Reader) { return std::make_unique<ScriptedFilePicker>(); }),
             alertPresenterProvider.overrideWith([](Reader) { return std::make_unique<RecordingAlertPresenter>(); }),
             registerPromptProvider.overrideWith([](Reader) { return std::make_unique<RecordingRegisterPrompt>(); }),
             hapticsProvider.overrideWith([](Reader) { return std::make_unique<RecordingHaptics>(); }),
             // Events are sent on phones only.
             platformProvider.overrideWith([](Reader) { return Platform::Android; }),
             analyticsProvider.overrideWith([](Reader) { return std::make_unique<RecordingAnalyticsClient>(); })});
        // The reader belongs to the container startTest has just made, so it is refreshed on every
        // init.
        read = container->reader();
        // The list starts as empty data, so list() and requireValue work from the first line of
        // each test.
        setList({});
    }

    void cleanup()
    {
        // The socket closes before endTest, and the test waits until the backend counts no
        // WebSocket, so the next test's count starts at zero.
        awaitTask(read(wsProvider).disconnect());
        endTest();
        QTRY_COMPARE(backend.webSocketCount(), 0);
    }

    // ----- choosing files ---------------------------------------------------------------

    void chooserAnswers_data()
    {
        QTest::addColumn<std::optional<PickedPaths>>("answer");
        QTest::addColumn<std::optional<QStringList>>("expected");
        // Absent and empty paths are dropped and the order is kept.
        QTest::newRow("paths in order, absent and empty ones dropped")
            << std::optional<PickedPaths>(
                   PickedPaths{QStringLiteral("/a/x.txt"), std::nullopt, QString(), QStringLiteral("/b/y.pdf")})
            << std::optional<QStringList>(QStringList{QStringLiteral("/a/x.txt"), QStringLiteral("/b/y.pdf")});
        // A choice made only of absent paths gives an empty list, which differs from a cancel,
        // which gives no list at all.
        QTest::newRow("only absent paths give an empty list")
            << std::optional<PickedPaths>(PickedPaths{std::nullopt, std::nullopt})
            << std::optional<QStringList>(QStringList{});
        QTest::newRow("closed without a choice") << std::optional<PickedPaths>() << std::optional<QStringList>();
    }

    void chooserAnswers()
    {
        QFETCH(std::optional<PickedPaths>, answer);
        QFETCH(std::optional<QStringList>, expected);
        if (answer)
            picker().setNextFiles(*answer);
        else
            picker().setNextCancel();
        QCOMPARE(awaitTask(files().selectFile(nullptr, read)), expected);
        // The busy flag is down again once the choice returns, and no alert was shown.
        QVERIFY(!read(isFetchingFile).value());
        QVERIFY(alerts().alerts.isEmpty());
    }

    void aChooserOpenForHalfASecondIsBusy()
    {
        picker().setHeld(true);
        picker().setNextFiles({QStringLiteral("/a/x.txt")});
        QCoro::Task<std::optional<QStringList>> first = files().selectFile(nullptr, read);
        // On the fake clock the busy flag rises at exactly 500 ms: 499 ms leaves it down and one
        // more millisecond raises it.
        clock.advance(499ms);
        QVERIFY(!read(isFetchingFile).value());
        clock.advance(1ms);
        QVERIFY(read(isFetchingFile).value());
        // While busy, a second call returns no list at once and does not open the chooser again,
        // as openCount of 1 shows.
        QCOMPARE(awaitTask(files().selectFile(nullptr, read)), std::optional<QStringList>());
        QCOMPARE(picker().openCount(), 1);
        picker().release();
        // The first call still returns its own choice after the release.
        QCOMPARE(awaitTask(std::move(first)), std::optional<QStringList>(QStringList{QStringLiteral("/a/x.txt")}));
        QVERIFY(!read(isFetchingFile).value());
    }

    void aChooserClosedWithinHalfASecondNeverCountsAsBusy()
    {
        picker().setHeld(true);
        picker().setNextCancel();
        QCoro::Task<std::optional<QStringList>> choosing = files().selectFile(nullptr, read);
        clock.advance(499ms);
        picker().release();
        QCOMPARE(awaitTask(std::move(choosing)), std::optional<QStringList>());
        // Closing at 499 ms must stop the timer, not just finish ahead of it: ten seconds later
        // the flag is still down and no timer is pending.
        clock.advance(10s);
        QVERIFY(!read(isFetchingFile).value());
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void chooserFailures_data()
    {
        // FileSystemError and PlatformException become an alert titled "File Selection
        // Unavailable" carrying the error's message, with no list returned. Any other error, here
        // StateError, reaches the caller and shows nothing.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("alerted");
        QTest::newRow("file system") << "file system" << true;
        QTest::newRow("platform") << "platform" << true;
        QTest::newRow("anything else") << "state" << false;
    }

    void chooserFailures()
    {
        QFETCH(QString, failure);
        QFETCH(bool, alerted);
        if (failure == QLatin1String("file system"))
            picker().setNextFailure(FileSystemError(QStringLiteral("Disk gone")));
        if (failure == QLatin1String("platform"))
            picker().setNextFailure(PlatformException(QStringLiteral("Disk gone")));
        if (failure == QLatin1String("state")) picker().setNextFailure(StateError(QStringLiteral("Disk gone")));
        if (alerted) {
            QCOMPARE(awaitTask(files().selectFile(nullptr, read)), std::optional<QStringList>());
            QCOMPARE(alerts().alerts,
                     (QList<RecordingAlertPresenter::Alert>{
                         {QStringLiteral("File Selection Unavailable"), QStringLiteral("Disk gone")}}));
        } else {
            QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(files().selectFile(nullptr, read)));
            QVERIFY(alerts().alerts.isEmpty());
        }
        // In every case the busy flag ends down.
        QVERIFY(!read(isFetchingFile).value());
    }

    void aBuildWithoutAChooserSaysSo()
    {
        // A container without a chooser override stands for a build without a chooser. Only the
        // alert presenter is replaced, so its alerts can be read.
        ProviderContainer bare(
            {alertPresenterProvider.overrideWith([](Reader) { return std::make_unique<RecordingAlertPresenter>(); })});
        Reader r = bare.reader();
        QCOMPARE(awaitTask(r(fileServiceProvider).selectFile(nullptr, r)), std::optional<QStringList>());
        const auto& shown = static_cast<RecordingAlertPresenter&>(r(alertPresenterProvider)).alerts;
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("File Selection Unavailable"));
        // Only the title is fixed; the body just has to say something.
        QVERIFY(!shown.first().body.isEmpty());
    }

    // ----- publishing -------------------------------------------------------------------

    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        // The limit is inclusive: 100,000,000 bytes pass and 100,000,001 are refused.
        QTest::newRow("exactly 100,000,000 bytes") << qint64(100'000'000) << true;
        QTest::newRow("one byte more") << qint64(100'000'001) << false;
    }

    // Logged out, an accepted file reaches the register prompt, which comes after the check.
    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        // Logged out, an accepted file ends at the register prompt, so no upload follows and the
        // size check is seen on its own.
        read(userAuthProvider).setState(User::loggedOut());
        const QString path = sizedFile(size);
        if (accepted) {
            awaitTask(fileList().publishIpfsFile(path, true, nullptr));
            QCOMPARE(prompt().bodies, QStringList{kRegisterPromptPrivateKeyBody});
        } else {
            try {
                awaitTask(fileList().publishIpfsFile(path, true, nullptr));
                QFAIL("a file over the limit was accepted");
            } catch (const ArgumentError& e) {
                QCOMPARE(e.message(), QStringLiteral("File too large, maximum of 100MB allowed."));
            }
            QVERIFY(prompt().bodies.isEmpty());
        }
        // Neither outcome adds a record to the list.
        QVERIFY(list().isEmpty());
    }

    void aFileOverTheLimitAddsNoRecord()
    {
        // Logged in this time, the refusal still comes before any record is listed or any upload
        // request is sent.
        QVERIFY_THROWS_EXCEPTION(ArgumentError,
                                 awaitTask(fileList().publishIpfsFile(sizedFile(100'000'001), false, nullptr)));
        QVERIFY(list().isEmpty());
        QCOMPARE(requestsTo(QStringLiteral("/transaction/upload")), 0);
    }

    void aLoggedOutUserGetsTheRegisterPromptAndNothingIsStored()
    {
        read(userAuthProvider).setState(User::loggedOut());
        // A most-recent file is set first, to show that the register prompt path clears it.
        read(mostRecentIpfsFileProvider).set(IpfsFile(ProcessingFile({.reqId = QStringLiteral("r")})));
        const qsizetype uploads = requestsTo(QStringLiteral("/transaction/upload"));
        awaitTask(fileList().publishIpfsFile(homeFile(QStringLiteral("a.txt"), "hello"), true, nullptr));
        QCOMPARE(prompt().bodies, QStringList{kRegisterPromptPrivateKeyBody});
        QVERIFY(list().isEmpty());
        QCOMPARE(read(mostRecentIpfsFileProvider).value(), std::optional<IpfsFile>());
        QCOMPARE(requestsTo(QStringLiteral("/transaction/upload")), uploads);
    }

    // An empty path only logs a warning. Unlike the logged-out case, the most-recent file is kept,
    // and nothing is listed.
    void anEmptyPathIsOnlyReported()
    {
        LogCapture log;
        const IpfsFile recent = ProcessingFile({.reqId = QStringLiteral("r")});
        read(mostRecentIpfsFileProvider).set(recent);
        awaitTask(fileList().publishIpfsFile(QString(), false, nullptr));
        QVERIFY(log.lines().contains(QStringLiteral("Warning: null filepath submitted")));
        QCOMPARE(read(mostRecentIpfsFileProvider).value(), std::optional<IpfsFile>(recent));
        QVERIFY(list().isEmpty());
    }

    void publishedFileGoesProcessingUploadingUploaded()
    {
        // The socket is open and counted by the backend before publishing. The uploaded state
        // arrives after publish returns, hence the QTRY below.
        awaitTask(read(wsProvider).init());
        QTRY_COMPARE(backend.webSocketCount(), 1);
        const QByteArray content = randomBytes(300'000);
        const QString path = homeFile(QStringLiteral("report.pdf"), content);
        QStringList seen;
        // Records each state the file passes through, skipping a state repeated by consecutive
        // changes, so the expected sequence is exactly processing, uploading, uploaded.
        QObject::connect(&read(ipfsFileProvider), &ChangeNotifier::changed, [&] {
            for (const auto& [reqId, file] : list().entries())
                if (file.fullpath() == path && (seen.isEmpty() || seen.last() != variantName(file)))
                    seen << variantName(file);
        });

        awaitTask(fileList().publishIpfsFile(path, false, nullptr));
        QCOMPARE(events(), QStringList{QStringLiteral("upload_success")});
        QCOMPARE(haptics().feedback, QStringList{QStringLiteral("heavyImpact")});
        QTRY_COMPARE(seen, (QStringList{"processing", "uploading", "uploaded"}));

        // The only record in the list, now in its uploaded form.
        const UploadedFile stored = std::get<UploadedFile>(list().entries().first().second.variant());
        QCOMPARE(stored.fullpath(), path);
        QCOMPARE(stored.encryptionCorrespondingPubkey(), std::optional<QString>(user.publicKey()));
        const auto sent = transaction(stored.reqId());
        QVERIFY(sent);
        // The backend received the path encrypted under the user's dek. The pinned bytes decrypt,
        // with the dek and the record's hash, back to the content.
        QCOMPARE(decryptString(sent->encryptedFilepath, user.dek()), std::optional<QString>(path));
        QCOMPARE(decryptFile({*backend.state().pinnedBytes(stored.cid()), user.dek(), stored.hash()}), content);
        // The upload request's DoubleHash header equals the hash the record keeps.
        QCOMPARE(backend.requestsTo(QStringLiteral("/transaction/upload")).last().header("DoubleHash"),
                 stored.hash().toUtf8());
        // Encrypted as it was sent: no copy was ever written to the temporary directory.
        QVERIFY(!QFileInfo::exists(tempDir()));
    }

    void publishingIntoASharedVaultUsesItsKeyAndPhrase()
    {
        const QString phrase =
            QStringLiteral("letter advice cage absurd amount doctor acoustic avoid letter advice cage above");
        const QString vaultKey = createVault(phrase);
        const QString path = homeFile(QStringLiteral("plan.odt"), "the plan");
        QList<IpfsFile> pushed;
        QObject::connect(&read(ipfsFileProvider), &ChangeNotifier::changed,
                         [&] { pushed << list().entries().first().second; });

        // Passing the phrase publishes into the vault, so each state pushed must carry the vault's
        // key.
        awaitTask(fileList().publishIpfsFile(path, false, nullptr, phrase));
        // Two changes during publish: the processing record, then the uploading one.
        QCOMPARE(pushed.size(), 2);
        for (const IpfsFile& record : pushed)
            QCOMPARE(record.encryptionCorrespondingPubkey(), std::optional<QString>(vaultKey));
        const UploadingFile uploading = std::get<UploadingFile>(pushed.last().variant());
        QCOMPARE(decryptString(uploading.encryptedFilepath(), phrase), std::optional<QString>(path));
        // For a vault upload, encryptedTempFile holds the same text as the encrypted path.
        QCOMPARE(uploading.encryptedTempFile(), uploading.encryptedFilepath());
        const ReceivedRequest upload = backend.requestsTo(QStringLiteral("/transaction/upload")).last();
        // The upload names the vault's key in PublicKey but still authorises with the user's own
        // token.
        QCOMPARE(upload.header("PublicKey"), vaultKey.toUtf8());
        QCOMPARE(upload.header("Authorization"), "Bearer " + user.token().toUtf8());
    }

    void failuresAfterTheRecordWasPushed_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("userFacing");
        // A 413 refusal and a dropped connection reach the caller as APIException with a message
        // for the user, and log upload_fail. A malformed answer raises another Exception and logs
        // no event.
        QTest::newRow("refused by the backend") << "refused" << QStringLiteral("Payload Too Large") << true;
        QTest::newRow("connection lost during the post")
            << "closed" << QStringLiteral("Problem with Internet Connection") << true;
        QTest::newRow("an answer that is not JSON") << "malformed" << QString() << false;
    }

    void failuresAfterTheRecordWasPushed()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, userFacing);
        const QString uploadPath = QStringLiteral("/transaction/upload");
        if (fault == QLatin1String("refused"))
            backend.answerNext(uploadPath, BackendAnswer::refusal(413, QStringLiteral("too big")));
        if (fault == QLatin1String("closed")) backend.closeConnectionNext(uploadPath);
        if (fault == QLatin1String("malformed")) backend.answerNext(uploadPath, BackendAnswer::malformedJson());
        QList<IpfsFile> pushed;
        // Collects each non-empty state; pushed.at(1) is the uploading record whose fields the
        // failed record must keep.
        QObject::connect(&read(ipfsFileProvider), &ChangeNotifier::changed, [&] {
            if (!list().isEmpty()) pushed << list().entries().first().second;
        });

        const QString path = homeFile(QStringLiteral("a.txt"), "some bytes");
        try {
            awaitTask(fileList().publishIpfsFile(path, false, nullptr));
            QFAIL("the failure did not reach the caller");
        } catch (const APIException& e) {
            QVERIFY(userFacing);
            QCOMPARE(e.message(), message);
        } catch (const Exception&) {
            QVERIFY(!userFacing);
        }
        // The record stays listed as a FailedUpload with the uploading record's fields, rather
        // than being removed.
        QCOMPARE(list().size(), 1);
        const auto* failed = std::get_if<FailedUpload>(&list().entries().first().second.variant());
        QVERIFY(failed);
        QCOMPARE(failed->fields(), std::get<UploadingFile>(pushed.at(1).variant()).fields());
        QCOMPARE(events(), userFacing ? QStringList{QStringLiteral("upload_fail")} : QStringList{});
        // No haptic feedback on failure.
        QVERIFY(haptics().feedback.isEmpty());
    }

    void aFileThatCannotBeReadWhileHashingLeavesTheList()
    {
        // The kernel lets this file be opened, but any read of it from its start fails.
        const QString unreadable = QStringLiteral("/proc/self/mem");
        // Skipped where /proc/self/mem is not a regular file, which is anywhere but Linux.
        if (!QFileInfo(unreadable).isFile()) QSKIP("needs Linux's /proc");
        int changes = 0;
        QObject::connect(&read(ipfsFileProvider), &ChangeNotifier::changed, [&] { ++changes; });
        QVERIFY_THROWS_EXCEPTION(Exception, awaitTask(fileList().publishIpfsFile(unreadable, false, nullptr)));
        QCOMPARE(changes, 2); // pushed, then removed
        QVERIFY(list().isEmpty());
    }

    // The hash and the post read the file at different times: a file whose length changed
    // between them is not sent with a digest that is not its own.
    void aFileChangedAfterItsHashFailsTheUpload()
    {
        const QByteArray content = randomBytes(200'000);
        const QString path = homeFile(QStringLiteral("growing.log"), content);
        // As soon as the record turns uploading, after hashing, the file grows by 10 bytes, before
        // the post reads it.
        QObject::connect(&read(ipfsFileProvider), &ChangeNotifier::changed, [&] {
            if (!list().isEmpty() && std::holds_alternative<UploadingFile>(list().entries().first().second.variant()))
                QFile::resize(path, content.size() + 10);
        });
        const qsizetype uploads = requestsTo(QStringLiteral("/transaction/upload"));
        try {
            awaitTask(fileList().publishIpfsFile(path, false, nullptr));
            QFAIL("the changed file was sent");
        } catch (const FileSystemError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("changed after it was hashed")), qPrintable(e.message()));
        }
        // The record is kept as failed, no upload request left the client, and no event was sent.
        QVERIFY(std::holds_alternative<FailedUpload>(list().entries().first().second.variant()));
        QCOMPARE(requestsTo(QStringLiteral("/transaction/upload")), uploads);
        QVERIFY(events().isEmpty());
    }

    void aWriteThatFailsLeavesNothingBehind()
    {
        const QString blocked = home->filePath(QStringLiteral("taken"));
        // mkpath makes "taken" a folder with something inside, so writing a file at that path must
        // fail.
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
        QVERIFY_THROWS_EXCEPTION(FileSystemError, awaitTask(files().writeToFile(blocked, "bytes")));
        QVERIFY(QFileInfo(blocked).isDir());
        // After the failure the folder is intact and no ".part" file is left beside it.
        QVERIFY(!QFileInfo::exists(blocked + QStringLiteral(".part")));
    }

    // ----- names ------------------------------------------------------------------------

    void replaceBasename_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The new name keeps its own extension, and the old path's last extension is appended
        // unless it is already the same. So old.pdf renamed to report.txt gives report.txt.pdf,
        // and renamed to new.pdf gives new.pdf.
        QTest::newRow("the old extension is added") << "/docs/old.pdf"
                                                    << "report.txt"
                                                    << "/docs/report.txt.pdf";
        QTest::newRow("the same extension is kept once") << "/docs/old.pdf"
                                                         << "new.pdf"
                                                         << "/docs/new.pdf";
        QTest::newRow("only the last extension") << "dir/a.tar.gz"
                                                 << "b"
                                                 << "dir/b.gz";
        QTest::newRow("no extension") << "/docs/README"
                                      << "notes.md"
                                      << "/docs/notes.md";
        // A name starting with a dot has no extension, so nothing is appended.
        QTest::newRow("a leading dot is no extension") << "/home/u/.bashrc"
                                                       << "profile"
                                                       << "/home/u/profile";
        QTest::newRow("a bare name") << "old.txt"
                                     << "new"
                                     << "new.txt";
        // Backslashes count as separators too, so only the last part is replaced.
        QTest::newRow("Windows separators") << "C:\\Users\\u\\old.docx"
                                            << "cv"
                                            << "C:\\Users\\u\\cv.docx";
    }

    void replaceBasename()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(FileService::replaceBasename(path, name), expected);
    }

    void safeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Ordinary and non-ASCII names pass unchanged. Separators, control characters, Windows
        // wildcards, trailing dots and spaces, and a bare "." or ".." become underscores, while
        // dots inside a name stay.
        QTest::newRow("an ordinary name") << "3vQB7B6M-report 2024 (final).pdf"
                                          << "3vQB7B6M-report 2024 (final).pdf";
        QTest::newRow("non-ASCII") << QStringLiteral("Ærø ✓.txt") << QStringLiteral("Ærø ✓.txt");
        QTest::newRow("climbing out") << "../../etc/passwd"
                                      << ".._.._etc_passwd";
        QTest::newRow("parent") << ".."
                                << "__";
        QTest::newRow("current") << "."
                                 << "_";
        // An empty name becomes "_" rather than staying empty.
        QTest::newRow("empty") << ""
                               << "_";
        QTest::newRow("drive and backslashes") << "C:\\Windows\\win.ini"
                                               << "C__Windows_win.ini";
        QTest::newRow("trailing dots and spaces") << "name. ."
                                                  << "name___";
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc") << "a_b_c";
        QTest::newRow("Windows wildcards") << "a*b?c<d>e|f\"g"
                                           << "a_b_c_d_e_f_g";
        // A device name gets a leading underscore; console.txt only looks like one and stays as it
        // is.
        QTest::newRow("a device name") << "con.txt"
                                       << "_con.txt";
        QTest::newRow("a device-like name") << "console.txt"
                                            << "console.txt";
    }

    void safeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(vandrel::safeFileName(name), expected);
        // Applying the function to its own result changes nothing, so a cleaned name is stable.
        QCOMPARE(vandrel::safeFileName(expected), expected);
    }

    void theDecryptedCopysNameComesFromHashAndBaseName()
    {
        const auto file = [](QString hash, QString path) {
            return UploadedFile({.hash = std::move(hash), .fullpath = std::move(path)});
        };
        // As the rows show, the name is the cleaned hash, a dash, then the cleaned base name. So
        // "../x" becomes ".._x" and a base name of ".." becomes "__".
        QCOMPARE(decryptedCopyName(file(QStringLiteral("HASH"), QStringLiteral("/docs/a.pdf"))),
                 QStringLiteral("HASH-a.pdf"));
        QCOMPARE(decryptedCopyName(file(QStringLiteral("../x"), QStringLiteral("/docs/.."))),
                 QStringLiteral(".._x-__"));
        QCOMPARE(decryptedCopyName(file(QStringLiteral("H"), QStringLiteral("C:\\u\\b.txt"))),
                 QStringLiteral("H-b.txt"));
    }

    // ----- downloads --------------------------------------------------------------------

    void downloadsAndDecryptsIntoThePrivateFolderOnly()
    {
        const QByteArray content = randomBytes(50'000);
        const UploadedFile file = seedUpload(QStringLiteral("/docs/a.pdf"), content, user.dek());
        // The copy name that climbs out is flattened, not followed.
        const QString written = awaitTask(files().downloadAndDecryptFile(file, QStringLiteral("../../escape.pdf")));
        QCOMPARE(written, copiesDir() + QStringLiteral("/.._.._escape.pdf"));
        QCOMPARE(contentsOf(written), content);
        // The copy is the only entry in copiesDir. Nothing appears in tempDir, in tmpRoot or in
        // tmpRoot's parent.
        QCOMPARE(QDir(copiesDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral(".._.._escape.pdf")});
        QVERIFY(!QFileInfo::exists(tempDir()));
        QVERIFY(!QFileInfo::exists(tmpRoot->filePath(QStringLiteral("escape.pdf"))));
        QVERIFY(!QFileInfo::exists(QFileInfo(tmpRoot->path()).dir().filePath(QStringLiteral("escape.pdf"))));
    }

#ifdef Q_OS_UNIX
    // With a umask that lets everyone read, the folder is made 0700 and the copy 0600; a name
    // planted in the shared temporary directory, where copies used to go, is neither written
    // through nor taken for the copy.
    void theCopiesFolderAndTheCopyAreTheOwnersAlone()
    {
        using test::fileMode;
        const test::PermissiveUmask permissive;
        const UploadedFile file = seedUpload(QStringLiteral("/docs/secret.txt"), "secret", user.dek());
        const QString elsewhere = writtenElsewhere();
        QVERIFY(QDir().mkpath(tempDir()));
        // Links named like the copy and its ".part" file point from tempDir to elsewhere.
        for (const QString& planted : {decryptedCopyName(file), decryptedCopyName(file) + QStringLiteral(".part")})
            QVERIFY(QFile::link(elsewhere, tempDir() + u'/' + planted));

        // The download goes to copiesDir regardless, and elsewhere still reads "planted".
        const QString copy = awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
        QCOMPARE(copy, copiesDir() + u'/' + decryptedCopyName(file));
        QCOMPARE(contentsOf(copy), QByteArray("secret"));
        QCOMPARE(fileMode(copiesDir()), mode_t(0700));
        QCOMPARE(fileMode(copy), mode_t(0600));
        QCOMPARE(contentsOf(elsewhere), QByteArray("planted"));
    }

    // Whatever lies at a name the download writes, the copy or its partial file: what a link
    // there points to is left untouched, and the download either refuses, saying which name is
    // in the way, or writes a private file of its own in the private folder.
    void whatIsPlantedAtACopysNamesIsNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("suffix"); // of the name, after the copy's
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("written");
        // Each case is tried at the copy's name and at its ".part" name. Only a private file of
        // the user's, mode 0600, may be replaced.
        for (const char* suffix : {"", ".part"}) {
            const QString name = *suffix ? QStringLiteral("the partial file") : QStringLiteral("the copy");
            const auto row = [&](const char* what, bool written) {
                QTest::addRow("%s: %s", qPrintable(name), what) << QString::fromLatin1(suffix) << what << written;
            };
            row("a link to a file elsewhere", false);
            row("a dangling link", false);
            row("a file of the user's with mode 0644", false);
            row("a folder", false);
            // Changing a file's owner needs root, so the other user's file is planted only when
            // running as root.
            if (::geteuid() == 0) row("a file of another user's", false);
            row("a private file of the user's", true);
        }
    }
    void whatIsPlantedAtACopysNamesIsNeverWrittenThrough()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, planted);
        QFETCH(bool, written);
        using test::fileMode;
        const UploadedFile file = seedUpload(QStringLiteral("/docs/secret.txt"), "the secret", user.dek());
        const QString copy = copiesDir() + u'/' + decryptedCopyName(file);
        const QString name = copy + suffix;
        const QString elsewhere = writtenElsewhere();
        const QDateTime elsewhereModified = QFileInfo(elsewhere).lastModified();
        // The folder is made 0700 first, so the folder check passes and only the planted name is
        // under test.
        QVERIFY(QDir().mkpath(copiesDir()));
        QVERIFY(QFile::setPermissions(copiesDir(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // A dangling link points at a name in tmpRoot that is never created.
        if (planted.contains(QLatin1String("link")))
            QVERIFY(QFile::link(planted.contains(QLatin1String("dangling")) ? tmpRoot->filePath(QStringLiteral("none"))
                                                                            : elsewhere,
                                name));
        if (planted == QLatin1String("a folder")) QVERIFY(QDir().mkdir(name));
        if (planted.startsWith(QLatin1String("a file")) || planted.startsWith(QLatin1String("a private"))) {
            writeContents(name, "was here");
            // 0644 lets others read, so that file is refused; 0600 counts as private.
            QVERIFY(::chmod(QFile::encodeName(name).constData(), planted.contains(u"0644") ? 0644 : 0600) == 0);
            if (planted.contains(QLatin1String("another user")))
                QVERIFY(::chown(QFile::encodeName(name).constData(), 65534, 65534) == 0);
        }
        // A snapshot of what was planted, compared after a refusal.
        const QFileInfo before(name);

        if (written) {
            QCOMPARE(awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file))), copy);
            QCOMPARE(contentsOf(copy), QByteArray("the secret"));
            QCOMPARE(fileMode(copy), mode_t(0600));
            // After success, the ".part" file is gone.
            QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".part")));
        } else {
            const QString message =
                failureOf<FileSystemError>(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
            QCOMPARE(message,
                     QStringLiteral("Cannot write %1: a link, a folder or a file that is not a private file of yours "
                                    "is in its place")
                         .arg(name));
            // The name keeps what was planted, and nothing else was written.
            QFileInfo after(name);
            QCOMPARE(after.isSymLink(), before.isSymLink());
            QCOMPARE(after.isDir(), before.isDir());
            QCOMPARE(after.symLinkTarget(), before.symLinkTarget());
            if (before.isFile() && !before.isSymLink()) QCOMPARE(contentsOf(name), QByteArray("was here"));
            // The folder holds only the planted name: a refusal leaves no copy or partial file
            // beside it.
            QCOMPARE(QDir(copiesDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     QStringList{QFileInfo(name).fileName()});
        }
        // In every row, elsewhere keeps its content, its modification time and its mode 0600.
        QCOMPARE(contentsOf(elsewhere), QByteArray("planted"));
        QCOMPARE(QFileInfo(elsewhere).lastModified(), elsewhereModified);
        QCOMPARE(fileMode(elsewhere), mode_t(0600));
    }

    // The folder is the user's own or nothing is written: a link in its place (to a private
    // folder elsewhere or to nothing), a file, a folder others may open, or one of another user.
    void aCopiesFolderThatIsNotPrivateIsRefused_data()
    {
        // Mode 0701 lets others enter the folder though not list it, and is still refused.
        QTest::addColumn<QString>("planted");
        QTest::newRow("a link to a private folder elsewhere") << "link";
        QTest::newRow("a dangling link") << "dangling";
        QTest::newRow("a file") << "file";
        QTest::newRow("a folder with mode 0755") << "0755";
        QTest::newRow("a folder with mode 0701") << "0701";
        if (::geteuid() == 0) QTest::newRow("a folder of another user's") << "foreign";
    }
    void aCopiesFolderThatIsNotPrivateIsRefused()
    {
        QFETCH(QString, planted);
        const UploadedFile file = seedUpload(QStringLiteral("/docs/secret.txt"), "the secret", user.dek());
        // A private 0700 folder outside copiesDir, the link row's target, which must stay empty.
        const QString target = tmpRoot->filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkdir(target));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0700) == 0);
        const QByteArray folder = QFile::encodeName(copiesDir());
        if (planted == u"link") QVERIFY(QFile::link(target, copiesDir()));
        if (planted == u"dangling") QVERIFY(QFile::link(tmpRoot->filePath(QStringLiteral("none")), copiesDir()));
        if (planted == u"file") writeContents(copiesDir(), "a file");
        if (planted.startsWith(u'0') || planted == u"foreign") {
            QVERIFY(QDir().mkdir(copiesDir()));
            // toUInt in base 8 turns the row's text into the mode, so "0755" gives 493. The
            // foreign row gets 0700 and then a different owner.
            QVERIFY(::chmod(folder.constData(), planted == u"foreign" ? 0700 : planted.toUInt(nullptr, 8)) == 0);
        }
        if (planted == u"foreign") QVERIFY(::chown(folder.constData(), 65534, 65534) == 0);
        const QFileInfo before(copiesDir());
        const mode_t modeBefore = test::fileMode(copiesDir());

        const QString message =
            failureOf<FileSystemError>(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
        // The message names the folder and the rule it broke.
        QCOMPARE(message, copiesDir() + QStringLiteral(" cannot hold downloaded files: it must be a folder of your own "
                                                       "that only you can open"));
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QFileInfo(copiesDir()).isSymLink(), before.isSymLink());
        // Refused, not narrowed: the folder keeps its mode and holds nothing.
        QCOMPARE(test::fileMode(copiesDir()), modeBefore);
        // Only a real folder can be listed; a link or a file is checked above by its kind.
        if (before.isDir() && !before.isSymLink())
            QCOMPARE(QDir(copiesDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
    }
#endif

    void aSharedVaultFileOpensWithTheVaultsPhrase()
    {
        const QString phrase =
            QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
        const QString vaultKey = createVault(phrase);
        // The file is encrypted under the vault's phrase and keyed to its key. The download finds
        // that phrase through the vault list createVault set.
        const UploadedFile file = seedUpload(QStringLiteral("/team/b.txt"), "team bytes", phrase, vaultKey);
        const QString written = awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
        QCOMPARE(contentsOf(written), QByteArray("team bytes"));
    }

    void noPhraseForTheFilesKey_data()
    {
        QTest::addColumn<std::optional<QString>>("key");
        // No key at all, or a vault key the account does not hold, both fail with the shared-key
        // message before any request to /ipfs.
        QTest::newRow("no key") << std::optional<QString>();
        QTest::newRow("a vault the account does not hold") << std::optional<QString>(QStringLiteral("UnknownVaultKey"));
    }

    void noPhraseForTheFilesKey()
    {
        QFETCH(std::optional<QString>, key);
        // The cid was never stored, and no request reaches /ipfs to find that out.
        const UploadedFile file = UploadedFile({.reqId = QStringLiteral("r"),
                                                .hash = QStringLiteral("H"),
                                                .cid = QStringLiteral("bafkreix"),
                                                .fullpath = QStringLiteral("/a.txt"),
                                                .encryptionCorrespondingPubkey = key});
        const qsizetype downloads = requestsTo(QStringLiteral("/ipfs"));
        try {
            awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
            QFAIL("downloaded without a phrase");
        } catch (const APIException& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot decrypt the file, shared key not found"));
        }
        QCOMPARE(requestsTo(QStringLiteral("/ipfs")), downloads);
        // Nothing was written under H-a.txt, the name the copy would take.
        QVERIFY(!QFileInfo::exists(copiesDir() + QStringLiteral("/H-a.txt")));
    }

    // ----- what the gateway serves -----------------------------------------------------

    // The gateway's answer for the file is `bytes`, whatever it stores.
    void serve(const UploadedFile& file, const QByteArray& bytes)
    {
        // Answers only the next request to /ipfs/<cid>; any later download gets the stored bytes.
        backend.answerNext(QStringLiteral("/ipfs/") + file.cid(), {200, {}, "application/octet-stream", bytes});
    }
    QStringList copiesLeft() const
    {
        // Lists every entry, hidden and system ones included, so a leftover ".part" file counts.
        return QDir(copiesDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    void expectRefused(const UploadedFile& file)
    {
        // The download must fail with kNotWhatWasUploadedMessage and leave copiesDir empty.
        QCOMPARE(failureOf<APIException>(files().downloadAndDecryptFile(file, decryptedCopyName(file))),
                 kNotWhatWasUploadedMessage);
        QCOMPARE(copiesLeft(), QStringList());
    }

    // Bytes that are not what was uploaded are refused in every form, in a personal vault and in
    // a shared one, and leave no copy (nor partial file) behind.
    void aDownloadThatIsNotWhatWasUploadedIsRefused_data()
    {
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<bool>("shared");
        // Nine tamperings in each of the two vaults give 18 rows.
        for (bool shared : {false, true}) {
            const char* vault = shared ? "shared vault" : "own vault";
            for (const char* tampering : {"another file of the vault", "truncated by a byte", "truncated by a block",
                                          "cut to its IV", "extended by a byte", "extended by a block", "empty",
                                          "a byte of the IV changed", "the IV changed so that the older form unpads"})
                QTest::addRow("%s, %s", vault, tampering) << QString::fromLatin1(tampering) << shared;
        }
    }
    void aDownloadThatIsNotWhatWasUploadedIsRefused()
    {
        QFETCH(QString, tampering);
        QFETCH(bool, shared);
        QString phrase = user.dek();
        QString key;
        // In the shared rows, the file is encrypted under a fresh vault phrase and keyed to the
        // vault.
        if (shared) {
            phrase = Bip39Service().generateMnemonic();
            key = createVault(phrase);
        }
        const UploadedFile file = seedUpload(QStringLiteral("/docs/mine.txt"), randomBytes(1000), phrase, key);
        const UploadedFile other = seedUpload(QStringLiteral("/docs/other.txt"), randomBytes(1000), phrase, key);
        // The bytes pinned for the file; the row's tampering changes a copy of them.
        QByteArray bytes = *backend.state().pinnedBytes(file.cid());
        if (tampering == u"another file of the vault") bytes = *backend.state().pinnedBytes(other.cid());
        if (tampering == u"truncated by a byte") bytes.chop(1);
        if (tampering == u"truncated by a block") bytes.chop(16);
        // The rows treat the last 16 bytes as the IV: right(16) keeps only them, and size - 5
        // falls among them.
        if (tampering == u"cut to its IV") bytes = bytes.right(16);
        if (tampering == u"extended by a byte") bytes.append('\0');
        if (tampering == u"extended by a block") bytes.append(random16Bytes());
        if (tampering == u"empty") bytes.clear();
        // XOR with 0x40 flips a single bit of that byte.
        if (tampering == u"a byte of the IV changed") bytes[bytes.size() - 5] = char(bytes[bytes.size() - 5] ^ 0x40);
        if (tampering == u"the IV changed so that the older form unpads") {
            // Read whole under the older form's IV, the last byte becomes 1: a valid padding, so
            // the older form's decryption gives garbage where it could have failed.
            const QByteArray older =
                detail::aes256Ctr(bytesSha256(textToBytes(phrase)), bytesMd5(textToBytes(file.hash())), bytes);
            // Counter mode XORs output byte by byte, so XORing the last ciphertext byte with that
            // byte's older-form output and with 0x01 makes it decrypt to 0x01. For example, an
            // output of 0x5A means XORing the ciphertext with 0x5B.
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ older[older.size() - 1] ^ 0x01);
            // If the last byte already decrypted to 0x01, the XOR changed nothing. The
            // second-to-last byte is then flipped instead, which leaves the last byte at 0x01.
            if (bytes == *backend.state().pinnedBytes(file.cid()))
                bytes[bytes.size() - 2] = char(bytes[bytes.size() - 2] ^ 0x01);
            // The older form would now remove the padding cleanly.
            QCOMPARE(
                detail::aes256Ctr(bytesSha256(textToBytes(phrase)), bytesMd5(textToBytes(file.hash())), bytes).back(),
                '\x01');
        }
        // serve covers only this one download, so the next one gets the stored bytes and must open
        // them.
        serve(file, bytes);
        expectRefused(file);
        // The same file, served as stored, opens.
        QCOMPARE(contentsOf(awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)))).size(), 1000);
    }

    // Any one byte changed, anywhere in the file: every position of a small file and of the
    // first, the last and some middle blocks of one of several blocks.
    void aDownloadWithAnyByteChangedIsRefused()
    {
        const UploadedFile small = seedUpload(QStringLiteral("/docs/small.txt"), "a few words", user.dek());
        const UploadedFile large = seedUpload(QStringLiteral("/docs/large.bin"), randomBytes(5000), user.dek());
        for (const UploadedFile& file : {small, large}) {
            const QByteArray stored = *backend.state().pinnedBytes(file.cid());
            QList<qsizetype> positions;
            // A file under 200 bytes has every position tried; a larger one has its first and last
            // 64 bytes and every 97th position.
            for (qsizetype i = 0; i < stored.size(); ++i)
                if (stored.size() < 200 || i < 64 || i >= stored.size() - 64 || i % 97 == 0) positions << i;
            for (qsizetype position : positions) {
                QByteArray bytes = stored;
                // The bit flipped depends on the position: position 10 is XORed with 1 << 2, which
                // is 4.
                bytes[position] = char(bytes[position] ^ (1 << (position % 8)));
                // One served answer per try, used up by that download.
                serve(file, bytes);
                try {
                    awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
                    QFAIL(qPrintable(
                        QStringLiteral("byte %1 of %2 changed was accepted").arg(position).arg(stored.size())));
                } catch (const APIException& e) {
                    QCOMPARE(e.message(), kNotWhatWasUploadedMessage);
                }
            }
        }
        // After every refusal, no copy or partial file remains.
        QCOMPARE(copiesLeft(), QStringList());
    }

    // Of many files with one byte changed, some unpad under the older form's decryption and
    // give garbage rather than failing; none is accepted.
    void noneOfManyFilesWithAByteChangedIsAccepted()
    {
        QRandomGenerator& random = *QRandomGenerator::global();
        int olderFormUnpadded = 0;
        // 20,000 files of 1 to 300 random bytes, each with one random byte XORed by a value from 1
        // to 255, so the byte always changes.
        for (int i = 0; i < 20'000; ++i) {
            const QByteArray content = randomBytes(1 + random.bounded(300));
            const QByteArray salt = random16Bytes();
            // The record carries only the hash and the salt.
            const UploadedFile file({.hash = doubleHashBase58(content, salt), .salt = toBase58(salt)});
            QByteArray bytes = encryptFile({content, user.dek(), QStringLiteral("iv")});
            const qsizetype position = random.bounded(int(bytes.size()));
            bytes[position] = char(bytes[position] ^ (1 + random.bounded(255)));
            // decryptFile with the hash takes the older form. When it does not throw, the changed
            // bytes were unpadded into garbage, and the count shows that path was reached.
            try {
                decryptFile({bytes, user.dek(), file.hash()});
                ++olderFormUnpadded;
            } catch (const ArgumentError&) {}
            try {
                // decryptDownload must refuse every case, including those the older form unpadded.
                decryptDownload(bytes, user.dek(), file);
                QFAIL(qPrintable(QStringLiteral("a file of %1 bytes with byte %2 changed was accepted")
                                     .arg(bytes.size())
                                     .arg(position)));
            } catch (const APIException& e) {
                QCOMPARE(e.message(), kNotWhatWasUploadedMessage);
            }
        }
        // About one in 256 unpads; none at all would mean the older form was never reached.
        QVERIFY2(olderFormUnpadded > 0, "no changed file reached the older form's decryption");
    }

    // The older form carries no digest, and counter mode lets a changed byte of the ciphertext
    // change only that byte of the content: only the record's hash tells. A file in the older
    // form whose hash matches still opens.
    void aFileInTheOlderFormOpensOnlyWhenItsHashMatches_data()
    {
        QTest::addColumn<int>("changed"); // the position of the byte changed; -1 for none
        QTest::newRow("as uploaded") << -1;
        QTest::newRow("its first byte changed") << 0;
        QTest::newRow("a byte in the middle changed") << 700;
        // 1499 is the last content byte of 1,500; the 4 padding bytes follow it.
        QTest::newRow("the last byte of the content changed") << 1499;
    }
    void aFileInTheOlderFormOpensOnlyWhenItsHashMatches()
    {
        QFETCH(int, changed);
        const QByteArray content = randomBytes(1500);
        const QByteArray salt = random16Bytes();
        const QString hash = doubleHashBase58(content, salt);
        QByteArray bytes = olderForm(content, user.dek(), hash);
        if (changed >= 0) bytes[changed] = char(bytes[changed] ^ 0x20);
        const QString reqId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString encryptedPath = encryptString(user.dek(), QStringLiteral("/docs/old.bin"));
        // Stored with no request time, as older-form bytes under the true hash and salt.
        const QString cid = backend.state().addUpload(
            user.username(), {reqId, hash, toBase58(salt), encryptedPath, bytes, QString(), std::nullopt});
        const UploadedFile file({.reqId = reqId,
                                 .hash = hash,
                                 .salt = toBase58(salt),
                                 .cid = cid,
                                 .fileSizeBytes = bytes.size(),
                                 .fullpath = QStringLiteral("/docs/old.bin"),
                                 .encryptedFilepath = encryptedPath,
                                 .encryptionCorrespondingPubkey = user.publicKey()});
        if (changed < 0) {
            // Unchanged, the older form opens to the content.
            QCOMPARE(contentsOf(awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)))), content);
        } else {
            // Without the hash this decrypts, padding and all, to the content with one byte changed.
            QByteArray garbled = content;
            garbled[changed] = char(garbled[changed] ^ 0x20);
            QCOMPARE(decryptFile({bytes, user.dek(), hash}), garbled);
            // The download still refuses it, because the double hash of the garbled content
            // differs from the record's.
            expectRefused(file);
        }
    }

    // Records from before hashes and salts were kept cannot be checked: they open as they
    // decrypt, and bytes that do not decrypt fail as they always did.
    void recordsWithoutHashOrSaltOpenAsBefore_data()
    {
        QTest::addColumn<bool>("hash");
        QTest::addColumn<bool>("salt");
        QTest::newRow("no salt") << true << false;
        QTest::newRow("no hash") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void recordsWithoutHashOrSaltOpenAsBefore()
    {
        QFETCH(bool, hash);
        QFETCH(bool, salt);
        const QByteArray content = randomBytes(3000);
        const UploadedFile stored = seedUpload(QStringLiteral("/docs/early.txt"), content, user.dek());
        // A copy of the stored record with the hash, the salt or both left empty.
        const UploadedFile file({.reqId = stored.reqId(),
                                 .hash = hash ? stored.hash() : QString(),
                                 .salt = salt ? stored.salt() : QString(),
                                 .cid = stored.cid(),
                                 .fileSizeBytes = stored.fileSizeBytes(),
                                 .fullpath = stored.fullpath(),
                                 .encryptedFilepath = stored.encryptedFilepath(),
                                 .encryptionCorrespondingPubkey = stored.encryptionCorrespondingPubkey()});
        // With either one missing there is nothing to check, so the stored bytes open.
        QCOMPARE(contentsOf(awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)))), content);
        // 17 bytes are not a multiple of the 16-byte block. Decryption fails with ArgumentError
        // and its own message, not kNotWhatWasUploadedMessage.
        serve(file, QByteArray(17, 'x'));
        const QString message = failureOf<ArgumentError>(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
        QCOMPARE(message, QStringLiteral("Input data length must be a multiple of cipher's block size"));
    }

    // ----- renaming ---------------------------------------------------------------------

    void renamingKeepsTheExtensionAndTellsTheBackend()
    {
        const QString local = homeFile(QStringLiteral("old.pdf"), "pdf bytes");
        const UploadedFile file = seedUpload(local, "pdf bytes", user.dek());
        setList({file});
        // "summary" gets the old ".pdf" back, and the local file moves to the new name.
        const QString renamed = awaitTask(fileList().renameUpload(file, QStringLiteral("summary")));
        QCOMPARE(renamed, home->filePath(QStringLiteral("summary.pdf")));
        const UploadedFile listed = std::get<UploadedFile>(list().entries().first().second.variant());
        QCOMPARE(listed.fullpath(), renamed);
        QCOMPARE(decryptString(listed.encryptedFilepath(), user.dek()), std::optional<QString>(renamed));
        // The backend's stored path equals the list's new encrypted path.
        QCOMPARE(transaction(file.reqId())->encryptedFilepath, listed.encryptedFilepath());
        QVERIFY(!QFileInfo::exists(local));
        QCOMPARE(contentsOf(renamed), QByteArray("pdf bytes"));
    }

    void renamingASharedVaultFileEncryptsUnderTheVaultsPhrase()
    {
        const QString phrase =
            QStringLiteral("scissors invite lock maple supreme raw rapid void congress muscle digital elegant");
        const QString vaultKey = createVault(phrase);
        const UploadedFile file = seedUpload(QStringLiteral("/team/notes.txt"), "notes", phrase, vaultKey);
        setList({file});
        const QString renamed = awaitTask(fileList().renameUpload(file, QStringLiteral("minutes")));
        // The backend's new path decrypts with the vault's phrase.
        QCOMPARE(decryptString(transaction(file.reqId())->encryptedFilepath, phrase), std::optional<QString>(renamed));
    }

    void renamingAFileOfAVaultNotHeldSendsNothing()
    {
        // Encrypted with the dek but keyed to a vault the account does not hold, so no phrase is
        // found.
        const UploadedFile file =
            seedUpload(QStringLiteral("/team/plan.txt"), "plan", user.dek(), QStringLiteral("UnknownVaultKey"));
        setList({file});
        const qsizetype renames = requestsTo(QStringLiteral("/transaction/edit_nickname"));
        try {
            awaitTask(fileList().renameUpload(file, QStringLiteral("other")));
            QFAIL("renamed under a phrase the vault's members do not hold");
        } catch (const APIException& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot decrypt the file, shared key not found"));
        }
        // The record and the backend are both left untouched.
        QCOMPARE(*list().find(file.reqId()), IpfsFile(file));
        QCOMPARE(requestsTo(QStringLiteral("/transaction/edit_nickname")), renames);
    }

    void aRefusedRenameGivesTheOldNameBack()
    {
        const QString local = homeFile(QStringLiteral("keep.txt"), "x");
        const UploadedFile file = seedUpload(local, "x", user.dek());
        const UploadedFile other = seedUpload(QStringLiteral("/o.txt"), "o", user.dek());
        setList({other, file});
        // The backend refuses the next rename with 403.
        backend.answerNext(QStringLiteral("/transaction/edit_nickname"),
                           BackendAnswer::refusal(403, QStringLiteral("Not yours")));
        try {
            awaitTask(fileList().renameUpload(file, QStringLiteral("gone")));
            QFAIL("a refused rename passed for done");
        } catch (const APIException& e) {
            QCOMPARE(e.message(), QStringLiteral("Not yours"));
        }
        // The list keeps its order and the old record, and the local file keeps its name.
        QCOMPARE(listedReqIds(), (QStringList{other.reqId(), file.reqId()}));
        QCOMPARE(*list().find(file.reqId()), IpfsFile(file));
        QVERIFY(QFileInfo::exists(local));
    }

    void aNameThatHoldsAPathIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        // A separator, a backslash, ".." or an empty name is refused before any request is sent,
        // and no file moves.
        QTest::newRow("a separator") << "../elsewhere";
        QTest::newRow("a backslash") << "a\\b";
        QTest::newRow("parent") << "..";
        QTest::newRow("empty") << "";
    }

    void aNameThatHoldsAPathIsRefused()
    {
        QFETCH(QString, name);
        const QString local = homeFile(QStringLiteral("stay.txt"), "x");
        const UploadedFile file = seedUpload(local, "x", user.dek());
        setList({file});
        const qsizetype renames = requestsTo(QStringLiteral("/transaction/edit_nickname"));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, awaitTask(fileList().renameUpload(file, name)));
        QCOMPARE(*list().find(file.reqId()), IpfsFile(file));
        QCOMPARE(requestsTo(QStringLiteral("/transaction/edit_nickname")), renames);
        QVERIFY(QFileInfo::exists(local));
    }

    // ----- removing ---------------------------------------------------------------------

    void unpinningRemovesTheRecordAndTheDecryptedCopy()
    {
        const UploadedFile file = seedUpload(QStringLiteral("/docs/a.pdf"), "a", user.dek());
        const UploadedFile before = seedUpload(QStringLiteral("/b"), "b", user.dek());
        setList({before, file});
        const QString copy = awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
        // Unpinning removes the record from the list and from the backend, deletes the decrypted
        // copy, and leaves the other record.
        awaitTask(fileList().unpin(file, decryptedCopyName(file)));
        QCOMPARE(listedReqIds(), QStringList{before.reqId()});
        QVERIFY(!transaction(file.reqId()));
        QVERIFY(!QFileInfo::exists(copy));
    }

    void unpinningAfterARenameRemovesTheCopyMadeBeforeIt()
    {
        const UploadedFile file = seedUpload(homeFile(QStringLiteral("draft.txt"), "d"), "d", user.dek());
        const UploadedFile neighbour = seedUpload(QStringLiteral("/docs/n.txt"), "n", user.dek());
        setList({file, neighbour});
        const QString copy = awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
        const QString neighbourCopy =
            awaitTask(files().downloadAndDecryptFile(neighbour, decryptedCopyName(neighbour)));
        const QString encryptedCopy = copiesDir() + u'/' + file.hash(); // named by the hash alone
        writeContents(encryptedCopy, "e");
        awaitTask(fileList().renameUpload(file, QStringLiteral("final")));
        const UploadedFile renamed = std::get<UploadedFile>(list().find(file.reqId())->variant());
        // Renaming changes the copy's name, so the old copy has to be found by its hash. It is
        // removed, while the neighbour's copy and the file named by the hash alone stay.
        QVERIFY(decryptedCopyName(renamed) != decryptedCopyName(file));
        awaitTask(fileList().unpin(renamed, decryptedCopyName(renamed)));
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(QFileInfo::exists(neighbourCopy));
        QVERIFY(QFileInfo::exists(encryptedCopy));
    }

    // A hash that is no double hash could name other programs' files: only the copy named goes.
    void aShortHashRemovesOnlyTheNamedCopy()
    {
        const UploadedFile file =
            seedUpload(QStringLiteral("/docs/a.txt"), "a", user.dek(), QString(), QStringLiteral("ab"));
        setList({file});
        const QString copy = awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
        // ab-notes.txt starts with the hash and a dash, as a copy of another file with hash "ab"
        // would, yet it must survive.
        const QString stranger = copiesDir() + QStringLiteral("/ab-notes.txt");
        writeContents(stranger, "someone else's");
        awaitTask(fileList().unpin(file, decryptedCopyName(file)));
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(QFileInfo::exists(stranger));
    }

    void aRefusedUnpinPutsTheRecordBackInItsPlace()
    {
        const UploadedFile first = seedUpload(QStringLiteral("/1"), "1", user.dek());
        const UploadedFile file = seedUpload(QStringLiteral("/docs/a.pdf"), "a", user.dek());
        const UploadedFile last = seedUpload(QStringLiteral("/3"), "3", user.dek());
        setList({first, file, last});
        const QString copy = awaitTask(files().downloadAndDecryptFile(file, decryptedCopyName(file)));
        backend.answerNext(QStringLiteral("/transaction/unpin"),
                           BackendAnswer::refusal(403, QStringLiteral("Not yours")));
        int changes = 0;
        QObject::connect(&read(ipfsFileProvider), &ChangeNotifier::changed, [&] { ++changes; });
        QVERIFY_THROWS_EXCEPTION(APIException, awaitTask(fileList().unpin(file, decryptedCopyName(file))));
        QCOMPARE(changes, 2); // gone at once, back after the refusal
        // The record returns to its middle place, the backend still holds the transaction, and the
        // copy is kept.
        QCOMPARE(listedReqIds(), (QStringList{first.reqId(), file.reqId(), last.reqId()}));
        QVERIFY(transaction(file.reqId()));
        QVERIFY(QFileInfo::exists(copy));
    }
};

QTEST_GUILESS_MAIN(TestFileService)
#include "test_file_service.moc"
