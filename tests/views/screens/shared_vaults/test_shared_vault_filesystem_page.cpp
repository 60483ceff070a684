// A shared vault's file system in the router, over the local backend: the one fetch, the busy
// spinner and a failed fetch, the list and the grid, and a vault that leaves the list.
#include "support/file_records.h"
#include "support/screen_fixture.h"

#include "services/bip39_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "views/components/elided_label.h"
#include "views/components/file_list/file_items_view.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/my_vault/file_view_switcher.h"
#include "views/components/my_vault/folder_item.h"
#include "views/components/shared_vaults/shared_vault_settings.h"
#include "views/screens/shared_vaults/shared_vault_filesystem_page.h"

#include <QAbstractButton>
#include <QLabel>

using namespace vandrel;
using namespace vandrel::test;
using VaultList = AsyncValue<QList<SharedVault>>;

namespace {

// An unlocked account with one vault on the backend, whose file list already holds two of the
// vault's records and one of the account's own.
struct Session {
    // f is declared first, so the fixture exists before createAccount runs for user.
    Session() : user(createAccount(programSession().backend))
    {
        // Faults are cleared on the program-wide backend before this session makes any request.
        programSession().backend.clearFaults();
        f.auth().setState(User(user));
        // Creates the "Family" vault through the notifier and waits for it to finish.
        awaitTask(vaults().addNewSharedVault("Family", false, false, Bip39Service().generateMnemonic()));
        // Not checked: the add above must leave the list loaded and non-empty, and the first entry
        // is taken as this session's vault.
        vault = vaults().state().valueOrNull()->first();
        // Seeds the file list with two records under the vault's key and one under the account's
        // own key, so filtering by vault can be seen.
        f.read()(ipfsFileProvider)
            .setState(AsyncValue<IpfsFileMap>::data(fileMap({uploadedFile("r1", "/photos/beach.jpg", vault.publicKey()),
                                                             uploadedFile("r2", "/notes.txt", vault.publicKey()),
                                                             uploadedFile("own", "/mine.txt", user.publicKey())})));
        // Setup requests are cleared, so fetches() counts only what the page sends.
        programSession().backend.clearRequests();
        f.showRouter();
        // Starting at /search gives the back buttons a screen to return to.
        f.go("/search");
    }

    SharedVaultNotifier& vaults() { return f.read()(sharedVaultProvider); }
    // Counts the shared-files fetches sent since setup.
    int fetches() { return int(programSession().backend.requestsTo("/vault/share/files").size()); }
    void open(const QString& key) { f.go(SharedVaultFilesystemPage::pathParam(key)); }
    SharedVaultFilesystemPage* page() const { return f.window->findChild<SharedVaultFilesystemPage*>(); }
    template <typename W = QWidget>
    W* find(const QString& key) const
    {
        return f.window->findChild<W*>(key);
    }
    // False both when no widget has the key and when it is hidden.
    bool shown(const QString& key) const
    {
        QWidget* w = find(key);
        return w && w->isVisible();
    }
    // On failure, QVERIFY2 records the failure and returns from this helper only, so the calling
    // test keeps running.
    void click(const QString& key) const
    {
        auto* button = find<QAbstractButton>(key);
        QVERIFY2(button && button->isVisible(), qPrintable(key));
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Keys of the view's model rows, in row order.
    QStringList shownReqIds(FileItemsView* view) const
    {
        QStringList ids;
        for (int row = 0; row < view->fileModel()->recordCount(); ++row) ids << view->fileModel()->keyAt(row);
        return ids;
    }

    ScreenFixture f{{.session = &programSession()}};
    UnlockedUserAuth user;
    SharedVault vault = SharedVault({});
};

} // namespace

class SharedVaultFilesystemPageTest : public QObject {
    Q_OBJECT
private slots:
    // Creates the program-wide session once, before any Session uses its backend.
    void initTestCase() { programSession(); }

    void fetchesOnceWhileOpenAndAgainWhenReopened()
    {
        Session s;
        // The fetch is held, so the busy state can be seen before the list.
        programSession().backend.holdNext("/vault/share/files");
        s.open(s.vault.publicKey());
        QCOMPARE(s.f.router().currentPath(), "/vaultFilesystem/" + s.vault.publicKey());
        QVERIFY(s.page());
        QCOMPARE(s.find<ElidedLabel>("vaultFilesystemTitleKey")->text(), QStringLiteral("Family"));
        QTRY_COMPARE(programSession().backend.heldCount(), 1);
        QVERIFY(s.shown("vaultFilesystemBusyKey"));
        QVERIFY(!s.shown("vaultFilesystemFileListViewKey"));
        programSession().backend.releaseHeld();
        QTRY_VERIFY(s.shown("vaultFilesystemFileListViewKey"));
        QVERIFY(!s.shown("vaultFilesystemBusyKey"));
        // The vault's records, never the account's own.
        QCOMPARE(s.shownReqIds(s.find<FileListView>("vaultFilesystemFileListViewKey")), (QStringList{"r1", "r2"}));
        // A rename, a switch of view and a list fetched again fetch nothing more.
        s.vaults().setState(VaultList::data({s.vault.copyWith({.name = "Holidays"})}));
        s.click("vaultFilesystemChangeViewKey");
        settle();
        QCOMPARE(s.find<ElidedLabel>("vaultFilesystemTitleKey")->text(), QStringLiteral("Holidays"));
        QCOMPARE(s.fetches(), 1);
        s.click("vaultFilesystemPageBackKey");
        QTRY_COMPARE(s.f.router().currentPath(), QStringLiteral("/search"));
        s.open(s.vault.publicKey());
        // Reopening after going back fetches again.
        QTRY_COMPARE(s.fetches(), 2);
        QVERIFY(s.page()->views()->isListMode()); // always opens as a list
    }

