// The lock screen against the local backend: the account list and its entries, an unlock of
// the chosen account, one unlock for two quick Submits, a wrong password, the removal of a
// saved user, the keyboard, and an answer that comes after the user left.
#include "views/screens/authentication/lock_screen.h"

#include "account_screen_support.h"
#include "constants.h"
#include "services/bip39_service.h"
#include "services/hive_service.h"
#include "services/mnemonic_service.h"
#include "state/ipfs_file_notifier.h"
#include "support/file_contents.h"
#include "support/file_size_limit.h"
#include "utils/crypto.h"

using namespace vandrel;
using namespace vandrel::test;

namespace {

// Every account lockedWith makes is created with this password, and its phrase is encrypted under
// it, so typing it unlocks.
const QString kPassword = QStringLiteral("Password1!");

// Object name of a username's entry in the opened user list.
QString itemKey(const QString& name)
{
    return QStringLiteral("LockScreenUserMenuItem") + name;
}

} // namespace

// Tests share session_'s backend through screens_. init clears it before each row, so logins()
// counts only the current row's requests.
class LockScreenTest : public QObject {
    Q_OBJECT

    ClientSession session_;
    // session_ is declared first, so it exists before this member is built from it.
    KeptWindows screens_{session_};

    // Accounts the backend knows, each saved on this device under its password; the lock
    // screen then shows them.
    ScreenFixture& lockedWith(const QStringList& names)
    {
        ScreenFixture& f = screens_.open();
        for (const QString& name : names) {
            // A fresh phrase per account; only its derived address goes to the backend.
            const QString phrase = Bip39Service().generateMnemonic();
            session_.backend.state().createAccount(
                {.username = name,
                 .email = name + QStringLiteral("@example.org"),
                 .phone = QStringLiteral("+1555%1").arg(++phones_, 7, 10, QLatin1Char('0')),
                 .password = kPassword,
                 .publicKey = getKeyPairFromMnemonic(phrase).address});
            // Waits for each write so that every name is saved before the lock screen reads them.
            awaitTask(
                f.c->read(hiveServiceProvider)
                    .writeUsernameAndEncryptedMnemonic(name, MnemonicService::encryptMnemonic(phrase, kPassword)));
        }
        // The names are shown in the order given; the list order and first selection follow it.
        f.show(User::locked(names));
        f.go(QStringLiteral("/lock_screen"));
        return f;
    }
    // The counter makes names unique within the run: unique("ann") then unique("ben") gives "ann1"
    // and "ben2".
    QString unique(const QString& name) { return name + QString::number(++made_); }
    int made_ = 0;
    int phones_ = 0;

    QList<ReceivedRequest> logins() { return session_.backend.requestsTo(pathOf(kEndpoints().login)); }
    // The LockScreen the fixture currently shows.
    LockScreen* screen(ScreenFixture& f) { return shownScreen<LockScreen>(f); }

private slots:
    // One backend serves the whole run; if it fails to start, every test stops here.
    void initTestCase() { QVERIFY(session_.startBackend()); }
    // Clears the backend before each test function and data row.
    void init() { session_.clearBackend(); }

    void theListShowsEveryAccountAndTheChosenOneUnlocks()
    {
        const QString a = unique("ann"), b = unique("ben");
        ScreenFixture& f = lockedWith({a, b});
        auto* menu = byKey<QAbstractButton>(f, QStringLiteral("LockScreenUserMenu"));
        // The menu starts on the first name given.
        QCOMPARE(menu->text(), a);
        QCOMPARE(screen(f)->selectedUsername(), a);

        QTest::mouseClick(menu, Qt::LeftButton);
        QWidget* list = byKey(f, QStringLiteral("LockScreenUserMenuList"));
        QVERIFY(list->isVisible());
        QCOMPARE(byKey<QAbstractButton>(f, itemKey(a))->text(), a);
        QCOMPARE(byKey<QAbstractButton>(f, itemKey(b))->text(), b);
        QVERIFY(byKey(f, itemKey(a))->y() < byKey(f, itemKey(b))->y()); // in the list's order
        QTest::mouseClick(byKey(f, itemKey(b)), Qt::LeftButton);
        // Choosing an entry closes the list, and the menu shows the chosen name.
        QVERIFY(!list->isVisible());
        QCOMPARE(menu->text(), b);

        typeInto(f, QStringLiteral("ViewMneumonicEnterPasswordKey"), kPassword);
        clickKey(f, QStringLiteral("LockScreenSubmitButton"));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QCOMPARE(f.auth().asUnlockedUserAuth().username(), b);
        QCOMPARE(logins().size(), 1);
        // The request names the chosen account, not the first one.
        QCOMPARE(QString::fromStdString(logins().first().json()["username"].get<std::string>()), b);
    }

