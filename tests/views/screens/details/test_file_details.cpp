// The file details: the tiles and the link panel in each download state, the logged-out veil
// and its prompts, the name of a record whose path could not be decrypted, a rename refused
// by the backend and an empty one ignored, DELETE behind its alert, and a failed upload that
// DELETE removes.
#include "views/screens/details/file_details.h"

#include "models/transaction_decoding.h"
#include "platform/url_launcher.h"
#include "services/file_service.h"
#include "state/downloaded_file_notifier.h"
#include "support/file_contents.h"
#include "support/file_mode.h"
#include "support/file_records.h"
#include "support/overlays.h"
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/file_hash.h"
#include "utils/validation.h"
#include "views/components/buttons/pressable_button.h"
#include "views/components/inputs/input_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;

// Lets DownloadedFile be used as a QTest data column.
Q_DECLARE_METATYPE(vandrel::DownloadedFile)

namespace {

// Builds a FileDetails page for one file. It sets the auth state, a file map holding only that
// file, and a route match whose "reqId" parameter names it.
struct DetailsScene {
    DetailsScene(const User& user, const IpfsFile& file, std::vector<Override> overrides = {})
        : f({.overrides = std::move(overrides), .session = &programSession()})
    {
        // Created before the page is added, so the navigator records the page's back calls.
        navigator = new RecordingNavigator(f.window.get());
        f.auth().setState(user);
        f.read()(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(fileMap({file})));
        RouteMatch match;
        match.pathParameters.insert("reqId", file.reqId());
        details = f.add(new FileDetails(f.read(), match));
        // Lets the page's first asynchronous updates finish before the test reads it.
        settle();
    }
    // For each tile, gives the button text if the button is visible, "dots" if the downloading
    // widget is visible, and "?" otherwise. isVisibleTo(tile) is used, so the result is relative
    // to the tile.
    QStringList tileLabels()
    {
        QStringList labels;
        for (const char* key : {"QuickActionLeftKey", "QuickActionRightKey"}) {
            auto* tile = details->findChild<QWidget*>(key);
            auto* action = tile->findChild<QAbstractButton*>();
            auto* dots = tile->findChild<QWidget*>("DownloadingWidget");
            labels.append(action->isVisibleTo(tile) ? action->text() : dots->isVisibleTo(tile) ? "dots" : "?");
        }
        return labels;
    }
    // The clickable button inside the tile with the given key.
    QAbstractButton* tile(const char* key) { return details->findChild<QWidget*>(key)->findChild<QAbstractButton*>(); }
    QLineEdit* name() { return details->findChild<QLineEdit*>("FileNameKey"); }

    ScreenFixture f;
    RecordingNavigator* navigator;
    FileDetails* details;
};

} // namespace

class FileDetailsTest : public QObject {
    Q_OBJECT
private slots:
    // Starts the shared program session once. Every DetailsScene and backend answer in this case
    // uses it.
    void initTestCase() { programSession(); }

    void theTilesAndTheLinkFollowTheDownloadState_data()
    {
        QTest::addColumn<DownloadedFile>("state");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<bool>("downloadingWord");
        QTest::newRow("downloaded") << DownloadedFile(DownloadedCopy("/tmp/copy.txt")) << QStringList{"Share", "Open"}
                                    << false;
        QTest::newRow("not downloaded") << DownloadedFile::notDownloaded() << QStringList{"Download", "Download"}
                                        << false;
        QTest::newRow("loading") << DownloadedFile::loading() << QStringList{"dots", "dots"} << true;
        QTest::newRow("downloading") << DownloadedFile::downloading() << QStringList{"dots", "dots"} << true;
    }
    void theTilesAndTheLinkFollowTheDownloadState()
    {
        QFETCH(DownloadedFile, state);
        QFETCH(QStringList, tiles);
        QFETCH(bool, downloadingWord);
        const UploadedFile file = uploadedFile("r1", "/docs/report.pdf");
        DetailsScene s(unlockedUser("ann"), file);
        s.f.read()(downloadedFileProvider(file.cid())).setState(state);
        settle();
        QCOMPARE(s.tileLabels(), tiles);
        QWidget* link = s.details->findChild<QWidget*>("DetailUrlKey");
        // True when any visible label under the link reads "Downloading". The URL text is checked
        // only when that word is absent.
        bool word = false;
        for (auto* label : link->findChildren<QLabel*>())
            word = word || (label->isVisibleTo(link) && label->text() == "Downloading");
        QCOMPARE(word, downloadingWord);
        if (!downloadingWord) QCOMPARE(link->findChild<QLabel*>("DetailUrlText")->text(), getUrlForIpfsFile(file));
    }

