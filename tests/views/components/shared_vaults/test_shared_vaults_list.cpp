// The shared-vault list of the search screen: its states, the create button by account state,
// and what a row and its three-dot button open.
#include "support/screen_fixture.h"

#include "state/shared_vault_notifier.h"
#include "views/components/shared_vaults/shared_vault_core.h"
#include "views/components/shared_vaults/shared_vault_settings.h"
#include "views/components/shared_vaults/shared_vaults_list.h"

#include <QAbstractButton>
#include <QLabel>

using namespace vandrel;
using namespace vandrel::test;
using VaultList = AsyncValue<QList<SharedVault>>;

namespace {

// Builds a vault owned by "alice", who is also its only member. The public key becomes the row's
// object name ("SharedVaultListItemKey-K1") and its navigation path ("/vaultFilesystem/K1"), while
// the name is only shown text. A test can therefore rename a vault and keep its row.
SharedVault vault(const QString& name, const QString& key)
{
    return SharedVault({.mnemonic = "phrase of " + name,
                        .publicKey = key,
                        .ownerUsername = "alice",
                        .name = name,
                        .memberUsernames = {"alice"}});
}

// Only rows visible relative to the list count, in the order items() returns them. A comparison of
// the result therefore checks both which rows show and in what order.
QStringList shownNames(const SharedVaultsList& list)
{
    QStringList names;
    for (SharedVaultListItem* item : list.items())
        if (item->isVisibleTo(&list)) names << item->vault().name();
    return names;
}

// Auth and provider state are set before the list is built, so its first build already sees them.
// settle() then lets queued updates finish before any check.
struct ListPage {
    explicit ListPage(const User& user, const VaultList& vaults)
    {
        f.auth().setState(user);
        f.read()(sharedVaultProvider).setState(vaults);
        // The navigator is parented to the fixture window, which owns it. Its visited list records
        // each path the list pushes.
        navigator = new RecordingNavigator(f.window.get());
        list = f.add(new SharedVaultsList(f.read()));
        settle();
    }
    // Looks the widget up by object name anywhere under the window. A widget that was never built
    // and one that is hidden both count as not shown, so states that never build the spinner or
    // the create button can still be checked as false.
    bool shown(const QString& key) const
    {
        auto* w = f.window->findChild<QWidget*>(key);
        return w && w->isVisible();
    }
    ScreenFixture f;
    RecordingNavigator* navigator;
    SharedVaultsList* list;
};

} // namespace

class SharedVaultsListTest : public QObject {
    Q_OBJECT
private slots:
    // Loading shows only the spinner. An error shows nothing. An empty list offers only the create
    // button. With vaults the button is gone and every vault gets a row, including the one whose
    // name is "".
    void showsEachStateOfTheList_data()
    {
        QTest::addColumn<VaultList>("vaults");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("loading") << VaultList::loading() << true << false << QStringList{};
        QTest::newRow("error") << VaultList::error(std::make_exception_ptr(APIException(QStringLiteral("down"))))
                               << false << false << QStringList{};
        QTest::newRow("no vault") << VaultList::data({}) << false << true << QStringList{};
        QTest::newRow("three vaults") << VaultList::data({vault("Team", "K1"), vault("Family", "K2"), vault("", "K3")})
                                      << false << false << QStringList{"Team", "Family", ""};
    }
    void showsEachStateOfTheList()
    {
        QFETCH(VaultList, vaults);
        QFETCH(bool, spinner);
        QFETCH(bool, create);
        QFETCH(QStringList, rows);
        // An unlocked user, so whether the create button shows depends only on the state of the
        // list.
        ListPage p(User(unlockedUser("alice")), vaults);
        QCOMPARE(p.shown("sharedVaultListLoadingKey"), spinner);
        QCOMPARE(p.shown("sharedVaultListCreateKey"), create);
        QCOMPARE(shownNames(*p.list), rows);
    }

