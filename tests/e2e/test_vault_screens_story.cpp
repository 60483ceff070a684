// Users' stories told through the vault screens of the real application, against the local
// backend on loopback, driven by keys and the file chooser's answers. Time is the backend's
// fake clock, moved by hand over the pauses between uploads.
#include "models/transaction_decoding.h"
#include "platform/url_launcher.h"
#include "routes.h"
#include "services/file_service.h"
#include "services/hive_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "support/file_contents.h"
#include "support/overlays.h"
#include "utils/crypto.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/my_vault/file_view_switcher.h"
#include "views/components/my_vault/folder_item.h"
#include "views/components/my_vault/my_vault.h"
#include "views/components/upload_action.h"
#include "views/screens/details/file_details.h"
#include "views/screens/home/home_page.h"
#include "views/screens/my_vault/my_vault_filesystem_page.h"
#include "views/screens/post/post_pages.h"
#include "views/screens/search/search_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// The application on a window of its own, its temporary copies in the fixture's folder and
// what it opens recorded.
struct App {
    App()
        : f({.overrides = {urlLauncherProvider.overrideWith(
                               [](Reader) { return std::make_unique<RecordingUrlLauncher>(); }),
                           getTemporaryDirectoryProvider.overrideWith([this](Reader) {
                               return GetTemporaryDirectory([this]() -> QCoro::Task<QString> {
                                   co_return f.dir.filePath(QStringLiteral("tmp"));
                               });
                           })},
             .session = &programSession()})
    {
        f.startApp();
    }
    QString file(const QString& name, const QByteArray& bytes, qint64 size = -1)
    {
        const QString path = f.dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || (size >= 0 && !out.resize(size)))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The screen of that kind the window shows.
    template <typename S>
    S* shown()
    {
        for (S* screen : f.window->findChildren<S*>())
            if (screen->isVisible()) return screen;
        return nullptr;
    }
    template <typename W = QWidget>
    W* find(const QString& key)
    {
        return f.window->findChild<W*>(key);
    }
    void click(const QString& key)
    {
        auto* button = find<QAbstractButton>(key);
        QVERIFY2(button && button->isVisible(), qPrintable(key));
        button->click();
        settle();
    }
    // The list's records; none while it loads.
    IpfsFileMap files()
    {
        const IpfsFileMap* held = f.read()(ipfsFileProvider).state().valueOrNull();
        return held ? *held : IpfsFileMap();
    }
    RecordingUrlLauncher& opened() { return dynamic_cast<RecordingUrlLauncher&>(f.read()(urlLauncherProvider)); }
    // A new account on the backend, logged in with its phrase as the account screens do, its
    // empty vault shown; gives the phrase.
    QString unlockNewAccount()
    {
        TestBackend& backend = programSession().backend;
        const QString phrase = Bip39Service().generateMnemonic();
        const UnlockedUserAuth account = createAccount(backend, phrase);
        Reader read = f.read();
        const SignedTimestamp stamp =
            awaitTask(read(mnemonicServiceProvider).generateSignatureForMnemonic(phrase, true));
        const Json answer =
            awaitTask(read(apiServiceProvider).login("username", account.username(), "Password1!", stamp));
        fireAndForget(read(userAuthProvider).setUnlocked(answer, phrase, stamp.publicKey(), "Password1!"));
        return phrase;
    }
    // Whether the vault holds that many records, all stored; moves the fake clock on by an
    // eighth of the pause between uploads on each look.
    bool holdsStored(qsizetype count)
    {
        f.clock.advance(kUploadPause / 8);
        const IpfsFileMap held = files();
        if (held.size() != count) return false;
        for (const auto& [reqId, file] : held.entries())
            if (!std::holds_alternative<UploadedFile>(file.variant())) return false;
        return true;
    }
    QString reqIdOf(const QString& name)
    {
        // Held: the loop would otherwise run over the entries of a map already gone.
        const IpfsFileMap held = files();
        for (const auto& [reqId, file] : held.entries())
            if (file.fullpath().endsWith(name)) return reqId;
        return {};
    }
    QWidget* focused() const { return QApplication::focusWidget(); }

    ScreenFixture f;
};

// What each row of a list showed as its record changed: its date line, and "+bar" while its
// progress bar was up.
struct RowTrail : QObject {
    explicit RowTrail(FileListModel* model) : model_(model)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { look(first, last); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) { look(from.row(), to.row()); });
    }
    void look(int first, int last)
    {
        for (int row = first; row <= last; ++row) {
            const IpfsFile* file = model_->recordAt(row);
            if (!file) continue;
            QString shown = FileListItemMiddle::dateLine(*file).value_or("-");
            if (model_->index(row).data(FileListModel::HashProgressRole).isValid()) shown += "+bar";
            QStringList& trail = seen[file->reqId()];
            if (trail.isEmpty() || trail.last() != shown) trail.append(shown);
        }
    }
    FileListModel* model_;
    QHash<QString, QStringList> seen;
};

} // namespace

