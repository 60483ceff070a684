// My vault: only the account's own files, the header alone for a logged-out user, the list
// and the grid switched with the hidden one inert, and its swipe back.
#include "views/screens/my_vault/my_vault_filesystem_page.h"

#include "support/file_records.h"
#include "support/screen_fixture.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/my_vault/file_view_switcher.h"
#include "views/components/my_vault/folder_item.h"

#include <QLabel>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// The scene loads four files: one owned by the key and uploaded, one under another key, one with
// no key, and one owned by the key that is still hashing. The page is built and settled in the
// constructor, so it is ready on return.
struct VaultScene {
    explicit VaultScene(const User& user)
    {
        navigator = new RecordingNavigator(f.window.get());
        f.auth().setState(user);
        const QString own = QStringLiteral("PublicKeyOfann");
        f.read()(ipfsFileProvider)
            .setState(AsyncValue<IpfsFileMap>::data(
                fileMap({IpfsFile(uploadedFile("mine", "/docs/mine.txt", own)),
                         IpfsFile(uploadedFile("shared", "/docs/shared.txt", "someVaultKey")),
                         IpfsFile(uploadedFile("old", "/docs/old.txt", std::nullopt)),
                         processingFile("hashing", "/docs/new.txt", own)})));
        page = f.add(new MyVaultFilesystemPage(f.read()));
        settle();
    }
    // Reads the keys in row order up to recordCount. On the grid, rowCount also counts filler
    // cells, so it is not used here.
    QStringList listed(FileListModel* model)
    {
        QStringList ids;
        for (int row = 0; row < model->recordCount(); ++row) ids.append(model->keyAt(row));
        return ids;
    }

    ScreenFixture f;
    RecordingNavigator* navigator;
    MyVaultFilesystemPage* page;
};

} // namespace

class MyVaultFilesystemPageTest : public QObject {
    Q_OBJECT
private slots:
    // Both views must list exactly the owned files, uploaded and hashing, in that order. The
    // other-key and no-key files are left out.
    void onlyTheAccountsOwnFilesAreShown()
    {
        VaultScene s(unlockedUser("ann"));
        QCOMPARE(s.listed(s.page->views()->list()->fileModel()), (QStringList{"mine", "hashing"}));
        QCOMPARE(s.listed(s.page->views()->grid()->fileModel()), (QStringList{"mine", "hashing"}));
        // The grid model adds FolderGridView::kEmptyCells filler cells after its two records.
        QCOMPARE(s.page->views()->grid()->fileModel()->rowCount(), 2 + FolderGridView::kEmptyCells);
    }

    // A logged-out user sees the back button and a visible "My Private Vault" title, while the
    // views stay hidden. The switch button still changes its icon when clicked.
    void aLoggedOutUserSeesTheHeaderAlone()
    {
        VaultScene s(User::loggedOut());
        QVERIFY(!s.page->views()->isVisible());
        QVERIFY(s.page->findChild<QWidget*>("myVaultFilesystemPageBackKey")->isVisible());
        bool titled = false;
        for (auto* label : s.page->findChildren<QLabel*>())
            titled = titled || (label->isVisible() && label->text() == "My Private Vault");
        QVERIFY(titled);
        QVERIFY(!s.page->views()->list()->isVisible());
        QVERIFY(!s.page->views()->grid()->isVisible());
        RoundedIconButton* change = s.page->views()->switchButton();
        const QString before = change->icon();
        change->click();
        QVERIFY(change->icon() != before);
    }

    void theHiddenViewTakesNoTaps()
    {
        VaultScene s(unlockedUser("ann"));
        FileViewSwitcher* views = s.page->views();
        QVERIFY(views->isListMode());
        QCOMPARE(views->switchButton()->icon(), "view_module");
        // In list mode a tap where a grid cell lies lands on the list's row there.
        const QPoint cell =
            views->grid()->viewport()->mapTo(s.f.window.get(), views->grid()->itemRect("mine").center());
        QWidget* hit = s.f.window->childAt(cell);
        QVERIFY(hit == views->list()->viewport());
        views->switchButton()->click();
        QVERIFY(!views->isListMode());
        QCOMPARE(views->switchButton()->icon(), "view_list");
        // After switching, the same point hits the grid's viewport instead.
        QVERIFY(s.f.window->childAt(cell) == views->grid()->viewport());
        // Tapping an uploaded cell records one visit to its details route.
        QTest::mouseClick(views->grid()->viewport(), Qt::LeftButton, {}, views->grid()->itemRect("mine").center());
        QCOMPARE(s.navigator->visited, QStringList{"/details/mine"});
        // A cell still being hashed does not open.
        QTest::mouseClick(views->grid()->viewport(), Qt::LeftButton, {}, views->grid()->itemRect("hashing").center());
        QCOMPARE(s.navigator->visited.size(), 1);
    }

    // Alt+Left with focus on the list must trigger exactly one back.
    void altLeftGoesBack()
    {
        VaultScene s(unlockedUser("ann"));
        s.page->views()->list()->setFocus();
        QTest::keyClick(s.page->views()->list(), Qt::Key_Left, Qt::AltModifier);
        settle();
        QCOMPARE(s.navigator->backs, 1);
    }
};

QTEST_MAIN(MyVaultFilesystemPageTest)
#include "test_my_vault_filesystem_page.moc"