    void aWrongPasswordIsRefused_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong") << "Password2!";
        // An empty password is refused the same way.
        QTest::newRow("empty") << "";
    }
    void aWrongPasswordIsRefused()
    {
        QFETCH(QString, password);
        ScreenFixture& f = lockedWith({unique("cat")});
        typeInto(f, QStringLiteral("ViewMneumonicEnterPasswordKey"), password);
        clickKey(f, QStringLiteral("LockScreenSubmitButton"));
        QTRY_VERIFY(openAlert(f));
        QCOMPARE(openAlert(f)->objectName(), QStringLiteral("UnlockFailureAlert"));
        QCOMPARE(alertText(openAlert(f), "AlertTitle"), QStringLiteral("Error"));
        QCOMPARE(alertText(openAlert(f), "AlertBody"), QStringLiteral("Incorrect password"));
        QVERIFY(!screen(f)->isBusy());
        // The field keeps what was typed.
        QCOMPARE(fieldOf(f, QStringLiteral("ViewMneumonicEnterPasswordKey"))->text(), password);
        QCOMPARE(currentPath(f), QStringLiteral("/lock_screen"));
        QVERIFY(f.auth().isLocked());
        QCOMPARE(logins().size(), 0); // the phrase did not open: nothing was sent
    }

    void twoQuickSubmitsUnlockOnce()
    {
        ScreenFixture& f = lockedWith({unique("dan")});
        typeInto(f, QStringLiteral("ViewMneumonicEnterPasswordKey"), kPassword);
        // Room to hold two requests, so a second unlock would be held too instead of answered.
        session_.backend.holdNext(pathOf(kEndpoints().login), 2);
        clickKey(f, QStringLiteral("LockScreenSubmitButton"));
        clickKey(f, QStringLiteral("LockScreenSubmitButton"));
        QTRY_COMPARE(session_.backend.heldCount(), 1);
        QVERIFY(screen(f)->isBusy());
        // The busy overlay is on screen while the request is held.
        QVERIFY(screen(f)->busyOverlay()->isVisible());
        session_.backend.releaseHeld();
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QCOMPARE(logins().size(), 1);
    }

    void enterInThePasswordUnlocks()
    {
        ScreenFixture& f = lockedWith({unique("eve")});
        typeInto(f, QStringLiteral("ViewMneumonicEnterPasswordKey"), kPassword);
        // Return in the password field submits, just as the button does.
        QTest::keyClick(fieldOf(f, QStringLiteral("ViewMneumonicEnterPasswordKey")), Qt::Key_Return);
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QVERIFY(f.auth().isUnlocked());
    }

    // Tab walks the screen top to bottom; the open list keeps the keyboard until Escape.
    void keyboard()
    {
        const QString a = unique("fay"), b = unique("gus");
        ScreenFixture& f = lockedWith({a, b});
        byKey(f, QStringLiteral("LockScreenUserMenu"))->setFocus(Qt::TabFocusReason);
        // Four Tabs from the menu give five entries.
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            // A widget without an object name is recorded by its button text, which is how "Forgot
            // Password" appears in the expected order.
            order << (now->objectName().isEmpty() ? qobject_cast<QAbstractButton*>(now)->text() : now->objectName());
        }
        QCOMPARE(order, (QStringList{"LockScreenUserMenu", "LockScreenLogoutButton", "ViewMneumonicEnterPasswordKey",
                                     "Forgot Password", "LockScreenSubmitButton"}));

        QWidget* menu = byKey(f, QStringLiteral("LockScreenUserMenu"));
        menu->setFocus(Qt::TabFocusReason);
        // Return opens the list and moves focus to its first entry.
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(byKey(f, QStringLiteral("LockScreenUserMenuList"))->isVisible());
        QCOMPARE(QApplication::focusWidget(), byKey(f, itemKey(a)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), byKey(f, itemKey(b)));
        // Escape closes the list, returns focus to the menu and leaves the selection on a, even
        // though focus had moved to b.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!byKey(f, QStringLiteral("LockScreenUserMenuList"))->isVisible());
        QCOMPARE(QApplication::focusWidget(), menu);
        QCOMPARE(screen(f)->selectedUsername(), a);

        // Return, then Down, then Return picks b.
        QTest::keyClick(menu, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(screen(f)->selectedUsername(), b);
    }

    void aTapOutsideClosesTheList()
    {
        ScreenFixture& f = lockedWith({unique("hal")});
        clickKey(f, QStringLiteral("LockScreenUserMenu"));
        QVERIFY(byKey(f, QStringLiteral("LockScreenUserMenuList"))->isVisible());
        LockScreen* lock = screen(f);
        // Clicks four pixels in from the screen's bottom-left corner, away from the list.
        QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(4, lock->height() - 4));
        QVERIFY(!byKey(f, QStringLiteral("LockScreenUserMenuList"))->isVisible());
    }

    // Removing a saved user: with one left the lock screen shows it; with none the vault
    // opens anonymously; either way the removed one is gone from the store.
    void removingASavedUser_data()
    {
        QTest::addColumn<int>("saved");
        QTest::newRow("one left") << 2;
        // A single saved user leaves none after the removal.
        QTest::newRow("none left") << 1;
    }
    void removingASavedUser()
    {
        QFETCH(int, saved);
        QStringList names{unique("ida")};
        if (saved == 2) names << unique("jon");
        ScreenFixture& f = lockedWith(names);
        // The confirmation is answered in advance; the first, selected name is the one removed.
        f.alerts().setNextAnswer(AlertAnswer::press);
        clickKey(f, QStringLiteral("LockScreenLogoutButton"));
        const QStringList left = names.mid(1);
        HiveService& hive = f.c->read(hiveServiceProvider);
        // Retried because the removal finishes after the click; the store must then list only the
        // rest.
        QTRY_COMPARE(awaitTask(hive.readUsernames()), left);
        // The removed user's encrypted phrase is gone as well as the name.
        QCOMPARE(awaitTask(hive.readEncryptedMnemonic(names.first())), std::nullopt);
        if (left.isEmpty()) {
            QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
            QVERIFY(f.auth().isLoggedOut());
            QTRY_VERIFY(f.c->read(ipfsFileProvider).state().hasValue()); // the anonymous list
        } else {
            settle();
            QCOMPARE(currentPath(f), QStringLiteral("/lock_screen"));
            QCOMPARE(f.auth().asLockedUserAuth().usernames(), left);
            QCOMPARE(byKey<QAbstractButton>(f, QStringLiteral("LockScreenUserMenu"))->text(), left.first());
            QCOMPARE(screen(f)->selectedUsername(), left.first());
        }
    }

    void cancellingTheRemovalKeepsEverything()
    {
        const QStringList names{unique("kim"), unique("lee")};
        ScreenFixture& f = lockedWith(names);
        f.alerts().setNextAnswer(AlertAnswer::cancel);
        clickKey(f, QStringLiteral("LockScreenLogoutButton"));
        QTRY_VERIFY(!openAlert(f));
        settle();
        // Both the store and the lock state still list both users, in order.
        QCOMPARE(awaitTask(f.c->read(hiveServiceProvider).readUsernames()), names);
        QCOMPARE(f.auth().asLockedUserAuth().usernames(), names);
    }

