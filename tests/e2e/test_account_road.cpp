// A user's road through the account screens, end to end in the real application root against
// the local backend, driven by keys as a user drives the window: register over two screens
// and verify the SMS code; log out and come back through the lock screen; remove a saved
// user; log in on a new device with the twelve words; a two-factor login; a phrase reset
// after "Forgot Seed"; viewing the phrase. The SMS codes are read from the local backend, as
// scripts/run prints them. No password, phrase or code reaches the console, the analytics
// events or the store in clear.
#include "constants.h"
#include "services/bip39_service.h"
#include "services/hive_service.h"
#include "support/log_capture.h"
#include "utils/crypto.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/screens/authentication/lock_screen.h"
#include "views/screens/authentication/mnemonic_alert.h"

#include "views/screens/authentication/account_screen_support.h"

#include <QDirIterator>
#include <QFile>

using namespace vandrel;
using namespace vandrel::test;

#define STOP_IF_FAILED()                                                                                               \
    do {                                                                                                               \
        if (QTest::currentTestFailed()) return;                                                                        \
    } while (false)

namespace {

const QString kPassword = QStringLiteral("Vault#2026");

struct Account {
    QString username;
    QString email;
    QString phone;
    QString phrase;
};

QString wordKey(int index)
{
    return QStringLiteral("MneumonicField%1UserKey").arg(index);
}

MnemonicAlert* shownPhrase(ScreenFixture& f)
{
    for (MnemonicAlert* alert : f.window->findChildren<MnemonicAlert*>())
        if (alert->isVisible()) return alert;
    return nullptr;
}

QString phraseIn(MnemonicAlert* alert)
{
    return alert->findChild<QAbstractButton*>(QStringLiteral("MnemonicAlertPhrase"))->findChild<QLabel*>()->text();
}

void pressAlertButton(ScreenFixture& f, const QString& label)
{
    QTest::mouseClick(openAlert(f)->button(label), Qt::LeftButton);
    settle();
}

} // namespace

class AccountRoadTest : public QObject {
    Q_OBJECT

    ClientSession session_;
    KeptWindows devices_{session_};
    std::vector<ScreenFixture*> opened_;
    std::unique_ptr<LogCapture> console_;
    QStringList secrets_;
    int made_ = 0;

    // A new installation of the client: its own documents directory, the application started.
    ScreenFixture& newDevice()
    {
        ScreenFixture& f = devices_.open();
        opened_.push_back(&f);
        f.startApp();
        return f;
    }
    Account newIdentity()
    {
        ++made_;
        return {QStringLiteral("roadie%1").arg(made_), QStringLiteral("roadie%1@example.org").arg(made_),
                QStringLiteral("202555%1").arg(made_, 4, 10, QLatin1Char('0')), QString()};
    }
    // An account the backend knows whose phrase no device holds.
    Account knownAccount(int twoFactor = 0)
    {
        Account account = newIdentity();
        account.phrase = Bip39Service().generateMnemonic();
        secrets_ << account.phrase;
        session_.backend.state().createAccount({.username = account.username,
                                                .email = account.email,
                                                .phone = "+1" + account.phone,
                                                .password = kPassword,
                                                .publicKey = getKeyPairFromMnemonic(account.phrase).address,
                                                .twoFactor = twoFactor});
        return account;
    }
    QString codeFor(const QString& phone)
    {
        const QString code = session_.backend.lastSmsCode(phone);
        secrets_ << code;
        return code;
    }

    // From the landing page through both registration steps and the SMS code to the onboarding.
    Account registerOn(ScreenFixture& f)
    {
        Account account = newIdentity();
        f.go(QStringLiteral("/landing"));
        clickKey(f, QStringLiteral("SignUpButtonKey"));
        [&] { QTRY_COMPARE(currentPath(f), QStringLiteral("/register")); }();
        typeInto(f, QStringLiteral("SignUpEmailKey"), account.email);
        QTest::keyClick(fieldOf(f, QStringLiteral("SignUpEmailKey")), Qt::Key_Return); // on to the phone
        QTest::keyClicks(QApplication::focusWidget(), account.phone);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the phone's submit
        [&] { QTRY_COMPARE(currentPath(f), QStringLiteral("/register/register2")); }();
        typeInto(f, QStringLiteral("SignUpUsernameKey"), account.username);
        typeInto(f, QStringLiteral("SignUpPasswordKey"), kPassword);
        typeInto(f, QStringLiteral("ConfirmPasswordKey"), kPassword);
        clickKey(f, QStringLiteral("SignUpFinalButtonKey"));
        [&] { QTRY_COMPARE(currentPath(f), QStringLiteral("/register/sms_verify")); }();
        typeInto(f, QStringLiteral("AuthCodeKey"), codeFor("+1" + account.phone));
        QTest::keyClick(fieldOf(f, QStringLiteral("AuthCodeKey")), Qt::Key_Return);
        [&] { QTRY_COMPARE(currentPath(f), QStringLiteral("/onboarding")); }();
        [&] { QTRY_VERIFY(f.auth().isUnlocked()); }();
        account.phrase = f.auth().isUnlocked() ? f.auth().asUnlockedUserAuth().dek() : QString();
        secrets_ << account.phrase;
        // The phrase is cached under the password behind the next screen.
        [&] {
            QTRY_VERIFY(awaitTask(f.c->read(hiveServiceProvider).readEncryptedMnemonic(account.username)).has_value());
        }();
        return account;
    }

