// A user's road through the vault, end to end over loopback with no widgets: each client is a
// state container of its own (its own store, temporary directory and copies folder, as on its
// own device),
// driven through the holders and services the screens call, against the local backend with
// its real HTTP, WebSocket and gateway. Time is the fake clock the backend judges stamps by.
#include "models/multi_page_forms.h"
#include "platform/file_picker.h"
#include "platform/fire_and_forget.h"
#include "services/bip39_service.h"
#include "services/file_service.h"
#include "services/hive_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "services/networking/connectivity_service.h"
#include "services/networking/web_socket_service.h"
#include "state/downloaded_file_notifier.h"
#include "state/ipfs_file_notifier.h"
#include "state/multi_page_form_provider.h"
#include "state/shared_vault_notifier.h"
#include "state/user_auth_notifier.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "utils/crypto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

// Ends the test function when a helper it called has failed.
#define STOP_IF_FAILED()                                                                                               \
    do {                                                                                                               \
        if (QTest::currentTestFailed()) return;                                                                        \
    } while (false)

namespace {

const QString kPassword = QStringLiteral("Road#2026");

struct Account {
    QString username;
    QString phrase;
    QString publicKey;
};

// Every byte value, several times over, so that a wrong key or a lost block shows.
QByteArray knownBytes(int seed)
{
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i) bytes.append(char((i * 7 + seed) & 0xff));
    return bytes;
}

QStringList reqIdsOf(const IpfsFileMap& files)
{
    QStringList ids;
    for (const auto& entry : files.entries()) ids << entry.first;
    return ids;
}

QString kindOf(const IpfsFile& file)
{
    static const char* const kKinds[] = {"uploaded", "processing", "uploading", "failed"};
    return QLatin1String(kKinds[file.variant().index()]);
}

// Every value each record of a list has taken, as the list's watchers saw them, and the
// request ids that appeared after watching began.
class RecordTrail : public QObject {
public:
    explicit RecordTrail(Reader read) : read_(read)
    {
        look(false);
        watch(this, read, ipfsFileProvider, [this] { look(true); });
    }
    QStringList kindsOf(const QString& reqId) const
    {
        QStringList kinds;
        for (const IpfsFile& file : records_.value(reqId)) kinds << kindOf(file);
        return kinds;
    }
    QList<IpfsFile> recordsOf(const QString& reqId) const { return records_.value(reqId); }
    const QStringList& appeared() const { return appeared_; }

private:
    void look(bool noteNew)
    {
        const IpfsFileMap* files = read_(ipfsFileProvider).state().valueOrNull();
        if (!files) return;
        for (const auto& [reqId, file] : files->entries()) {
            QList<IpfsFile>& records = records_[reqId];
            if (records.isEmpty() && noteNew) appeared_ << reqId;
            if (records.isEmpty() || !(records.last() == file)) records << file;
        }
    }

    Reader read_;
    QHash<QString, QList<IpfsFile>> records_;
    QStringList appeared_;
};

// One installation of the client: its own store, temporary directory and private copies folder.
struct Device {
    QTemporaryDir store;
    QTemporaryDir temporary;
    QTemporaryDir copies;
    std::unique_ptr<ProviderContainer> container;

    Reader read() { return container->reader(); }
    UserAuthNotifier& auth() { return container->read(userAuthProvider); }
    IpfsFileNotifier& files() { return container->read(ipfsFileProvider); }
    SharedVaultNotifier& vaults() { return container->read(sharedVaultProvider); }
    FileService& fileService() { return container->read(fileServiceProvider); }
    IpfsFileNotifier& fileList() { return container->read(ipfsFileProvider); }
    ScriptedFilePicker& picker()
    {
        return static_cast<ScriptedFilePicker&>(container->read(filePickerPackageProvider));
    }
    QString token() { return auth().asUnlockedUserAuth().token(); }