    // A tile or the link focused from the keyboard keeps the focus, and its ring, while the
    // file downloads and once it has: the tile holds it while it shows the dots.
    void theFocusStaysThroughADownload_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("after");
        QTest::newRow("the left tile") << "QuickActionLeftKey"
                                       << "Share";
        QTest::newRow("the right tile") << "QuickActionRightKey"
                                        << "Open";
        QTest::newRow("the link") << "DetailUrlKey"
                                  << "";
    }
    void theFocusStaysThroughADownload()
    {
        QFETCH(QString, key);
        QFETCH(QString, after);
        const UploadedFile file = uploadedFile("r1", "/docs/report.pdf");
        DetailsScene s(unlockedUser("ann"), file);
        DownloadedFileNotifier& download = s.f.read()(downloadedFileProvider(file.cid()));
        download.setState(DownloadedFile::notDownloaded());
        settle();
        auto* place = s.details->findChild<PressableButton*>(key);
        // For the link, the PressableButton itself takes focus; for a tile, the PressableButton
        // inside it does.
        auto* focused = after.isEmpty() ? place : place->findChild<PressableButton*>();
        // Focus is given as if by Tab, which is what showsFocusRing() is checked for below.
        focused->setFocus(Qt::TabFocusReason);
        download.setState(DownloadedFile::downloading());
        settle();
        // While downloading, the tile shows dots, so focus only has to stay somewhere inside the
        // tile.
        QVERIFY(place->isAncestorOf(QApplication::focusWidget()));
        download.setState(DownloadedFile(DownloadedCopy("/tmp/copy.pdf")));
        settle();
        // Once the copy exists, focus must be back on the very widget that was focused.
        QCOMPARE(QApplication::focusWidget(), focused);
        QVERIFY(focused->showsFocusRing());
        if (!after.isEmpty()) QCOMPARE(focused->text(), after);
    }

    void theRecordsValuesAreShown()
    {
        DetailsScene s(unlockedUser("ann"), uploadedFile("r1", "/docs/report.pdf"));
        // The placeholder shows the last part of the record's path.
        QCOMPARE(s.name()->placeholderText(), "report.pdf");
        // The record made by uploadedFile() is expected to report 2048 bytes and the hash
        // "hash-r1".
        QCOMPARE(s.details->findChild<QLabel*>("FileSizeKey")->text(), humanReadableBytes(2048));
        QCOMPARE(s.details->findChild<QLabel*>("FileHashKey")->text(), "hash-r1");
    }

    void aPathThatCouldNotBeDecryptedShowsTheCid()
    {
        // The path is empty, so the name falls back to the cid "QmCid".
        UploadedFile file = uploadedFile("r1", "", "key", "QmCid");
        DetailsScene s(unlockedUser("ann"), file);
        QCOMPARE(s.name()->placeholderText(), "Could not decrypt file QmCid");
        s.f.read()(downloadedFileProvider("QmCid")).setState(DownloadedFile::notDownloaded());
        settle();
        // Downloading a file whose path could not be decrypted raises an error alert instead of
        // starting.
        s.tile("QuickActionLeftKey")->click();
        QTRY_COMPARE(openAlerts(s.f), QStringList{"Error: Indecipherable file"});
    }

    void aFailedUploadHasNothingToDownload()
    {
        // A failed upload offers Download on both tiles. Its link invites registration, it shows
        // no size or hash, and clicking does nothing.
        DetailsScene s(unlockedUser("ann"), failedUpload("r1", "/docs/a.txt"));
        QCOMPARE(s.tileLabels(), (QStringList{"Download", "Download"}));
        QCOMPARE(s.details->findChild<QLabel*>("DetailUrlText")->text(),
                 "Register to save your files securely on IPFS");
        QCOMPARE(s.details->findChild<QLabel*>("FileSizeKey")->text(), "");
        QCOMPARE(s.details->findChild<QLabel*>("FileHashKey")->text(), "");
        s.tile("QuickActionLeftKey")->click();
        settle();
        QVERIFY(openAlerts(s.f).isEmpty());
    }

    void aLoggedOutUserIsAskedToRegister_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<DownloadedFile>("state");
        QTest::addColumn<QString>("body");
        QTest::newRow("download") << "QuickActionLeftKey" << DownloadedFile::notDownloaded()
                                  << "Register to securely store your files in the IPFS cloud and access them from any "
                                     "other device.";
        QTest::newRow("share") << "QuickActionLeftKey" << DownloadedFile(DownloadedCopy("/tmp/c"))
                               << "Register to store and share files.";
        QTest::newRow("open") << "QuickActionRightKey" << DownloadedFile(DownloadedCopy("/tmp/c"))
                              << "Register to save your files to your account.";
        QTest::newRow("link") << "DetailUrlKey" << DownloadedFile::notDownloaded()
                              << "Register to save your files to your account.";
    }
    void aLoggedOutUserIsAskedToRegister()
    {
        QFETCH(QString, tile);
        QFETCH(DownloadedFile, state);
        QFETCH(QString, body);
        const UploadedFile file = uploadedFile("r1", "/docs/a.txt");
        DetailsScene s(User::loggedOut(), file);
        s.f.read()(downloadedFileProvider(file.cid())).setState(state);
        settle();
        auto* target = s.details->findChild<QWidget*>(tile);
        // The link key names the button itself; a tile key names a widget that holds its button.
        auto* button =
            tile == u"DetailUrlKey" ? qobject_cast<QAbstractButton*>(target) : target->findChild<QAbstractButton*>();
        button->click();
        settle();
        // Exactly one register prompt, with the body for that action and state.
        QCOMPARE(openRegisterPrompts(s.f), QStringList{body});
    }

    // What the gateway serves for the file: as uploaded it opens from the private folder; another
    // file's bytes are refused with the message, the download stays offered and nothing is kept.
    void aDownloadOpensOnlyWhatWasUploaded_data()
    {
        QTest::addColumn<bool>("genuine");
        QTest::newRow("as uploaded") << true;
        QTest::newRow("another file of the account") << false;
    }
    void aDownloadOpensOnlyWhatWasUploaded()
    {
        QFETCH(bool, genuine);
        const UnlockedUserAuth ann = unlockedUser("ann");
        const QByteArray content = "what ann uploaded";
        // A random salt. The record's hash is derived from the genuine content and this salt, so
        // only those bytes match it.
        const QByteArray salt = random16Bytes();
        const UploadedFile file({.reqId = "r1",
                                 .hash = doubleHashBase58(content, salt),
                                 .salt = toBase58(salt),
                                 .cid = "bafkreidetailsdownload",
                                 .fileSizeBytes = 96,
                                 .fullpath = "/docs/a.txt",
                                 .encryptedFilepath = "enc",
                                 .encryptionCorrespondingPubkey = ann.publicKey()});
        // Both payloads are encrypted with ann's key, so either one decrypts. Only the hash check
        // can tell the other file apart.
        const QByteArray served =
            encryptFile({genuine ? content : QByteArray("another file of ann's"), ann.dek(), "iv"});
        // The gateway answer is queued before the scene is built, so the download request gets it.
        programSession().backend.answerNext("/ipfs/" + file.cid(), {200, {}, "application/octet-stream", served});
        // The URL launcher is replaced with a recording one. The static_cast below depends on this
        // override.
        DetailsScene s(ann, file, {urlLauncherProvider.overrideWith([](Reader) {
                           return std::make_unique<RecordingUrlLauncher>();
                       })});
        auto& launcher = static_cast<RecordingUrlLauncher&>(s.f.read()(urlLauncherProvider));
        // QTRY because the download state may still be settling when the scene is built.
        QTRY_COMPARE(s.tileLabels(), (QStringList{"Download", "Download"}));

        s.tile("QuickActionLeftKey")->click();
        // Where the decrypted copy is expected to be written.
        const QString copy = s.f.copiesDir() + "/" + decryptedCopyName(file);
        if (genuine) {
            QTRY_COMPARE(launcher.opened, QList<QUrl>{QUrl::fromLocalFile(copy)});
            QCOMPARE(contentsOf(copy), content);
#ifdef Q_OS_UNIX
            // Owner read and write only.
            QCOMPARE(test::fileMode(copy), mode_t(0600));
#endif
            QTRY_COMPARE(s.tileLabels(), (QStringList{"Share", "Open"}));
            QVERIFY(openAlerts(s.f).isEmpty());
        } else {
            QTRY_COMPARE(openAlerts(s.f), QStringList{"Error: This file does not match what was uploaded."});
            // The alert may come up before the download state has gone back.
            QTRY_COMPARE(s.tileLabels(), (QStringList{"Download", "Download"}));
            QVERIFY(launcher.opened.isEmpty());
            // Nothing is left in the copies folder, hidden entries included.
            QCOMPARE(QDir(s.f.copiesDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        }
    }

    void aRefusedRenameIsShownAndAnEmptyOneIgnored()
    {
        DetailsScene s(unlockedUser("ann"), uploadedFile("r1", "/docs/a.txt"));
        s.name()->setFocus();
        // A name of only spaces, submitted with Enter, raises no alert and leaves the path
        // unchanged.
        QTest::keyClicks(s.name(), "   ");
        QTest::keyClick(s.name(), Qt::Key_Return);
        settle();
        QVERIFY(openAlerts(s.f).isEmpty());
        QCOMPARE(s.f.read()(singleIpfsFile("r1"))->fullpath(), "/docs/a.txt");
        // The backend knows no such account: the name goes back and the refusal shows.
        s.name()->clear();
        // A non-empty name is sent. When the backend refuses it, the path stays "/docs/a.txt" and
        // one "Error: " alert shows.
        QTest::keyClicks(s.name(), "b");
        QTest::keyClick(s.name(), Qt::Key_Return);
        QTRY_COMPARE(openAlerts(s.f).size(), 1);
        QVERIFY(openAlerts(s.f)[0].startsWith("Error: "));
        QCOMPARE(s.f.read()(singleIpfsFile("r1"))->fullpath(), "/docs/a.txt");
    }

    // A name that would move the file elsewhere is refused before anything is sent, and the
    // alert says why rather than calling the file indecipherable.
    void aNameHoldingAPathIsRefusedWithItsReason_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a slash") << "notes/b";
        QTest::newRow("a leading slash") << "/etc/b";
        QTest::newRow("a backslash") << "..\\b";
        QTest::newRow("the parent folder") << "..";
    }
    void aNameHoldingAPathIsRefusedWithItsReason()
    {
        QFETCH(QString, typed);
        DetailsScene s(unlockedUser("ann"), uploadedFile("r1", "/docs/a.txt"));
        s.name()->setFocus();
        QTest::keyClicks(s.name(), typed);
        QTest::keyClick(s.name(), Qt::Key_Return);
        // Each of these inputs gets exactly this alert, and the stored path is unchanged.
        QTRY_COMPARE(openAlerts(s.f), QStringList{"Error: A file name cannot hold a path"});
        QCOMPARE(s.f.read()(singleIpfsFile("r1"))->fullpath(), "/docs/a.txt");
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        // Deletion is offered even to a logged-out user. The alert's answer is set before the
        // click so the alert returns it.
        DetailsScene s(User::loggedOut(), uploadedFile("r1", "/docs/a.txt"));
        s.f.alerts().setNextAnswer(confirm ? AlertAnswer::press : AlertAnswer::cancel);
        s.details->findChild<QAbstractButton*>("DeleteFileKey")->click();
        // The confirmation alert is read right after the click, before any settling.
        QCOMPARE(openAlerts(s.f), QStringList{"Are You Sure?: This will permanently delete this file"});
        settle();
        // The page goes back once only when deletion is confirmed.
        QCOMPARE(s.navigator->backs, confirm ? 1 : 0);
        if (confirm) {
            QTRY_VERIFY(!s.f.read()(singleIpfsFile("r1")).has_value());
        } else {
            // An extra settle gives a deletion that should not happen time to show before the
            // record is checked.
            settle();
            QVERIFY(s.f.read()(singleIpfsFile("r1")).has_value());
        }
    }

    void deletingAFailedUploadRemovesIt()
    {
        // A failed upload is deleted after confirmation, and the page goes back once.
        DetailsScene s(unlockedUser("ann"), failedUpload("r1", "/docs/a.txt"));
        s.f.alerts().setNextAnswer(AlertAnswer::press);
        s.details->findChild<QAbstractButton*>("DeleteFileKey")->click();
        settle();
        QCOMPARE(s.navigator->backs, 1);
        QVERIFY(!s.f.read()(singleIpfsFile("r1")).has_value());
    }
};

QTEST_MAIN(FileDetailsTest)
#include "test_file_details.moc"
