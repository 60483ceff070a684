// The download state of one stored file, downloading from the local backend's gateway.
#include "state/downloaded_file_notifier.h"

#include "services/file_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "support/file_mode.h"
#include "support/test_backend.h"
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/file_hash.h"

#include <QCoroTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

using namespace vandrel;
using namespace vandrel::test;

namespace {} // namespace

// Each test starts a session against the local backend with fresh private and shared folders,
// feeds the private folder to the notifier through an overridden provider, and lists files with
// setList before reading their per-cid notifiers.
class TestDownloadedFileNotifier : public QObject, public ClientSession {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;    // the private copies folder
    // The Unix tests also plant links and misplaced copies here, none of which may count as a
    // copy.
    std::unique_ptr<QTemporaryDir> shared; // the temporary directory other users share
    Reader read;

    // One notifier per cid, looked up in the current list; a cid the list does not hold throws
    // StateError.
    DownloadedFileNotifier& downloads(const UploadedFile& file) { return read(downloadedFileProvider(file.cid())); }
    // The private folder joined with the copy name derived from the record.
    QString copyOf(const UploadedFile& file) const { return tmp->filePath(decryptedCopyName(file)); }
    // Gateway fetches so far; tests take it before and after to show a state was reached without
    // downloading.
    qsizetype gatewayRequests() const { return backend.requestsTo(QStringLiteral("/ipfs")).size(); }

    // Replaces the whole list with a loaded map keyed by reqId.
    void setList(const QList<UploadedFile>& files)
    {
        IpfsFileMap map;
        for (const UploadedFile& file : files) map.insert(file.reqId(), file);
        read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(map));
    }

    // A file of the account's that the backend stores encrypted (or, with `encrypted` false, as
    // given), identified by its salted double hash.
    UploadedFile stored(const QString& path, const QByteArray& content, bool encrypted = true,
                        std::optional<QString> key = std::nullopt)
    {
        // A fresh reqId and salt on each call, so two files with equal content still get different
        // hashes.
        const QString reqId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QByteArray salt = random16Bytes();
        // The hash is taken over the plaintext content with the salt, not over the stored bytes,
        // while fileSizeBytes below is the size of the stored bytes.
        const QString hash = doubleHashBase58(content, salt);
        const QString encryptedPath = encryptString(user.dek(), path);
        // With encrypted false the plaintext is stored as is, and the damaged case expects
        // decrypting it to fail.
        const QByteArray bytes = encrypted ? encryptFile({content, user.dek(), QStringLiteral("iv")}) : content;
        const QString cid = backend.state().addUpload(
            user.username(), {reqId, hash, toBase58(salt), encryptedPath, bytes, QString(), std::nullopt});
        // The record holds the path in clear while the backend holds it encrypted; without a key
        // it is tied to the user's own public key.
        return UploadedFile({.reqId = reqId,
                             .hash = hash,
                             .salt = toBase58(salt),
                             .cid = cid,
                             .fileSizeBytes = bytes.size(),
                             .fullpath = path,
                             .encryptedFilepath = encryptedPath,
                             .encryptionCorrespondingPubkey = key.value_or(user.publicKey())});
    }