    void aFailedFetchShowsTheErrorThenTheRecordsHeld()
    {
        Session s;
        // Only the next fetch is refused, with a 500 status.
        programSession().backend.answerNext("/vault/share/files", BackendAnswer::refusal(500, "down"));
        s.open(s.vault.publicKey());
        QTRY_VERIFY(s.f.window->findChild<CustomAlertDialog*>());
        auto* alert = s.f.window->findChild<CustomAlertDialog*>();
        QCOMPARE(alert->findChild<QLabel*>("AlertTitle")->text(), QStringLiteral("Error"));
        QCOMPARE(alert->findChild<QLabel*>("AlertBody")->text(), QStringLiteral("Error fetching files"));
        // The error alert offers no buttons.
        QVERIFY(alert->findChildren<QAbstractButton*>().isEmpty());
        QVERIFY(!s.page()->busy());
        // After the failed fetch, the list still shows the vault's records that were already held.
        QCOMPARE(s.shownReqIds(s.find<FileListView>("vaultFilesystemFileListViewKey")), (QStringList{"r1", "r2"}));
    }

    void onlyTheShownViewCarriesItsKeyAndTakesTaps()
    {
        Session s;
        s.open(s.vault.publicKey());
        QTRY_VERIFY(!s.page()->busy());
        FileListView* list = s.page()->views()->list();
        FolderGridView* grid = s.page()->views()->grid();
        QCOMPARE(list->objectName(), QStringLiteral("vaultFilesystemFileListViewKey"));
        // Only the shown view carries a key; the hidden grid has an empty object name.
        QCOMPARE(grid->objectName(), QString());
        // The hidden grid either is not visible or lets clicks through to the list.
        QVERIFY(!grid->isVisible() || grid->testAttribute(Qt::WA_TransparentForMouseEvents));
        // A click at the centre of r2's row in the list opens its details.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->itemRect("r2").center());
        QTRY_COMPARE(s.f.router().currentPath(), QStringLiteral("/details/r2"));

        s.open(s.vault.publicKey());
        QTRY_VERIFY(!s.page()->busy());
        list = s.page()->views()->list();
        grid = s.page()->views()->grid();
        // Switching views moves the key and the click handling from the list to the grid.
        s.click("vaultFilesystemChangeViewKey");
        QCOMPARE(list->objectName(), QString());
        QCOMPARE(grid->objectName(), QStringLiteral("vaultFilesystemFolderViewKey"));
        QVERIFY(list->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(grid->isVisible());
        QCOMPARE(s.shownReqIds(grid), (QStringList{"r1", "r2"}));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->itemRect("r1").center());
        QTRY_COMPARE(s.f.router().currentPath(), QStringLiteral("/details/r1"));
    }

    void theGearOpensTheSettingsOfTheVault()
    {
        Session s;
        s.open(s.vault.publicKey());
        s.click("VaultFilesystemEditKey");
        auto* settings = s.find<SharedVaultSettings>(SharedVaultSettings::kKey);
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(settings->findChild<QLabel*>("EditSharedVaultNameLabelKey")->text(), QStringLiteral("Family"));
    }

    void aVaultThatIsNotListedShowsThatItIsGone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("an unknown key") << "unknown";
        QTest::newRow("archived while open") << "archived";
    }
    void aVaultThatIsNotListedShowsThatItIsGone()
    {
        QFETCH(QString, how);
        Session s;
        // "NoSuchKey" is never listed, so the page never fetches. The archived case fetches once
        // before the list is emptied.
        s.open(how == "unknown" ? QStringLiteral("NoSuchKey") : s.vault.publicKey());
        if (how == "archived") {
            QTRY_VERIFY(!s.page()->busy());
            // Emptying the list removes the vault while its page is open.
            s.vaults().setState(VaultList::data({}));
            settle();
        }
        QVERIFY(s.shown("vaultFilesystemGoneKey"));
        QCOMPARE(s.find<QLabel>("vaultFilesystemGoneKey")->text(), QStringLiteral("This vault is no longer available"));
        QVERIFY(!s.shown("VaultFilesystemEditKey"));
        QVERIFY(!s.shown("vaultFilesystemChangeViewKey"));
        // No fetch for an unknown key, and one for the vault that was archived after it opened.
        QCOMPARE(s.fetches(), how == "unknown" ? 0 : 1);
        s.click("vaultFilesystemGoneBackKey");
        QTRY_COMPARE(s.f.router().currentPath(), QStringLiteral("/search"));
    }

    void aListFetchedAgainIsWaitedFor()
    {
        Session s;
        // The loaded list is kept, so it can be put back after the loading state.
        const VaultList listed = s.vaults().state();
        // While the list is loading, the page shows busy, not "gone", and sends no fetch.
        s.vaults().setState(VaultList::loading());
        s.open(s.vault.publicKey());
        QVERIFY(s.shown("vaultFilesystemBusyKey"));
        QVERIFY(!s.shown("vaultFilesystemGoneKey"));
        QCOMPARE(s.fetches(), 0);
        s.vaults().setState(listed);
        // Once the list is loaded again, the page fetches once and shows its files.
        QTRY_COMPARE(s.fetches(), 1);
        QTRY_VERIFY(s.shown("vaultFilesystemFileListViewKey"));
    }
};

QTEST_MAIN(SharedVaultFilesystemPageTest)
#include "test_shared_vault_filesystem_page.moc"