    void rowsFollowTheList()
    {
        ListPage p(User(unlockedUser("alice")), VaultList::data({vault("Team", "K1"), vault("Family", "K2")}));
        // The first row is K1, "Team". The update below moves it to index 1 and renames it "Team
        // B". The pointer check then shows that rows are matched by key, not by name or position.
        SharedVaultListItem* team = p.list->items().first();
        p.f.read()(sharedVaultProvider)
            .setState(VaultList::data({vault("Family", "K2"), vault("Team B", "K1"), vault("Taxes", "K4")}));
        settle();
        QCOMPARE(shownNames(*p.list), (QStringList{"Family", "Team B", "Taxes"}));
        QCOMPARE(p.list->items().at(1), team); // the same row, renamed and moved
        // Dropping to the single vault K4 must destroy the K1 row, not just hide it. The lookup by
        // object name checks that.
        p.f.read()(sharedVaultProvider).setState(VaultList::data({vault("Taxes", "K4")}));
        settle();
        QCOMPARE(shownNames(*p.list), QStringList{"Taxes"});
        QVERIFY(!p.f.window->findChild<QWidget*>("SharedVaultListItemKey-K1"));
    }

    void theRowOpensTheVaultAndItsButtonTheSettings()
    {
        ListPage p(User(unlockedUser("alice")), VaultList::data({vault("Team", "K1"), vault("Family", "K2")}));
        // A click on the row body of K2 navigates to that vault's filesystem path.
        QTest::mouseClick(p.f.window->findChild<QWidget*>("SharedVaultListItemKey-K2"), Qt::LeftButton, {},
                          QPoint(60, 20));
        QCOMPARE(p.navigator->visited, QStringList{"/vaultFilesystem/K2"});
        // The three-dot button of K1 pushes no path. Visited stays as before, and the button opens
        // the settings for "Team" instead.
        QTest::mouseClick(p.f.window->findChild<QAbstractButton*>("sharedVaultListItemSettingsKey-K1"), Qt::LeftButton);
        QCOMPARE(p.navigator->visited, QStringList{"/vaultFilesystem/K2"});
        auto* settings = p.f.window->findChild<SharedVaultSettings*>(SharedVaultSettings::kKey);
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(settings->findChild<QLabel*>("EditSharedVaultNameLabelKey")->text(), QStringLiteral("Team"));
        // The keyboard reaches the row too.
        auto* row = p.f.window->findChild<QAbstractButton*>("SharedVaultListItemKey-K1");
        // Settings are dismissed with DONE first. Only then does the K1 row get tab focus and
        // Return, which adds "/vaultFilesystem/K1" as the second visit.
        settings->findChild<QAbstractButton*>("AlertDONEButton")->click();
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
        QCOMPARE(p.navigator->visited, (QStringList{"/vaultFilesystem/K2", "/vaultFilesystem/K1"}));
    }

    // Logged out leads to the register prompt. Unlocked opens the create dialog. Locked leads to
    // neither.
    void createSharedVaultByAccountState_data()
    {
        QTest::addColumn<User>("user");
        QTest::addColumn<bool>("registerPrompt");
        QTest::addColumn<bool>("createDialog");
        QTest::newRow("logged out") << User(LoggedOutUserAuth()) << true << false;
        QTest::newRow("unlocked") << User(unlockedUser("alice")) << false << true;
        QTest::newRow("locked") << User::locked({"alice"}) << false << false;
    }
    void createSharedVaultByAccountState()
    {
        QFETCH(User, user);
        QFETCH(bool, registerPrompt);
        QFETCH(bool, createDialog);
        // An empty list, so the create button is present, as the "no vault" row of the first test
        // shows.
        ListPage p(user, VaultList::data({}));
        QTest::mouseClick(p.f.window->findChild<QAbstractButton*>("sharedVaultListCreateKey"), Qt::LeftButton);
        settle();
        QCOMPARE(p.shown("RegisterModal"), registerPrompt);
        if (registerPrompt)
            QCOMPARE(p.f.window->findChild<QLabel*>("RegisterModalBody")->text(),
                     QStringLiteral("Register to save your files to your account."));
        // SharedVaultCore only exists once the create flow opened it, and then it must start on
        // its create page.
        auto* dialog = p.f.window->findChild<SharedVaultCore*>("SharedVaultCore");
        QCOMPARE(dialog != nullptr, createDialog);
        if (dialog) QCOMPARE(dialog->page(), PageName::create);
    }
};

QTEST_MAIN(SharedVaultsListTest)
#include "test_shared_vaults_list.moc"