#ifdef Q_OS_UNIX
    // The disk refuses the removal: the screen says so and the user stays saved and shown.
    void aRefusedRemovalKeepsTheUserAndSaysWhy()
    {
        const QStringList names{unique("ned"), unique("ola")};
        ScreenFixture& f = lockedWith(names);
        const QString store = f.dir.filePath(QStringLiteral("mnemonic.hive"));
        // The store's bytes before the attempt, to show they are unchanged afterwards.
        const QByteArray before = contentsOf(store);
        f.alerts().setNextAnswer(AlertAnswer::press);
        {
            // The limit is sized to the store's current contents and lasts only for this block, so
            // the removal runs under it and the reads below do not.
            const FileSizeLimit full(before.size());
            clickKey(f, QStringLiteral("LockScreenLogoutButton"));
            QTRY_COMPARE(alertText(openAlert(f), "AlertTitle"), QStringLiteral("Could not remove the saved user"));
        }
        const QString body = alertText(openAlert(f), "AlertBody");
        QVERIFY2(body.startsWith(QStringLiteral("This device could not forget \"%1\", so it stays saved. Could not "
                                                "write")
                                     .arg(names.first())),
                 qPrintable(body));
        // The file is byte-for-byte what it was.
        QCOMPARE(contentsOf(store), before);
        QCOMPARE(awaitTask(f.c->read(hiveServiceProvider).readUsernames()), names);
        QCOMPARE(f.auth().asLockedUserAuth().usernames(), names);
        QCOMPARE(currentPath(f), QStringLiteral("/lock_screen"));
        QCOMPARE(byKey<QAbstractButton>(f, QStringLiteral("LockScreenUserMenu"))->text(), names.first());
    }
#endif

    // The user went to reset the password before the backend answered: the answer changes
    // nothing on screen.
    void anAnswerAfterLeavingChangesNothing()
    {
        ScreenFixture& f = lockedWith({unique("max")});
        typeInto(f, QStringLiteral("ViewMneumonicEnterPasswordKey"), kPassword);
        // Holds the single login request so the user can leave first.
        session_.backend.holdNext(pathOf(kEndpoints().login));
        clickKey(f, QStringLiteral("LockScreenSubmitButton"));
        QTRY_COMPARE(session_.backend.heldCount(), 1);
        f.go(QStringLiteral("/password_reset"));
        // Waits until the LockScreen itself is destroyed before the answer is released.
        QTRY_VERIFY(!f.window->findChild<LockScreen*>());
        session_.backend.releaseHeld();
        // The held request has been answered.
        QTRY_COMPARE(session_.backend.heldCount(), 0);
        QTRY_VERIFY(f.auth().isUnlocked()); // the account state machine finished its unlock
        settle();
        // The user stays on /password_reset with no alert, even though the account ended up
        // unlocked.
        QCOMPARE(currentPath(f), QStringLiteral("/password_reset"));
        QVERIFY(!openAlert(f));
    }
};

// Builds the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(LockScreenTest)
#include "test_lock_screen.moc"
