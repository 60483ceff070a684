// Viewing the phrase with the password, the phrase dialog's copying, and the phrase reset
// behind "DELETE" against the local backend.
#include "views/screens/authentication/mnemonic_pages.h"

#include "account_screen_support.h"
#include "constants.h"
#include "models/multi_page_forms.h"
#include "platform/ui/overlay_host.h"
#include "services/bip39_service.h"
#include "services/mnemonic_service.h"
#include "state/multi_page_form_provider.h"
#include "utils/crypto.h"
#include "views/screens/authentication/mnemonic_alert.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace vandrel;
using namespace vandrel::test;

namespace {
// Tests the phrase view at /key and the phrase reset at /forgot_mnemonic in windows kept by one
// ClientSession, whose local backend is cleared before each test. viewing() caches alice's
// password and phrase, then opens /key as her unlocked user; resetting() puts an
// UnlockNeedingMnemonic holding only the username on the form and reaches /forgot_mnemonic via
// /enter_mnemonic. The reset's confirmation is answered in advance through
// f.alerts().setNextAnswer, and keyChanges() lists the backend's changePubkey requests. The
// helpers in this namespace find the visible phrase dialog, read its phrase, and read a shown
// snack bar's text.
const QString kPassword = QStringLiteral("Password1!");
// The twelve-word phrase cached for alice in viewing(); the view tests expect exactly this text
// back, and the copy tests expect it on the clipboard.
const QString kPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");

// Only a visible MnemonicAlert is returned, so a hidden one left among the window's children reads
// as none shown; the first visible match wins, and nullptr means none.
MnemonicAlert* shownPhrase(ScreenFixture& f)
{
    const QList<MnemonicAlert*> alerts = f.window->findChildren<MnemonicAlert*>();
    for (MnemonicAlert* alert : alerts)
        if (alert->isVisible()) return alert;
    return nullptr;
}

QString phraseIn(MnemonicAlert* alert)
{
    // The phrase is the label inside a button named MnemonicAlertPhrase, the same control that a
    // tap copies in copyingThePhrase.
    return alert->findChild<QAbstractButton*>(QStringLiteral("MnemonicAlertPhrase"))->findChild<QLabel*>()->text();
}

QString snackText(ScreenFixture& f)
{
    // qobject_cast gives null when the snack bar is missing or not a QLabel, and a hidden snack
    // reads as empty, so the result is empty unless a message is on screen.
    auto* snack = qobject_cast<QLabel*>(f.host->snackBar());
    return snack && snack->isVisible() ? snack->text() : QString();
}
} // namespace

class MnemonicPagesTest : public QObject {
    Q_OBJECT

    ClientSession session_;
    // Declared after session_ because members are built in declaration order and screens_ is
    // constructed from session_.
    KeptWindows screens_{session_};

    // An unlocked account whose phrase this device holds, on the view page.
    ScreenFixture& viewing(Platform platform = Platform::Linux)
    {
        ScreenFixture& f = screens_.open({.platform = platform});
        // The password and phrase are cached, and the task awaited, before the page is shown, so
        // /key can check the password against them.
        awaitTask(f.c->read(mnemonicServiceProvider).cacheUserAndMnemonic(QStringLiteral("alice"), kPassword, kPhrase));
        f.show(unlockedUser(QStringLiteral("alice")));
        f.go(QStringLiteral("/key"));
        return f;
    }
    // A login on a new device whose user chose "Forgot Seed", on the reset page.
    ScreenFixture& resetting(const UnlockedUserAuth& account)
    {
        ScreenFixture& f = screens_.open();
        f.show(User::loggedOut());
        // Only the username is set on the form, and the page is then reached through
        // /enter_mnemonic, as it would be from the phrase screen.
        f.read()(multiPageFormProvider).set(UnlockNeedingMnemonic({.username = account.username()}));
        f.go(QStringLiteral("/enter_mnemonic"));
        f.go(QStringLiteral("/forgot_mnemonic"));
        return f;
    }
    // Every request the backend received on the changePubkey path since the last clearBackend().
    QList<ReceivedRequest> keyChanges() { return session_.backend.requestsTo(pathOf(kEndpoints().changePubkey)); }

private slots:
    // The backend is started once for the class, and init() clears it before each test so that
    // accounts and recorded requests do not carry over.
    void initTestCase() { QVERIFY(session_.startBackend()); }
    void init() { session_.clearBackend(); }