class VaultScreensStory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { programSession(); }
    void init() { programSession().backend.clearRequests(); }

    void anUnlockedUserStoresOpensRenamesAndDeletes()
    {
        App app;
        TestBackend& backend = programSession().backend;
        const QString phrase = app.unlockNewAccount();
        Reader read = app.f.read();
        // The first page asked for and in: the vault is shown, and empty.
        QTRY_COMPARE(backend.requestsTo("/transaction/all").size(), 1);
        QTRY_VERIFY(read(ipfsFileProvider).state().hasValue());
        QTRY_VERIFY(app.find("StoreFilesButtonKey") && app.find("StoreFilesButtonKey")->isVisible());

        // Three files chosen from the create button, the middle one over the limit.
        const QByteArray first(3000, 'a');
        QByteArray second;
        for (int i = 0; i < 4000; ++i) second.append(char(i * 7));
        app.f.files().setNextFiles(
            {app.file("first.txt", first), app.file("huge.bin", "x", 100'000'001), app.file("second.bin", second)});
        HomePage* home = app.shown<HomePage>();
        QVERIFY(home);
        RowTrail trail(home->list()->fileModel());
        // The results wait at the backend, so each row is seen uploading: on a busy machine a
        // result could otherwise come in the same turn as its upload's start.
        backend.setNextUploadOutcome(TestBackend::UploadOutcome::Hold);
        backend.setNextUploadOutcome(TestBackend::UploadOutcome::Hold);
        app.click("speedDialCreateKey");
        app.click("AddFilesButtonKey");
        QTRY_VERIFY_WITH_TIMEOUT((app.f.clock.advance(kUploadPause / 8), backend.heldUploadResultCount() == 2), 30000);
        QCOMPARE(openAlerts(app.f), QStringList{"Error: File too large, maximum of 100MB allowed."});
        closeOverlays(app.f);
        const IpfsFileMap uploading = app.files();
        QStringList reqIds;
        for (const auto& [reqId, file] : uploading.entries()) reqIds.append(reqId);
        QCOMPARE(reqIds.size(), 2);
        for (const QString& reqId : reqIds) QTRY_COMPARE(trail.seen.value(reqId).last(), "-");
        backend.releaseUploadResults();
        QTRY_VERIFY_WITH_TIMEOUT(app.holdsStored(2), 30000);
        const IpfsFileMap stored = app.files();

        // Each row ends with its date; the first one was followed through the upload (no date
        // line) to it, and from "Pending" with its bar where the list showed it hashing: a file of
        // 3000 bytes can be hashed before the list's next turn, which a busy machine often gives.
        QString firstId;
        for (const QString& reqId : reqIds) {
            const IpfsFile record = *stored.find(reqId);
            const QDate day = getDateFromIpfsFile(record)->toLocalTime().date();
            const QString date = QStringLiteral("%1/%2/%3").arg(day.month()).arg(day.day()).arg(day.year());
            QTRY_COMPARE(trail.seen.value(reqId).last(), date);
            QVERIFY(home->list()->itemRect(reqId).isValid());
            if (!record.fullpath().endsWith("first.txt")) continue;
            firstId = reqId;
            QStringList shown = trail.seen.value(reqId);
            if (shown.first() == "Pending+bar") shown.removeFirst();
            QCOMPARE(shown, (QStringList{"-", date}));
        }
        QVERIFY(!firstId.isEmpty());

        // Opening the first file: its row leads to its details.
        QTest::mouseClick(home->list()->viewport(), Qt::LeftButton, {}, home->list()->itemRect(firstId).center());
        settle();
        QCOMPARE(app.f.router().currentPath(), "/details/" + firstId);
        auto* details = app.shown<FileDetails>();
        QVERIFY(details);

        // Download: the tiles turn to Share and Open, and the opened copy holds the original.
        QTRY_VERIFY(details->findChild<QWidget*>("QuickActionLeftKey")->findChild<QAbstractButton*>()->isVisible());
        details->findChild<QWidget*>("QuickActionLeftKey")->findChild<QAbstractButton*>()->click();
        QTRY_COMPARE(app.opened().opened.size(), 1);
        QCOMPARE(contentsOf(app.opened().opened[0].toLocalFile()), first);
        QTRY_COMPARE(details->findChild<QWidget*>("QuickActionLeftKey")->findChild<QAbstractButton*>()->text(),
                     "Share");
        QCOMPARE(details->findChild<QWidget*>("QuickActionRightKey")->findChild<QAbstractButton*>()->text(), "Open");

        // Rename: the extension stays, and the backend holds the new path encrypted.
        auto* name = details->findChild<QLineEdit*>("FileNameKey");
        name->setFocus();
        QTest::keyClicks(name, "notes");
        QTest::keyClick(name, Qt::Key_Return);
        const QString renamed = app.f.dir.filePath("notes.txt");
        QTRY_COMPARE(app.files().find(firstId) ? app.files().find(firstId)->fullpath() : QString(), renamed);
        const auto transaction = [&] {
            for (const backend::Transaction& t : backend.state().transactions())
                if (t.reqId == firstId) return std::optional<backend::Transaction>(t);
            return std::optional<backend::Transaction>();
        };
        QTRY_COMPARE(decryptString(transaction()->encryptedFilepath, phrase), renamed);

        // Delete: the row goes, and the backend no longer lists it.
        app.f.alerts().setNextAnswer(AlertAnswer::press);
        app.click("DeleteFileKey");
        QTRY_COMPARE(app.f.router().currentPath(), "/");
        QVERIFY(!app.files().contains(firstId));
        QTRY_VERIFY(!transaction());
        // Its decrypted copy goes too, which ends the removal.
        QTRY_VERIFY(!QFile::exists(app.opened().opened[0].toLocalFile()));
        QTRY_VERIFY(app.shown<HomePage>());
        QVERIFY(!app.shown<HomePage>()->list()->itemRect(firstId).isValid());
    }

    // Search by keys, my vault as list and grid, and the upload success page, over two stored
    // files.
    void storedFilesAreFoundBySearchAndShownInMyVault()
    {
        App app;
        app.unlockNewAccount();
        QTRY_VERIFY(app.find("StoreFilesButtonKey") && app.find("StoreFilesButtonKey")->isVisible());
        app.f.files().setNextFiles({app.file("Report 2026.pdf", "quarterly figures"), app.file("beach.jpg", "sand")});
        app.click("StoreFilesButtonKey");
        QTRY_VERIFY_WITH_TIMEOUT(app.holdsStored(2), 30000);
        const QString report = app.reqIdOf("Report 2026.pdf");
        const QString beach = app.reqIdOf("beach.jpg");

        // The vault tab: a term finds the report, and the keyboard opens it.
        app.click("NavigationButton1");
        QCOMPARE(app.f.router().currentPath(), routes::search);
        auto* search = app.shown<SearchPage>();
        QVERIFY(search && search->overview()->isVisible());
        auto* field = search->findChild<QLineEdit*>("SearchBarInputKey");
        field->setFocus();
        QTest::keyClicks(field, "Report");
        settle();
        QVERIFY(search->results()->isVisible());
        QVERIFY(search->results()->itemRect(report).isValid());
        QVERIFY(!search->results()->itemRect(beach).isValid());
        QTest::keyClick(field, Qt::Key_Tab);
        QTest::keyClick(app.focused(), Qt::Key_Tab);
        QCOMPARE(app.focused(), search->results());
        QTest::keyClick(app.focused(), Qt::Key_Return);
        settle();
        QCOMPARE(app.f.router().currentPath(), routes::details(report));
        QTest::keyClick(app.focused(), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(app.f.router().currentPath(), routes::search);

        // Clearing brings the overview back; my vault lists both, and its grid holds both.
        search = app.shown<SearchPage>();
        search->findChild<QAbstractButton*>("SearchBarClearKey")->click();
        QTRY_VERIFY(search->overview()->isVisible() && !search->results()->isVisible());
        app.click(MyVault::kKey);
        QTRY_COMPARE(app.f.router().currentPath(), routes::myVaultFilesystem);
        auto* vault = app.shown<MyVaultFilesystemPage>();
        QVERIFY(vault);
        auto* views = vault->findChild<FileViewSwitcher*>();
        QTRY_VERIFY(views->list()->itemRect(report).isValid() && views->list()->itemRect(beach).isValid());
        app.click("myVaultFilesystemChangeViewKey");
        QVERIFY(!views->isListMode());
        QVERIFY(views->grid()->itemRect(report).isValid() && views->grid()->itemRect(beach).isValid());
        app.click("myVaultFilesystemPageBackKey");
        QTRY_COMPARE(app.f.router().currentPath(), routes::search);

        // No screen leads to the success page, and nothing names a last upload (publishing
        // only clears it), so it waits with its spinner; "Don't Show Again" is kept on the
        // device.
        app.f.router().go(routes::postSuccess);
        settle();
        auto* success = app.shown<PostSuccessPage>();
        QVERIFY(success);
        QVERIFY(success->findChild<CircleButtonLoading*>()->isVisible());
        app.click("DontShowKey");
        QTRY_COMPARE(app.f.router().currentPath(), routes::home);
        QVERIFY(awaitTask(app.f.read()(hiveServiceProvider).getGlobalDeviceSettings()).hideCreateSuccess());
    }

    void aLoggedOutUserWhoStoresAFileIsAskedToRegister()
    {
        App app;
        QTRY_VERIFY(app.find("StoreFilesButtonKey") && app.find("StoreFilesButtonKey")->isVisible());
        QVERIFY(app.find("EmptyHomeLoginKey")->isVisible());
        app.f.files().setNextFiles({app.file("mine.txt", "hello")});
        app.click("StoreFilesButtonKey");
        QTRY_COMPARE(openRegisterPrompts(app.f), QStringList{kRegisterPromptPrivateKeyBody});
        QVERIFY(programSession().backend.requestsTo("/transaction/upload").isEmpty());
    }
};

QTEST_MAIN(VaultScreensStory)
#include "test_vault_screens_story.moc"