    std::optional<IpfsFile> record(const QString& reqId)
    {
        const IpfsFileMap* listed = files().state().valueOrNull();
        const IpfsFile* file = listed ? listed->find(reqId) : nullptr;
        return file ? std::optional<IpfsFile>(*file) : std::nullopt;
    }
    std::optional<UploadedFile> uploaded(const QString& reqId)
    {
        const std::optional<IpfsFile> file = record(reqId);
        const UploadedFile* stored = file ? std::get_if<UploadedFile>(&file->variant()) : nullptr;
        return stored ? std::optional<UploadedFile>(*stored) : std::nullopt;
    }
};

} // namespace

class VaultRoadTest : public QObject {
    Q_OBJECT

    ClientSession session_;
    // Kept to the end of the program: work started without waiting may outlive a road.
    std::vector<std::unique_ptr<Device>> devices_;
    std::unique_ptr<QTemporaryDir> home_; // the user's own files
    QHash<QString, int> openSockets_;     // by username
    int accounts_ = 0;

    TestBackend& backend() { return session_.backend; }

    Device& newDevice()
    {
        auto device = std::make_unique<Device>();
        std::vector<Override> overrides = session_.clientOverrides(device->store.path());
        const QString temporary = device->temporary.path();
        overrides.push_back(getTemporaryDirectoryProvider.overrideWith([temporary](Reader) {
            return GetTemporaryDirectory([temporary]() -> QCoro::Task<QString> { co_return temporary; });
        }));
        const QString copies = device->copies.path();
        overrides.push_back(getPrivateCopiesDirectoryProvider.overrideWith([copies](Reader) {
            return GetPrivateCopiesDirectory([copies]() -> QCoro::Task<QString> { co_return copies; });
        }));
        overrides.push_back(
            filePickerPackageProvider.overrideWith([](Reader) { return std::make_unique<ScriptedFilePicker>(); }));
        device->container = std::make_unique<ProviderContainer>(std::move(overrides));
        devices_.push_back(std::move(device));
        return *devices_.back();
    }

    // An account the backend knows; no device holds its phrase yet.
    Account newAccount()
    {
        const QString username = QStringLiteral("walker%1").arg(++accounts_);
        const QString phrase = Bip39Service().generateMnemonic();
        const QString key = getKeyPairFromMnemonic(phrase).address;
        backend().state().createAccount({.username = username,
                                         .email = username + QStringLiteral("@example.org"),
                                         .phone = QStringLiteral("+1555200%1").arg(accounts_, 4, 10, QLatin1Char('0')),
                                         .password = kPassword,
                                         .publicKey = key});
        return {username, phrase, key};
    }

    QList<ReceivedRequest> requestsWithToken(const QString& path, const QString& token)
    {
        QList<ReceivedRequest> found;
        for (const ReceivedRequest& request : backend().requestsTo(path))
            if (request.header("Authorization") == ("Bearer " + token).toUtf8()) found << request;
        return found;
    }

    std::optional<backend::Transaction> transaction(const QString& reqId)
    {
        for (const backend::Transaction& t : backend().state().transactions())
            if (t.reqId == reqId) return t;
        return std::nullopt;
    }

    QString homeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = home_->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // On a device that does not hold the phrase, the user types it after the login page took
    // the username and password: sign with the typed words, log in, become unlocked.
    void logInWithPhrase(Device& device, const Account& account)
    {
        Reader read = device.read();
        read(multiPageFormProvider).set(UnlockNeedingMnemonic({.username = account.username, .password = kPassword}));
        const SignedTimestamp stamp =
            awaitTask(read(mnemonicServiceProvider).generateSignatureForMnemonic(account.phrase, true));
        const Json answer =
            awaitTask(read(apiServiceProvider).login(QStringLiteral("username"), account.username, kPassword, stamp));
        read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
        fireAndForget(read(userAuthProvider).setUnlocked(answer, account.phrase, stamp.publicKey(), kPassword),
                      "Becoming unlocked");
        read(multiPageFormProvider).set(NoForm());
    }