    void aWrongPasswordDoesNotShowThePhrase_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong") << "Password2!";
        QTest::newRow("empty") << "";
    }
    void aWrongPasswordDoesNotShowThePhrase()
    {
        QFETCH(QString, password);
        ScreenFixture& f = viewing();
        typeInto(f, QStringLiteral("ViewMnemonicEnterPasswordField"), password);
        clickKey(f, QStringLiteral("ViewMnemonicSubmitButtonKey"));
        // Both a wrong and an empty password must give the same Incorrect Password dialog and no
        // phrase.
        QTRY_VERIFY(openAlert(f));
        QCOMPARE(openAlert(f)->objectName(), QStringLiteral("ViewMnemonicErrorDialogKey"));
        QCOMPARE(alertText(openAlert(f), "AlertTitle"), QStringLiteral("Error"));
        QCOMPARE(alertText(openAlert(f), "AlertBody"), QStringLiteral("Incorrect Password"));
        QVERIFY(!shownPhrase(f));
    }

    void thePasswordShowsThePhrase()
    {
        ScreenFixture& f = viewing();
        QCOMPARE(fieldOf(f, QStringLiteral("ViewMnemonicEnterPasswordField"))->echoMode(), QLineEdit::Password);
        typeInto(f, QStringLiteral("ViewMnemonicEnterPasswordField"), kPassword);
        clickKey(f, QStringLiteral("ViewMnemonicSubmitButtonKey"));
        // The phrase appears only after the submit, so QTRY_VERIFY waits for it instead of
        // checking at once.
        QTRY_VERIFY(shownPhrase(f));
        QCOMPARE(shownPhrase(f)->objectName(), QStringLiteral("MnemonicAlertDialog"));
        QCOMPARE(phraseIn(shownPhrase(f)), kPhrase);
        QCOMPARE(currentPath(f), QStringLiteral("/key")); // the page stays underneath

        QTest::mouseClick(shownPhrase(f)->findChild<QAbstractButton*>(QStringLiteral("AlertOKButton")), Qt::LeftButton);
        settle();
        QVERIFY(!shownPhrase(f));
        QCOMPARE(currentPath(f), QStringLiteral("/key"));
    }

    // COPY and a tap on the phrase both copy it; only COPY is counted.
    void copyingThePhrase_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("counted");
        QTest::newRow("COPY") << "AlertCopyButton" << true;
        QTest::newRow("the phrase") << "MnemonicAlertPhrase" << false;
    }
    void copyingThePhrase()
    {
        QFETCH(QString, control);
        QFETCH(bool, counted);
        ScreenFixture& f = viewing(Platform::Android);
        // The clipboard is emptied first, so the later comparison can only pass through the click.
        QGuiApplication::clipboard()->clear();
        // The dialog is opened directly on the top screen, under the object name the view page
        // uses, with no password typed.
        showMnemonicAlert(f.router().topScreen(), kPhrase, QStringLiteral("MnemonicAlertDialog"));
        QTest::mouseClick(shownPhrase(f)->findChild<QAbstractButton*>(control), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), kPhrase);
        QCOMPARE(snackText(f), QStringLiteral("Text Copied!"));
        settle();
        // The clipboard and the snack are checked at once, and the analytics event only after
        // settle().
        QCOMPARE(f.analytics().events.contains(QStringLiteral("mnemonic_view_clipboard_copy")), counted);
        QVERIFY(shownPhrase(f)); // copying leaves the dialog open
    }

    void escapeClosesThePhrase()
    {
        ScreenFixture& f = viewing();
        showMnemonicAlert(f.router().topScreen(), kPhrase);
        // Escape is sent to whichever widget has focus once the dialog is shown, and it must close
        // the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        QVERIFY(!shownPhrase(f));
    }

    // Only the action with "DELETE" typed resets the phrase.
    void theResetWaitsForDelete_data()
    {
        // Three ways the reset must not go ahead: the dialog cancelled with DELETE typed, DELETE
        // in lower case, and nothing typed. The answer column holds an AlertAnswer as an int.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("typed");
        QTest::newRow("cancelled") << int(AlertAnswer::cancel) << "DELETE";
        QTest::newRow("lower case") << int(AlertAnswer::press) << "delete";
        QTest::newRow("nothing typed") << int(AlertAnswer::press) << "";
    }
    void theResetWaitsForDelete()
    {
        QFETCH(int, answer);
        QFETCH(QString, typed);
        const UnlockedUserAuth account = createAccount(session_.backend);
        ScreenFixture& f = resetting(account);
        typeInto(f, QStringLiteral("ForgotMnemonicEnterPasswordKey"), kPassword);
        // The answer and the typed text are set before the click, so the confirmation takes them
        // when it opens.
        f.alerts().setNextAnswer(AlertAnswer(answer), typed);
        clickKey(f, QStringLiteral("ForgotMnemonicSubmitButton"));
        QVERIFY(openAlert(f));
        QCOMPARE(openAlert(f)->objectName(), QStringLiteral("ForgotMnemonicAreYouSureDialog"));
        QCOMPARE(alertText(openAlert(f), "AlertTitle"), QStringLiteral("Are you sure?"));
        // The confirmation closes with its preset answer; after that there must be no busy state,
        // no changePubkey request, and the backend's public key must still be the account's own.
        QTRY_VERIFY(!openAlert(f));
        settle();
        QVERIFY(!shownScreen(f)->isBusy());
        QCOMPARE(keyChanges().size(), 0);
        QCOMPARE(session_.backend.state().account(account.username())->publicKey, account.publicKey());
    }

    // The new phrase is shown, over the busy page, before the vault.
    void theResetShowsTheNewPhraseBeforeTheVault()
    {
        const UnlockedUserAuth account = createAccount(session_.backend);
        ScreenFixture& f = resetting(account);
        typeInto(f, QStringLiteral("ForgotMnemonicEnterPasswordKey"), kPassword);
        f.alerts().setNextAnswer(AlertAnswer::press, QStringLiteral("DELETE"));
        clickKey(f, QStringLiteral("ForgotMnemonicSubmitButton"));
        QTRY_VERIFY(shownPhrase(f));
        // The new phrase has twelve words and differs from account.dek(), and the key pair derived
        // from it is already the backend's public key while the dialog is open over the busy
        // /forgot_mnemonic page.
        const QString phrase = phraseIn(shownPhrase(f));
        QCOMPARE(phrase.split(u' ').size(), 12);
        QVERIFY(phrase != account.dek());
        QCOMPARE(session_.backend.state().account(account.username())->publicKey,
                 getKeyPairFromMnemonic(phrase).address);
        QCOMPARE(currentPath(f), QStringLiteral("/forgot_mnemonic"));
        QVERIFY(shownScreen(f)->busyOverlay()->isVisible());

        // Only after OK does the route move to /, and the signed-in auth then carries the public
        // key derived from the new phrase.
        QTest::mouseClick(shownPhrase(f)->findChild<QAbstractButton*>(QStringLiteral("AlertOKButton")), Qt::LeftButton);
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QCOMPARE(f.auth().asUnlockedUserAuth().publicKey(), getKeyPairFromMnemonic(phrase).address);
    }

    void aRefusedResetIsShownWithoutTheOverlay()
    {
        const UnlockedUserAuth account = createAccount(session_.backend);
        ScreenFixture& f = resetting(account);
        // A password that is not the account's, with DELETE confirmed, makes the backend refuse
        // the reset.
        typeInto(f, QStringLiteral("ForgotMnemonicEnterPasswordKey"), QStringLiteral("Wrong#2026"));
        f.alerts().setNextAnswer(AlertAnswer::press, QStringLiteral("DELETE"));
        clickKey(f, QStringLiteral("ForgotMnemonicSubmitButton"));
        // Reading objectName only when an alert exists lets the comparison be retried until the
        // failure alert is the one open.
        QTRY_COMPARE(openAlert(f) ? openAlert(f)->objectName() : QString(),
                     QStringLiteral("ForgotMnemonicSubmitFailureAlert"));
        QCOMPARE(alertText(openAlert(f), "AlertBody"), QStringLiteral("Incorrect username or password"));
        QVERIFY(!shownScreen(f)->isBusy());
        QCOMPARE(currentPath(f), QStringLiteral("/forgot_mnemonic"));
        QCOMPARE(session_.backend.state().account(account.username())->publicKey, account.publicKey());
    }

    // Enter in the password field does what the page's Submit does.
    void enterInThePasswordFieldSubmits_data()
    {
        QTest::addColumn<bool>("onViewPage");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("view") << true << "ViewMnemonicEnterPasswordField"
                              << "MnemonicAlertDialog";
        QTest::newRow("reset") << false << "ForgotMnemonicEnterPasswordKey"
                               << "ForgotMnemonicAreYouSureDialog";
    }
    void enterInThePasswordFieldSubmits()
    {
        QFETCH(bool, onViewPage);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        ScreenFixture& f = onViewPage ? viewing() : resetting(createAccount(session_.backend));
        const QString path = currentPath(f);
        // Cancel answers the reset's confirmation so that no reset follows; the test needs only
        // the dialog to appear.
        f.alerts().setNextAnswer(AlertAnswer::cancel); // the reset's "Are you sure?"
        typeInto(f, field, kPassword);
        QTest::keyClick(fieldOf(f, field), Qt::Key_Return);
        // The expected dialog is found by object name anywhere under the window, and the route
        // must still be the one read before Return.
        QTRY_VERIFY(f.window->findChild<QWidget*>(shown));
        QCOMPARE(currentPath(f), path);
    }

    void theLinksLeave_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::newRow("back") << "BackPostKey"
                              << "/";
        // "Forgot Password" is the button's visible text, not an object name; the lookup below
        // handles that case.
        QTest::newRow("Forgot Password") << "Forgot Password"
                                         << "/password_reset";
    }
    void theLinksLeave()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        ScreenFixture& f = viewing();
        // If byKey finds nothing under that name, the loop takes the first button on the shown
        // screen whose text equals it; later matches are ignored once target is set.
        QAbstractButton* target = byKey<QAbstractButton>(f, button);
        for (QAbstractButton* b : shownScreen(f)->findChildren<QAbstractButton*>())
            if (!target && b->text() == button) target = b;
        QTest::mouseClick(target, Qt::LeftButton);
        QTRY_COMPARE(currentPath(f), path);
    }
};

// QTEST_MAIN supplies main(), and the .moc include builds the meta-object code for the class
// declared in this file.
QTEST_MAIN(MnemonicPagesTest)
#include "test_mnemonic_pages.moc"