private slots:
    void initTestCase() { QVERIFY(startBackend()); }

    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        shared = std::make_unique<QTemporaryDir>();
        const QString directory = tmp->path();
        const QString temporary = shared->path();
        // The folder comes a turn of the loop later, as a platform's answer would.
        startTest({getPrivateCopiesDirectoryProvider.overrideWith([directory](Reader) {
                       return GetPrivateCopiesDirectory([directory]() -> QCoro::Task<QString> {
                           QTimer later;
                           later.setSingleShot(true);
                           later.start(0);
                           co_await later;
                           co_return directory;
                       });
                   }),
                   getTemporaryDirectoryProvider.overrideWith([temporary](Reader) {
                       return GetTemporaryDirectory([temporary]() -> QCoro::Task<QString> { co_return temporary; });
                   })});
        // Taken again after startTest so it reads this test's container.
        read = container->reader();
        // Each test begins with an empty loaded list.
        setList({});
    }

    void cleanup() { endTest(); }

    void anEarlierCopyIsFoundWithoutDownloading()
    {
        const UploadedFile file = stored(QStringLiteral("/docs/a.pdf"), "a");
        setList({file});
        QFile earlier(copyOf(file));
        // NewOnly fails if something is already at the name, and the owner-only mode makes this
        // the private file that counts as a copy.
        QVERIFY(
            earlier.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        earlier.close();
        const qsizetype requests = gatewayRequests();

        DownloadedFileNotifier& state = downloads(file);
        // Read at once it is still loading, since the folder only arrives a loop turn later.
        QCOMPARE(state.state(), DownloadedFile::loading());
        QTRY_COMPARE(state.state(), DownloadedFile(DownloadedCopy(copyOf(file))));
        // An unchanged count shows the copy was found without fetching anything.
        QCOMPARE(gatewayRequests(), requests);
    }

#ifdef Q_OS_UNIX
    // Only a private file of the user's at the copy's name in the private folder is a copy to
    // open: not what a link there points to, nor a folder, nor a file others may read or of
    // another user, nor a copy in the shared temporary directory where copies used to go.
    void onlyAPrivateFileCountsAsDownloaded_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a link to a private file elsewhere") << "link";
        QTest::newRow("a dangling link") << "dangling";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a file with mode 0644") << "0644";
        // Giving a file to another owner needs root, so that row exists only when running as root.
        if (::geteuid() == 0) QTest::newRow("a file of another user's") << "foreign";
        QTest::newRow("a private file in the shared temporary directory") << "shared";
    }
    void onlyAPrivateFileCountsAsDownloaded()
    {
        QFETCH(QString, planted);
        const UploadedFile file = stored(QStringLiteral("/docs/a.pdf"), "a");
        setList({file});
        const QString elsewhere = shared->filePath(QStringLiteral("elsewhere"));
        // The shared row plants an owner-only file under the copy's own name in the shared folder;
        // every other row creates it under another name there, which the link row then points to.
        QFile target(planted == u"shared" ? shared->filePath(decryptedCopyName(file)) : elsewhere);
        QVERIFY(target.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        target.close();
        const QByteArray name = QFile::encodeName(copyOf(file));
        if (planted == u"link") QVERIFY(QFile::link(elsewhere, copyOf(file)));
        if (planted == u"dangling") QVERIFY(QFile::link(shared->filePath(QStringLiteral("none")), copyOf(file)));
        if (planted == u"folder") QVERIFY(QDir().mkdir(copyOf(file)));
        if (planted == u"0644" || planted == u"foreign") {
            QFile copy(copyOf(file));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.close();
            // The foreign row's file is set to 0600, so its owner is the only thing that
            // disqualifies it.
            QVERIFY(::chmod(name.constData(), planted == u"0644" ? 0644 : 0600) == 0);
        }
        // Only the foreign row changes the owner, after the mode has been set.
        if (planted == u"foreign") QVERIFY(::chown(name.constData(), 65534, 65534) == 0);

        // Polled until the notifier settles; none of the planted entries may count as downloaded.
        QTRY_COMPARE(downloads(file).state(), DownloadedFile::notDownloaded());
    }

    // A folder for the copies that others may open is refused: the download offered says why.
    void aFolderThatIsNotPrivateOffersTheDownloadAndSaysWhy()
    {
        // Opening the private folder to group and others before any file is listed.
        QVERIFY(::chmod(QFile::encodeName(tmp->path()).constData(), 0755) == 0);
        const UploadedFile file = stored(QStringLiteral("/docs/a.pdf"), "a");
        setList({file});
        DownloadedFileNotifier& state = downloads(file);
        // The folder's mode does not stop the state settling to not downloaded; only the download
        // attempt fails.
        QTRY_COMPARE(state.state(), DownloadedFile::notDownloaded());
        // The error names the folder, so the download offered can tell the user why it failed.
        const QString message = failureOf<FileSystemError>(state.downloadAndDecrypt());
        QVERIFY2(message.startsWith(tmp->path() + QStringLiteral(" cannot hold downloaded files")),
                 qPrintable(message));
        QCOMPARE(state.state(), DownloadedFile::notDownloaded());
        // Nothing is written when the folder is refused.
        QVERIFY(!QFileInfo::exists(copyOf(file)));
    }
#endif

    void withoutACopyItIsNotDownloaded()
    {
        const UploadedFile file = stored(QStringLiteral("/docs/b.pdf"), "b");
        setList({file});
        QTRY_COMPARE(downloads(file).state(), DownloadedFile::notDownloaded());
    }

    void downloadingGivesTheSameBytes()
    {
        // 100,000 repeated bytes plus a random 16-byte tail, so the content and its hash differ
        // from run to run.
        const QByteArray content = QByteArray(100'000, 'v') + random16Bytes();
        const UploadedFile file = stored(QStringLiteral("/docs/large.bin"), content);
        setList({file});
        DownloadedFileNotifier& state = downloads(file);
        QTRY_COMPARE(state.state(), DownloadedFile::notDownloaded());
        QList<DownloadedFile> seen;
        // Connected only after the state settles, so seen holds just the download's changes: one
        // downloading, then the copy, with nothing in between.
        QObject::connect(&state, &ChangeNotifier::changed, [&] { seen << state.state(); });

        const QString copy = awaitTask(state.downloadAndDecrypt());
        QCOMPARE(copy, copyOf(file));
        QCOMPARE(contentsOf(copy), content);
        QCOMPARE(seen, (QList<DownloadedFile>{DownloadedFile::downloading(), DownloadedCopy(copy)}));
    }

    void aFailedDownloadCanBeTriedAgain_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("the gateway refuses") << "refused";
        QTest::newRow("the connection breaks") << "closed";
        QTest::newRow("the bytes do not decrypt") << "damaged";
        QTest::newRow("the vault's key is not held") << "unknown vault";
        QTest::newRow("the gateway serves another file") << "swapped";
    }

    void aFailedDownloadCanBeTriedAgain()
    {
        QFETCH(QString, fault);
        // Only the damaged row is stored unencrypted; the unknown vault row ties the record to a
        // key the session does not hold.
        const bool damaged = fault == QLatin1String("damaged");
        const UploadedFile file =
            stored(QStringLiteral("/docs/c.txt"), "short", !damaged,
                   fault == QLatin1String("unknown vault") ? std::optional<QString>(QStringLiteral("VaultKey"))
                                                           : std::nullopt);
        setList({file});
        // Each fault applies to the next gateway request only, and is set before the notifier is
        // read.
        if (fault == QLatin1String("refused"))
            backend.answerNext(QStringLiteral("/ipfs"), BackendAnswer::refusal(503, QStringLiteral("busy")));
        if (fault == QLatin1String("closed")) backend.closeConnectionNext(QStringLiteral("/ipfs"));
        if (fault == QLatin1String("swapped")) {
            const UploadedFile other = stored(QStringLiteral("/docs/other.txt"), "other");
            // Serves the stored bytes of another file of the same account in place of the
            // requested one's.
            backend.answerNext(QStringLiteral("/ipfs"),
                               {200, {}, "application/octet-stream", *backend.state().pinnedBytes(other.cid())});
        }
        DownloadedFileNotifier& state = downloads(file);
        QTRY_COMPARE(state.state(), DownloadedFile::notDownloaded());

        // Every fault surfaces as an exception from the download; only the swapped and damaged
        // rows check the message, both rejected as not what was uploaded.
        const QString message = failureOf<Exception>(state.downloadAndDecrypt());
        if (fault == QLatin1String("swapped") || damaged) QCOMPARE(message, kNotWhatWasUploadedMessage);
        QCOMPARE(state.state(), DownloadedFile::notDownloaded());
        // The private folder must be empty afterwards, hidden entries included, so a failed
        // attempt leaves no partial copy behind and the state is back where another try can start.
        QCOMPARE(QDir(tmp->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void aFileWhosePathDidNotDecryptIsNotDownloaded()
    {
        // The listed record has an empty fullpath.
        const UploadedFile file = stored(QString(), "x");
        setList({file});
        DownloadedFileNotifier& state = downloads(file);
        QTRY_COMPARE(state.state(), DownloadedFile::notDownloaded());
        const qsizetype requests = gatewayRequests();
        try {
            awaitTask(state.downloadAndDecrypt());
            QFAIL("an indecipherable file was downloaded");
        } catch (const ArgumentError& e) {
            QCOMPARE(e.message(), QStringLiteral("Indecipherable file"));
        }
        QCOMPARE(state.state(), DownloadedFile::notDownloaded());
        // It is refused before any gateway request, so the count is unchanged.
        QCOMPARE(gatewayRequests(), requests);
    }

    void filesOfTheSameNameGetCopiesOfTheirOwn()
    {
        const UploadedFile first = stored(QStringLiteral("/a/report.pdf"), "first");
        const UploadedFile second = stored(QStringLiteral("/b/report.pdf"), "second");
        setList({first, second});
        const QString firstCopy = awaitTask(downloads(first).downloadAndDecrypt());
        const QString secondCopy = awaitTask(downloads(second).downloadAndDecrypt());
        // The two share a file name, so their copy names must differ in more than it, and each
        // copy keeps its own bytes.
        QVERIFY(firstCopy != secondCopy);
        QCOMPARE(contentsOf(firstCopy), QByteArray("first"));
        QCOMPARE(contentsOf(secondCopy), QByteArray("second"));
    }

    void theRecordIsTheOneListedWhenFirstRead()
    {
        const UploadedFile file = stored(QStringLiteral("/docs/old.txt"), "text");
        setList({file});
        DownloadedFileNotifier& state = downloads(file);
        // Changing the listed record after the first read neither makes a new notifier nor changes
        // the record it holds.
        setList({file.copyWith({.fullpath = QStringLiteral("/docs/new.txt")})});
        QCOMPARE(&downloads(file), &state);
        QCOMPARE(state.file(), file);
        QCOMPARE(awaitTask(state.downloadAndDecrypt()), copyOf(file));
        // The copy is named after the record as first read, ending in the old file name.
        QVERIFY(copyOf(file).endsWith(QStringLiteral("-old.txt")));
    }

    void aCidTheListDoesNotHoldHasNoState()
    {
        setList({});
        // A cid with no listed record throws rather than giving an empty state.
        QVERIFY_THROWS_EXCEPTION(StateError, read(downloadedFileProvider(QStringLiteral("bafkreinothere"))));
    }
};

QTEST_GUILESS_MAIN(TestDownloadedFileNotifier)
#include "test_downloaded_file_notifier.moc"