    // What becoming unlocked must have done: the shared vaults fetched, then the first page of
    // uploads, and one WebSocket open for the account on each of its unlocked devices.
    void expectUnlockedAndLoaded(Device& device, const Account& account, const QList<SharedVault>& vaults,
                                 int devicesUnlocked = 1)
    {
        QVERIFY(device.auth().isUnlocked());
        QCOMPARE(device.auth().asUnlockedUserAuth().publicKey(), account.publicKey);
        const QString token = device.token();
        QTRY_COMPARE(requestsWithToken(QStringLiteral("/vault/share/memberships"), token).size(), 1);
        QTRY_COMPARE(requestsWithToken(QStringLiteral("/transaction/all"), token).size(), 1);
        const ReceivedRequest page = requestsWithToken(QStringLiteral("/transaction/all"), token).first();
        QCOMPARE(page.header("Page-Number"), QByteArray("0"));
        QCOMPARE(page.header("PublicKey"), account.publicKey.toUtf8());
        QTRY_VERIFY(device.files().state().hasValue());
        QCOMPARE(device.vaults().state(), AsyncValue<QList<SharedVault>>::data(vaults));
        QTRY_COMPARE(openSockets_.value(account.username), devicesUnlocked);
        QVERIFY(device.container->read(wsProvider).initialized());
    }

    // A new device on which the user logs in to the account with its phrase.
    Device& deviceLoggedInAs(const Account& account, int devicesUnlocked = 1)
    {
        Device& device = newDevice();
        logInWithPhrase(device, account);
        expectUnlockedAndLoaded(device, account, {}, devicesUnlocked);
        return device;
    }

    // Locks, then unlocks with the password as the lock screen does: a new session, whose
    // vaults and first page come fresh from the backend.
    void lockAndUnlock(Device& device, const Account& account)
    {
        const QList<SharedVault> vaults = device.vaults().state().requireValue();
        HiveService& hive = device.container->read(hiveServiceProvider);
        QTRY_VERIFY(awaitTask(hive.readEncryptedMnemonic(account.username)).has_value());
        awaitTask(device.auth().lock());
        QCOMPARE(device.auth().asLockedUserAuth().usernames(), QStringList{account.username});
        QCOMPARE(device.vaults().state(), AsyncValue<QList<SharedVault>>::data({}));
        QTRY_COMPARE(openSockets_.value(account.username), 0);
        QCOMPARE(awaitTask(device.auth().unlock(kPassword, account.username)), LoginOutcome::unlocked);
        expectUnlockedAndLoaded(device, account, vaults);
    }

    // The upload action: online, the chooser's answer, then the publication of the chosen
    // path. Gives the request id of the record it added (empty when it failed).
    QString store(Device& device, const QString& path, std::optional<QString> vaultPhrase = std::nullopt)
    {
        [&] {
            QVERIFY(device.container->read(connectivityServiceProvider).state());
            device.picker().setNextFiles({path});
            QCOMPARE(awaitTask(device.fileService().selectFile(nullptr, device.read())), QStringList{path});
        }();
        if (QTest::currentTestFailed()) return {};
        RecordTrail trail(device.read());
        awaitTask(device.fileList().publishIpfsFile(path, false, nullptr, vaultPhrase));
        if (trail.appeared().size() != 1) {
            QTest::qFail("The publication did not add one record", __FILE__, __LINE__);
            return {};
        }
        return trail.appeared().first();
    }