    // The login page, then the twelve words typed one field after another.
    void logInWithWords(ScreenFixture& f, const QString& identifier, const QString& phrase)
    {
        f.go(QStringLiteral("/login"));
        typeInto(f, QStringLiteral("LoginUserKey"), identifier);
        typeInto(f, QStringLiteral("LoginPasswordKey"), kPassword);
        clickKey(f, QStringLiteral("LoginButtonKey"));
        [&] { QTRY_COMPARE(currentPath(f), QStringLiteral("/enter_mnemonic")); }();
        const QStringList words = phrase.split(u' ');
        QTest::mouseClick(fieldOf(f, wordKey(0)), Qt::LeftButton);
        for (const QString& word : words) {
            QTest::keyClicks(QApplication::focusWidget(), word);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // on to the next word
        }
        clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
    }

    // The lock screen of a device: the saved user, then the password typed and Enter.
    void unlockOnTheLockScreen(ScreenFixture& f, const QString& password)
    {
        typeInto(f, QStringLiteral("ViewMneumonicEnterPasswordKey"), password);
        QTest::keyClick(fieldOf(f, QStringLiteral("ViewMneumonicEnterPasswordKey")), Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(session_.startBackend());
        console_ = std::make_unique<LogCapture>();
        secrets_ << kPassword;
    }

    void registerAndVerify()
    {
        ScreenFixture& f = newDevice();
        QVERIFY(f.auth().isLoggedOut());
        const Account account = registerOn(f);
        STOP_IF_FAILED();
        QCOMPARE(f.auth().asUnlockedUserAuth().username(), account.username);
        QCOMPARE(f.auth().asUnlockedUserAuth().email(), account.email);
        QCOMPARE(session_.backend.state().account(account.username)->publicKey,
                 getKeyPairFromMnemonic(account.phrase).address);
    }

    // The settings page's logout locks the account; the lock screen then shows the saved
    // user, refuses a wrong password and takes the right one.
    void logOutFromSettingsAndComeBack()
    {
        ScreenFixture& f = newDevice();
        const Account account = registerOn(f);
        STOP_IF_FAILED();
        f.go(QStringLiteral("/settings"));
        QCOMPARE(currentPath(f), QStringLiteral("/settings"));
        awaitTask(f.auth().lock());
        f.go(QStringLiteral("/lock_screen"));
        QCOMPARE(currentPath(f), QStringLiteral("/lock_screen"));
        QCOMPARE(byKey<QAbstractButton>(f, QStringLiteral("LockScreenUserMenu"))->text(), account.username);

        unlockOnTheLockScreen(f, QStringLiteral("Wrong#2026"));
        QTRY_VERIFY(openAlert(f));
        QCOMPARE(alertText(openAlert(f), "AlertBody"), QStringLiteral("Incorrect password"));
        pressAlertButton(f, QStringLiteral("OK"));
        QVERIFY(f.auth().isLocked());

        fieldOf(f, QStringLiteral("ViewMneumonicEnterPasswordKey"))->clear();
        unlockOnTheLockScreen(f, kPassword);
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QCOMPARE(f.auth().asUnlockedUserAuth().username(), account.username);
        QCOMPARE(f.auth().asUnlockedUserAuth().dek(), account.phrase);
    }

    void removeASavedUser()
    {
        ScreenFixture& f = newDevice();
        const Account account = registerOn(f);
        STOP_IF_FAILED();
        awaitTask(f.auth().lock());
        f.go(QStringLiteral("/lock_screen"));
        clickKey(f, QStringLiteral("LockScreenLogoutButton"));
        QVERIFY(openAlert(f));
        QCOMPARE(alertText(openAlert(f), "AlertTitle"),
                 QStringLiteral("Are you sure you want to remove this saved user?"));
        pressAlertButton(f, QStringLiteral("OK"));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QVERIFY(f.auth().isLoggedOut());
        HiveService& hive = f.c->read(hiveServiceProvider);
        QTRY_COMPARE(awaitTask(hive.readUsernames()), QStringList());
        QCOMPARE(awaitTask(hive.readEncryptedMnemonic(account.username)), std::nullopt);
    }

    void logInOnAFreshDevice()
    {
        const Account account = knownAccount();
        ScreenFixture& f = newDevice();
        logInWithWords(f, account.email, account.phrase);
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QCOMPARE(f.auth().asUnlockedUserAuth().username(), account.username);
        QTRY_VERIFY(awaitTask(f.c->read(hiveServiceProvider).readEncryptedMnemonic(account.username)).has_value());
    }

    void aTwoFactorLogin()
    {
        const Account account = knownAccount(1);
        ScreenFixture& f = newDevice();
        logInWithWords(f, account.username, account.phrase);
        QTRY_COMPARE(currentPath(f), QStringLiteral("/login/sms_verify"));
        typeInto(f, QStringLiteral("VerifyCodedKey"), codeFor("+1" + account.phone));
        clickKey(f, QStringLiteral("SubmitButtonKey"));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QCOMPARE(f.auth().asUnlockedUserAuth().username(), account.username);
    }

    // "Forgot Seed": the account gets a new phrase behind "DELETE"; the old words no longer
    // open it and the new ones do.
    void forgotSeedAndAPhraseReset()
    {
        const Account account = knownAccount();
        ScreenFixture& f = newDevice();
        logInWithWords(f, account.username, QStringLiteral("wrong ").repeated(11) + QStringLiteral("words"));
        QTRY_VERIFY(openAlert(f)); // the words do not open the account
        pressAlertButton(f, QStringLiteral("OK"));
        clickKey(f, QStringLiteral("EnterMnemonicForgotSeedButton"));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/forgot_mnemonic"));
        typeInto(f, QStringLiteral("ForgotMnemonicEnterPasswordKey"), kPassword);
        clickKey(f, QStringLiteral("ForgotMnemonicSubmitButton"));
        QCOMPARE(openAlert(f)->objectName(), QStringLiteral("ForgotMnemonicAreYouSureDialog"));
        QTest::keyClicks(fieldOf(f, QStringLiteral("customAlertDialogDeleteFieldKey")), QStringLiteral("DELETE"));
        pressAlertButton(f, QStringLiteral("OK"));
        QTRY_VERIFY(shownPhrase(f));
        const QString newPhrase = phraseIn(shownPhrase(f));
        secrets_ << newPhrase;
        QCOMPARE(currentPath(f), QStringLiteral("/forgot_mnemonic")); // the phrase comes before the vault
        QTest::mouseClick(shownPhrase(f)->findChild<QAbstractButton*>(QStringLiteral("AlertOKButton")), Qt::LeftButton);
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QVERIFY(f.auth().isUnlocked());

        ScreenFixture& other = newDevice();
        logInWithWords(other, account.username, account.phrase);
        QTRY_VERIFY(openAlert(other));
        QCOMPARE(openAlert(other)->objectName(), QStringLiteral("EnterMnemonicFailureAlert"));
        pressAlertButton(other, QStringLiteral("OK"));
        QVERIFY(!other.auth().isUnlocked());

        ScreenFixture& third = newDevice();
        logInWithWords(third, account.username, newPhrase);
        QTRY_COMPARE(currentPath(third), QStringLiteral("/"));
        QCOMPARE(third.auth().asUnlockedUserAuth().dek(), newPhrase);
    }

    void viewThePhraseWithThePassword()
    {
        const Account account = knownAccount();
        ScreenFixture& f = newDevice();
        logInWithWords(f, account.email, account.phrase);
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QTRY_VERIFY(awaitTask(f.c->read(hiveServiceProvider).readEncryptedMnemonic(account.username)).has_value());
        f.go(QStringLiteral("/key"));
        typeInto(f, QStringLiteral("ViewMnemonicEnterPasswordField"), kPassword);
        clickKey(f, QStringLiteral("ViewMnemonicSubmitButtonKey"));
        QTRY_VERIFY(shownPhrase(f));
        QCOMPARE(phraseIn(shownPhrase(f)), account.phrase);
    }

    // Last, over everything the stories did: no secret in the console (but the local
    // backend's own SMS lines), in the analytics events or in the stores' files.
    void noSecretLeft()
    {
        QVERIFY(secrets_.size() > 8);
        for (const QString& line : console_->lines()) {
            if (line.startsWith(QStringLiteral("SMS to"))) continue;
            for (const QString& secret : secrets_) QVERIFY2(!line.contains(secret), qPrintable(line));
        }
        for (ScreenFixture* device : opened_) {
            for (const QVariantMap& parameters : device->analytics().eventParameters)
                for (const QVariant& value : parameters)
                    for (const QString& secret : secrets_) QVERIFY(!value.toString().contains(secret));
            QDirIterator files(device->dir.path(), QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                for (const QString& secret : secrets_)
                    QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(file.fileName()));
            }
        }
    }
};

QTEST_MAIN(AccountRoadTest)
#include "test_account_road.moc"
