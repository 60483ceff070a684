// A new user's first road through the real application against the local backend, by keys
// and by clicks on what the window shows: a click goes to the centre of a control only once
// that control is painted there, above everything else. Register (the cursor waits in the first
// field of each form), three files chosen with one deleted before its turn, a search whose
// results follow a rename and a delete, a shared vault renamed by Enter and its invitation
// copied, two-factor on, then a two-factor login on a new device with the twelve words, after
// which the phrase page is empty. Time is the backend's fake clock, moved over the pauses
// between uploads.
#include "constants.h"
#include "state/ipfs_file_notifier.h"
#include "state/search_providers.h"
#include "state/shared_vault_notifier.h"
#include "support/overlays.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/upload_action.h"
#include "views/screens/home/home_page.h"
#include "views/screens/search/search_page.h"

#include "views/screens/authentication/account_screen_support.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

using namespace vandrel;
using namespace vandrel::test;

namespace {

const QString kPassword = QStringLiteral("Vault#2026");

QWidget* focused()
{
    return QApplication::focusWidget();
}
QString focusedKey()
{
    return focused() ? focused()->objectName() : QString();
}

// Whether a user sees the widget at that point of it: shown, and the topmost thing there.
bool seenAt(QWidget* widget, QPoint at)
{
    if (!widget || !widget->isVisible() || widget->visibleRegion().isEmpty()) return false;
    QWidget* window = widget->window();
    QWidget* top = window->childAt(widget->mapTo(window, at));
    return top == widget || widget->isAncestorOf(top);
}

// Clicks the centre of the control of that key once it is painted there; false when it never is.
bool clickSeen(ScreenFixture& f, const QString& key)
{
    QWidget* widget = nullptr;
    const bool seen = QTest::qWaitFor([&] {
        widget = nullptr;
        for (QWidget* candidate : f.window->findChildren<QWidget*>(key))
            if (seenAt(candidate, candidate->rect().center())) widget = candidate;
        return widget != nullptr;
    });
    if (!seen) return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
    return true;
}

// Clicks the row of a request id in a file list once it is painted; false when it never is.
bool clickRow(FileListView* list, const QString& reqId)
{
    if (!QTest::qWaitFor([&] {
            return list->itemRect(reqId).isValid() && seenAt(list->viewport(), list->itemRect(reqId).center());
        }))
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->itemRect(reqId).center());
    settle();
    return true;
}

template <typename S>
S* shown(ScreenFixture& f)
{
    for (S* screen : f.window->findChildren<S*>())
        if (screen->isVisible()) return screen;
    return nullptr;
}

IpfsFileMap files(ScreenFixture& f)
{
    const IpfsFileMap* held = f.read()(ipfsFileProvider).state().valueOrNull();
    return held ? *held : IpfsFileMap();
}

QString reqIdOf(ScreenFixture& f, const QString& name)
{
    const IpfsFileMap held = files(f);
    for (const auto& [reqId, file] : held.entries())
        if (file.fullpath().endsWith(name)) return reqId;
    return {};
}

// Whether the vault holds that many records, all stored; moves the fake clock on by an eighth
// of the pause between uploads on each look.
bool holdsStored(ScreenFixture& f, qsizetype count)
{
    f.clock.advance(kUploadPause / 8);
    const IpfsFileMap held = files(f);
    if (held.size() != count) return false;
    for (const auto& [reqId, file] : held.entries())
        if (!std::holds_alternative<UploadedFile>(file.variant())) return false;
    return true;
}

// The paths the search results show, in their order.
QStringList resultPaths(SearchPage* search)
{
    QStringList paths;
    if (!search || !search->results()->isVisible()) return paths;
    const FileListModel* model = search->results()->fileModel();
    for (int row = 0; row < model->recordCount(); ++row) paths.append(model->recordAt(row)->fullpath());
    return paths;
}

} // namespace

class NewUserStory : public QObject {
    Q_OBJECT

    ClientSession session_;
    KeptWindows devices_{session_};

private slots:
    void initTestCase() { QVERIFY(session_.startBackend()); }