    void disconnectAll()
    {
        for (auto& device : devices_) awaitTask(device->container->read(wsProvider).disconnect());
        QTRY_VERIFY(std::all_of(openSockets_.begin(), openSockets_.end(), [](int n) { return n == 0; }));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(session_.startBackend());
        connect(&backend(), &TestBackend::webSocketConnected, this,
                [this](const QString& name) { ++openSockets_[name]; });
        connect(&backend(), &TestBackend::webSocketDisconnected, this,
                [this](const QString& name) { --openSockets_[name]; });
    }
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        session_.clearBackend();
    }
    void cleanup() { disconnectAll(); }
    void cleanupTestCase()
    {
        disconnectAll();
        QTest::qWait(100);
    }

    // Unlock, publish, list, download, rename and unpin in the account's own vault.
    void ownVaultRoad()
    {
        const Account account = newAccount();
        Device& device = deviceLoggedInAs(account);
        STOP_IF_FAILED();
        QCOMPARE(device.files().state(), AsyncValue<IpfsFileMap>::data({}));

        // Publish: processing, uploading, and uploaded only once the backend's result has come
        // over the WebSocket.
        const QByteArray bytes = knownBytes(1);
        const QString path = homeFile(QStringLiteral("notes.txt"), bytes);
        session_.clock.advance(3s);
        backend().setNextUploadOutcome(TestBackend::UploadOutcome::Hold);
        RecordTrail trail(device.read());
        const QString reqId = store(device, path);
        STOP_IF_FAILED();
        QCOMPARE(trail.kindsOf(reqId), (QStringList{"processing", "uploading"}));
        const auto upload = requestsWithToken(QStringLiteral("/transaction/upload"), device.token());
        QCOMPARE(upload.size(), 1);
        QCOMPARE(upload[0].header("PublicKey"), account.publicKey.toUtf8());
        QCOMPARE(upload[0].header("ReqId"), reqId.toUtf8());
        const QString doubleHash = QString::fromUtf8(upload[0].header("DoubleHash"));
        QTRY_VERIFY(!QFile::exists(device.temporary.filePath(doubleHash))); // no encrypted copy is left
        QCOMPARE(backend().heldUploadResultCount(), 1);
        QVERIFY(!transaction(reqId));

        backend().releaseUploadResults();
        QTRY_COMPARE(trail.kindsOf(reqId), (QStringList{"processing", "uploading", "uploaded"}));
        const std::optional<backend::Transaction> stored = transaction(reqId);
        QVERIFY(stored);
        const std::optional<UploadedFile> result = device.uploaded(reqId);
        QVERIFY(result);
        QCOMPARE(result->cid(), stored->cid);
        QVERIFY(result->cid().startsWith(QStringLiteral("bafkrei")));
        QCOMPARE(result->fileSizeBytes(), backend().state().pinnedBytes(stored->cid)->size());
        QVERIFY(result->fileSizeBytes() > bytes.size());
        QCOMPARE(result->requestedAt(), session_.clock.now().microsSinceEpoch / 1000);
        QCOMPARE(result->hash(), doubleHash);
        QCOMPARE(result->fullpath(), path);
        QCOMPARE(result->encryptionCorrespondingPubkey(), account.publicKey);
        QCOMPARE(decryptString(stored->encryptedFilepath, account.phrase), path);

        // A new session lists it from the backend's page, its path decrypted on the device.
        lockAndUnlock(device, account);
        STOP_IF_FAILED();
        QCOMPARE(reqIdsOf(device.files().state().requireValue()), QStringList{reqId});
        QCOMPARE(device.uploaded(reqId), result);

        // Download and decrypt: the copy holds the original bytes.
        DownloadedFileNotifier& download = device.container->read(downloadedFileProvider(result->cid()));
        QTRY_COMPARE(download.state(), DownloadedFile::notDownloaded());
        const QString copy = awaitTask(download.downloadAndDecrypt());
        QCOMPARE(copy, device.copies.path() + u'/' + decryptedCopyName(*result));
        QCOMPARE(download.state(), DownloadedFile(DownloadedCopy(copy)));
        QCOMPARE(contentsOf(copy), bytes);

        // Rename: the new name keeps the extension, in the list and on the backend.
        const QString renamedPath = home_->filePath(QStringLiteral("report.txt"));
        QCOMPARE(awaitTask(device.fileList().renameUpload(*result, QStringLiteral("report"))), renamedPath);
        QCOMPARE(device.uploaded(reqId)->fullpath(), renamedPath);
        QCOMPARE(decryptString(transaction(reqId)->encryptedFilepath, account.phrase), renamedPath);
        lockAndUnlock(device, account);
        STOP_IF_FAILED();
        const std::optional<UploadedFile> renamed = device.uploaded(reqId);
        QVERIFY(renamed);
        QCOMPARE(renamed->fullpath(), renamedPath);
        QCOMPARE(renamed->cid(), result->cid());

        // Unpin, as the file details' delete does: gone from the list, the backend and the disk,
        // the copy decrypted under the old name included.
        awaitTask(device.fileList().unpin(*renamed, decryptedCopyName(*renamed)));
        QCOMPARE(device.record(reqId), std::nullopt);
        QVERIFY(!transaction(reqId));
        QCOMPARE(backend().state().pinnedBytes(result->cid()), std::nullopt);
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(QDir(device.copies.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(device.temporary.path()).entryList(QDir::Files), QStringList());
        lockAndUnlock(device, account);
        STOP_IF_FAILED();
        QCOMPARE(device.files().state(), AsyncValue<IpfsFileMap>::data({}));
    }

    // One account creates a shared vault, another joins it with the vault's phrase and stores a
    // file in it; the creator lists it and downloads the same bytes.
    void sharedVaultRoad()
    {
        const Account owner = newAccount();
        const Account member = newAccount();
        Device& ownerDevice = deviceLoggedInAs(owner);
        STOP_IF_FAILED();
        Device& memberDevice = deviceLoggedInAs(member);
        STOP_IF_FAILED();

        const QString vaultPhrase = ownerDevice.container->read(bip39ServiceProvider).generateMnemonic();
        const QString vaultKey = getKeyPairFromMnemonic(vaultPhrase).address;
        awaitTask(ownerDevice.vaults().addNewSharedVault(QStringLiteral("Team"), true, false, vaultPhrase));
        QCOMPARE(ownerDevice.vaults().state().requireValue().size(), 1);
        QCOMPARE(ownerDevice.vaults().state().requireValue().first().publicKey(), vaultKey);

        const SharedVault joined = awaitTask(memberDevice.vaults().importSharedMnemonic(vaultPhrase));
        QCOMPARE(joined.publicKey(), vaultKey);
        QCOMPARE(joined.mnemonic(), vaultPhrase);
        QCOMPARE(joined.name(), QStringLiteral("Team"));
        QCOMPARE(joined.ownerUsername(), owner.username);
        QCOMPARE(joined.memberUsernames(), (QStringList{owner.username, member.username}));
        // The membership is the backend's: the next unlock fetches the vault with the rest.
        lockAndUnlock(memberDevice, member);
        STOP_IF_FAILED();

        // The member stores a file in the vault: the vault's key signs, its phrase encrypts.
        const QByteArray bytes = knownBytes(2);
        const QString path = homeFile(QStringLiteral("plan.pdf"), bytes);
        session_.clock.advance(2s);
        RecordTrail memberTrail(memberDevice.read());
        const QString reqId = store(memberDevice, path, joined.mnemonic());
        STOP_IF_FAILED();
        const auto upload = requestsWithToken(QStringLiteral("/transaction/upload"), memberDevice.token());
        QCOMPARE(upload.size(), 1);
        QCOMPARE(upload[0].header("PublicKey"), vaultKey.toUtf8());
        QTRY_COMPARE(memberTrail.kindsOf(reqId), (QStringList{"processing", "uploading", "uploaded"}));
        const std::optional<backend::Transaction> stored = transaction(reqId);
        QVERIFY(stored);
        QVERIFY(stored->shared);
        QCOMPARE(stored->publicKey, vaultKey);
        QCOMPARE(stored->uploader, member.username);
        QCOMPARE(decryptString(stored->encryptedFilepath, vaultPhrase), path);
        QCOMPARE(decryptString(stored->encryptedFilepath, member.phrase), std::nullopt);
        QCOMPARE(memberDevice.uploaded(reqId)->fullpath(), path);
        QCOMPARE(memberDevice.uploaded(reqId)->encryptionCorrespondingPubkey(), vaultKey);

        // The creator hears of it over the WebSocket, and the vault's own listing agrees.
        QTRY_VERIFY(ownerDevice.uploaded(reqId));
        auto vaultFiles = [&] { return ownerDevice.container->read(vaultFilesProvider(vaultKey)).requireValue(); };
        QCOMPARE(reqIdsOf(vaultFiles()), QStringList{reqId});
        awaitTask(ownerDevice.vaults().getSharedVaultFiles(vaultPhrase));
        QCOMPARE(reqIdsOf(vaultFiles()), QStringList{reqId});
        const UploadedFile seen = *ownerDevice.uploaded(reqId);
        QCOMPARE(seen.fullpath(), path);
        QCOMPARE(seen.cid(), stored->cid);
        QCOMPARE(seen.encryptionCorrespondingPubkey(), vaultKey);
        QCOMPARE(ownerDevice.container->read(vaultFilesProvider(owner.publicKey)).requireValue().size(), 0);

        DownloadedFileNotifier& download = ownerDevice.container->read(downloadedFileProvider(seen.cid()));
        QTRY_COMPARE(download.state(), DownloadedFile::notDownloaded());
        QCOMPARE(contentsOf(awaitTask(download.downloadAndDecrypt())), bytes);
    }

    // Results the client did not ask for: a failure turns an upload under way into a failed
    // one, and an upload made on another device of the account is listed.
    void resultsFromTheBackend()
    {
        const Account account = newAccount();
        Device& here = deviceLoggedInAs(account);
        STOP_IF_FAILED();
        Device& elsewhere = deviceLoggedInAs(account, 2);
        STOP_IF_FAILED();

        // The backend cannot pin the upload and says so over the WebSocket.
        const QString failingPath = homeFile(QStringLiteral("doomed.txt"), knownBytes(3));
        backend().setNextUploadOutcome(TestBackend::UploadOutcome::Fail, QStringLiteral("Pinning failed"));
        RecordTrail trail(here.read());
        const QString failingReqId = store(here, failingPath);
        STOP_IF_FAILED();
        QTRY_COMPARE(trail.kindsOf(failingReqId), (QStringList{"processing", "uploading", "failed"}));
        const QList<IpfsFile> records = trail.recordsOf(failingReqId);
        const UploadingFile uploading = std::get<UploadingFile>(records[1].variant());
        QCOMPARE(records[2], IpfsFile(FailedUpload(uploading.fields())));
        QCOMPARE(uploading.fullpath(), failingPath);
        QVERIFY(!transaction(failingReqId));

        // The other device publishes; this one never made that request but lists its result.
        const QString otherPath = homeFile(QStringLiteral("elsewhere.bin"), knownBytes(4));
        session_.clock.advance(1s);
        const QString otherReqId = store(elsewhere, otherPath);
        STOP_IF_FAILED();
        QTRY_COMPARE(trail.appeared(), (QStringList{failingReqId, otherReqId}));
        QCOMPARE(trail.kindsOf(otherReqId), QStringList{"uploaded"});
        const std::optional<UploadedFile> listed = here.uploaded(otherReqId);
        QVERIFY(listed);
        QCOMPARE(listed->fullpath(), otherPath);
        QCOMPARE(listed->cid(), transaction(otherReqId)->cid);
        QCOMPARE(listed->encryptionCorrespondingPubkey(), account.publicKey);
        QTRY_COMPARE(elsewhere.uploaded(otherReqId), listed);
        QCOMPARE(reqIdsOf(here.files().state().requireValue()), (QStringList{otherReqId, failingReqId}));
        // The failure came to the other device first, and it was following no such upload.
        QCOMPARE(reqIdsOf(elsewhere.files().state().requireValue()), QStringList{otherReqId});
    }
};

QTEST_GUILESS_MAIN(VaultRoadTest)
#include "test_vault_road.moc"