    void aNewUsersRoad()
    {
        TestBackend& backend = session_.backend;
        ScreenFixture& f = devices_.open();
        f.startApp();
        QVERIFY(f.auth().isLoggedOut());

        // Registering from the create button's prompt; the keys go where the cursor waits.
        QVERIFY(clickSeen(f, QStringLiteral("speedDialCreateKey")));
        QVERIFY(clickSeen(f, QStringLiteral("AddFilesButtonKey")));
        QVERIFY(clickSeen(f, QStringLiteral("CreateAccountKey")));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/register"));
        QTRY_COMPARE(focusedKey(), QStringLiteral("SignUpEmailKey"));
        QTest::keyClicks(focused(), QStringLiteral("newuser@example.org"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(focusedKey(), QStringLiteral("SignUpPhoneKey"));
        QTest::keyClicks(focused(), QStringLiteral("2025550199"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_COMPARE(currentPath(f), QStringLiteral("/register/register2"));
        QTRY_COMPARE(focusedKey(), QStringLiteral("SignUpUsernameKey"));
        for (const QString& typed : {QStringLiteral("newuser"), kPassword, kPassword}) {
            QTest::keyClicks(focused(), typed);
            QTest::keyClick(focused(), Qt::Key_Tab);
        }
        QVERIFY(clickSeen(f, QStringLiteral("SignUpFinalButtonKey")));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/register/sms_verify"));
        QTRY_COMPARE(focusedKey(), QStringLiteral("AuthCodeKey"));
        QTest::keyClicks(focused(), backend.lastSmsCode(QStringLiteral("+12025550199")));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_COMPARE(currentPath(f), QStringLiteral("/onboarding"));
        QTRY_VERIFY(f.auth().isUnlocked());
        const QString phrase = f.auth().asUnlockedUserAuth().dek();

        // The phrase page: Tab goes from Copy straight to the box, Space ticks it, and Next
        // leads to the vault.
        QVERIFY(clickSeen(f, QStringLiteral("MnemonicCopyKey")));
        QCOMPARE(QGuiApplication::clipboard()->text(), phrase);
        f.window->findChild<QWidget*>(QStringLiteral("MnemonicCopyKey"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focusedKey(), QStringLiteral("ConfirmMnemonicCopyKey"));
        QTest::keyClick(focused(), Qt::Key_Space);
        QVERIFY(clickSeen(f, QStringLiteral("NextTourKey")));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QTRY_VERIFY(f.read()(ipfsFileProvider).state().hasValue());

        // Three files chosen; the second is deleted before its turn. It is named in an alert
        // and the third still goes.
        QStringList chosen;
        for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"}) {
            const QString path = f.dir.filePath(QString::fromLatin1(name));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(QByteArray(name).repeated(50)) > 0);
            chosen << path;
        }
        f.files().setNextFiles({chosen[0], chosen[1], chosen[2]});
        QVERIFY(clickSeen(f, QStringLiteral("speedDialCreateKey")));
        QVERIFY(clickSeen(f, QStringLiteral("AddFilesButtonKey")));
        QTRY_VERIFY(!reqIdOf(f, "alpha.txt").isEmpty());
        QVERIFY(QFile::remove(chosen[1]));
        QTRY_VERIFY_WITH_TIMEOUT(holdsStored(f, 2), 30000);
        QTRY_COMPARE(openAlerts(f), QStringList{"Error: Could not upload beta.txt: Cannot find file " + chosen[1]});
        QVERIFY(clickSeen(f, QStringLiteral("AlertOKButton")));
        QTRY_VERIFY(openAlerts(f).isEmpty());
        const QString alpha = reqIdOf(f, "alpha.txt");
        const QString gamma = reqIdOf(f, "gamma.txt");
        QVERIFY(!gamma.isEmpty());

        // A search for both; one is renamed and the other deleted from the results.
        QVERIFY(clickSeen(f, QStringLiteral("NavigationButton1")));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/search"));
        QTRY_COMPARE(focusedKey(), QStringLiteral("SearchBarInputKey"));
        QTest::keyClicks(focused(), QStringLiteral(".txt"));
        QTRY_COMPARE(resultPaths(shown<SearchPage>(f)), (QStringList{chosen[2], chosen[0]}));
        QVERIFY(clickRow(shown<SearchPage>(f)->results(), alpha));
        QTRY_COMPARE(currentPath(f), "/details/" + alpha);
        QTRY_COMPARE(focusedKey(), QStringLiteral("FileNameKey"));
        QTest::keyClicks(focused(), QStringLiteral("notes"));
        QTest::keyClick(focused(), Qt::Key_Return);
        const QString renamed = f.dir.filePath(QStringLiteral("notes.txt"));
        QTRY_COMPARE(files(f).find(alpha)->fullpath(), renamed);
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_COMPARE(currentPath(f), QStringLiteral("/search"));
        QTRY_COMPARE(resultPaths(shown<SearchPage>(f)), (QStringList{chosen[2], renamed}));

        QVERIFY(clickRow(shown<SearchPage>(f)->results(), gamma));
        QTRY_COMPARE(currentPath(f), "/details/" + gamma);
        QVERIFY(clickSeen(f, QStringLiteral("DeleteFileKey")));
        QVERIFY(clickSeen(f, QStringLiteral("AlertOKButton")));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/search"));
        QTRY_COMPARE(resultPaths(shown<SearchPage>(f)), QStringList{renamed});

        // The old names find nothing: no ghost to click, and the overview is back.
        for (const QString& oldName : {QStringLiteral("alpha"), QStringLiteral("gamma")}) {
            QLineEdit* field = fieldOf(f, QStringLiteral("SearchBarInputKey"));
            field->selectAll();
            QTest::keyClicks(field, oldName);
            QTRY_COMPARE(f.read()(searchTermProvider).value(), oldName);
            QTRY_VERIFY(resultPaths(shown<SearchPage>(f)).isEmpty());
            QTRY_VERIFY(shown<SearchPage>(f)->overview()->isVisible());
        }

        // A shared vault: made from the create button, renamed by Enter (the focus stays on
        // the pencil), and its invitation copied with the notice shown.
        QVERIFY(clickSeen(f, QStringLiteral("speedDialCreateKey")));
        QVERIFY(clickSeen(f, QStringLiteral("CreateSharedVaultKey")));
        QVERIFY(clickSeen(f, QStringLiteral("SharedVaultNameKey")));
        QTest::keyClicks(focused(), QStringLiteral("Team"));
        QVERIFY(clickSeen(f, QStringLiteral("SharedMnemonicCoreButtonKey")));
        QTRY_COMPARE(f.read()(sharedVaultProvider).state().valueOrNull()
                         ? f.read()(sharedVaultProvider).state().valueOrNull()->size()
                         : 0,
                     1);
        const SharedVault vault = f.read()(sharedVaultProvider).state().valueOrNull()->first();
        QVERIFY(clickSeen(f, "sharedVaultListItemSettingsKey-" + vault.publicKey()));
        QVERIFY(clickSeen(f, QStringLiteral("EditSharedVaultNameButtonKey")));
        QCOMPARE(focusedKey(), QStringLiteral("EditSharedVaultNameTextKey"));
        QTest::keyClicks(focused(), QStringLiteral("Team B"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_COMPARE(f.read()(sharedVaultProvider).getSharedVaultByPublicKey(vault.publicKey())->name(),
                     QStringLiteral("Team B"));
        QTRY_VERIFY(backend.state().sharedVault(vault.publicKey()).has_value());
        QTRY_COMPARE(focusedKey(), QStringLiteral("EditSharedVaultNameButtonKey"));
        QVERIFY(clickSeen(f, QStringLiteral("editSharedVaultAddNewMemberKey")));
        QTRY_COMPARE(snackText(f), QStringLiteral("Text Copied!"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 "Join my shared file vault using this seed phrase: \n\n" + vault.mnemonic());
        QVERIFY(clickSeen(f, QStringLiteral("AlertDONEButton")));
        QTRY_VERIFY(openAlerts(f).isEmpty());

        // Two-factor on, from the profile.
        QVERIFY(clickSeen(f, QStringLiteral("NavigationButton2")));
        QVERIFY(clickSeen(f, QStringLiteral("SettingsProfileKey")));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/settings_profile"));
        QVERIFY(clickSeen(f, QStringLiteral("TwoFactorToggleKey")));
        QTRY_COMPARE(backend.state().account(QStringLiteral("newuser"))->twoFactor, 1);

        // A new device: the login, the twelve words, the code; the words are gone after.
        ScreenFixture& other = devices_.open();
        other.startApp();
        other.go(QStringLiteral("/login"));
        QTRY_COMPARE(focusedKey(), QStringLiteral("LoginUserKey"));
        QTest::keyClicks(focused(), QStringLiteral("newuser"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTest::keyClicks(focused(), kPassword);
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_COMPARE(currentPath(other), QStringLiteral("/enter_mnemonic"));
        QTRY_COMPARE(focusedKey(), QStringLiteral("MneumonicField0UserKey"));
        for (const QString& word : phrase.split(u' ')) {
            QTest::keyClicks(focused(), word);
            QTest::keyClick(focused(), Qt::Key_Return);
        }
        QTRY_COMPARE(currentPath(other), QStringLiteral("/login/sms_verify"));
        QTRY_COMPARE(focusedKey(), QStringLiteral("VerifyCodedKey"));
        QTest::keyClicks(focused(), backend.lastSmsCode(QStringLiteral("+12025550199")));
        QVERIFY(clickSeen(other, QStringLiteral("SubmitButtonKey")));
        QTRY_COMPARE(currentPath(other), QStringLiteral("/"));
        QTRY_VERIFY(other.auth().isUnlocked());
        other.go(QStringLiteral("/enter_mnemonic"));
        for (int i = 0; i < 12; ++i)
            QCOMPARE(fieldOf(other, QStringLiteral("MneumonicField%1UserKey").arg(i))->text(), QString());
    }
};

QTEST_MAIN(NewUserStory)
#include "test_new_user_story.moc"
