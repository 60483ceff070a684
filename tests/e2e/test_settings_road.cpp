// A user's road through the settings side, end to end: the real application on a window,
// against the local backend on loopback, driven by the keys a user would click and type.
#include "support/screen_fixture.h"

#include "services/bip39_service.h"
#include "services/file_service.h"
#include "services/mnemonic_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "views/components/buttons/toggle_switch.h"
#include "views/components/settings/icon_row.h"
#include "views/screens/settings/settings_billing_page.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

using namespace vandrel;
using namespace vandrel::test;

namespace {
const QString kPassword = QStringLiteral("Password1!");
} // namespace

class SettingsRoadTest : public QObject {
    Q_OBJECT

    ClientSession session_;
    TestBackend& backend() { return session_.backend; }

    // The application started on a device that has the account saved, then unlocked with its
    // password and shown home.
    std::unique_ptr<ScreenFixture> startSignedIn(const UnlockedUserAuth& account)
    {
        auto f = std::make_unique<ScreenFixture>(ScreenOptions{.session = &session_});
        awaitTask(
            f->read()(mnemonicServiceProvider).cacheUserAndMnemonic(account.username(), kPassword, account.dek()));
        f->startApp();
        signIn(*f, account);
        if (QTest::currentTestFailed()) return nullptr;
        return f;
    }

    // The password typed on the lock screen, for the saved user it shows.
    static void signIn(ScreenFixture& f, const UnlockedUserAuth& account, const QString& landsOn = QStringLiteral("/"))
    {
        QCOMPARE(f.router().currentPath(), QStringLiteral("/lock_screen"));
        QCOMPARE(static_cast<QAbstractButton*>(byKey(f, QStringLiteral("LockScreenUserMenu")))->text(),
                 account.username());
        type(f, QStringLiteral("ViewMneumonicEnterPasswordKey"), kPassword);
        click(f, QStringLiteral("LockScreenSubmitButton"));
        QTRY_COMPARE(f.router().currentPath(), landsOn);
    }

    static void type(ScreenFixture& f, const QString& key, const QString& text)
    {
        auto* field = f.window->findChild<QLineEdit*>(key);
        QVERIFY2(field, qPrintable(key));
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, text);
    }

    // The unlocked account's work behind the screens (its shared vaults, the first page of its
    // files) answered, so that nothing is still waiting when the device goes.
    void quiet(ScreenFixture& f)
    {
        const QString uploads = QUrl(kEndpoints().userVaultUploads).path();
        QTRY_VERIFY(!backend().requestsTo(uploads).isEmpty());
        QTRY_VERIFY(!f.read()(sharedVaultProvider).state().isLoading() &&
                    !f.read()(ipfsFileProvider).state().isLoading());
        settle();
    }

    static QWidget* byKey(ScreenFixture& f, const QString& key) { return f.window->findChild<QWidget*>(key); }
    static void click(ScreenFixture& f, const QString& key)
    {
        QWidget* widget = byKey(f, key);
        QVERIFY2(widget, qPrintable(key));
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }
    static void openSettingsTab(ScreenFixture& f)
    {
        click(f, QStringLiteral("NavigationButton2"));
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/settings"));
    }
    static void logout(ScreenFixture& f)
    {
        openSettingsTab(f);
        click(f, QStringLiteral("LogOutKey"));
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/lock_screen"));
    }

private slots:
    void initTestCase() { QVERIFY(session_.startBackend()); }
    void init() { session_.clearBackend(); }

    // From the settings tab of a new device: the register prompt, both registration steps, the
    // SMS code, then the onboarding with the phrase the device keeps, and home once it is ticked.
    void aRegistrationVerifiedBySmsLandsOnTheOnboarding()
    {
        const QString username = QStringLiteral("newcomer");
        const QString phone = QStringLiteral("+12025550177");
        ScreenFixture f({.session = &session_});
        f.startApp();
        QTRY_VERIFY(f.auth().isLoggedOut());
        f.go(QStringLiteral("/"));
        openSettingsTab(f);
        click(f, QStringLiteral("LogInKey"));
        click(f, QStringLiteral("CreateAccountKey"));
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/register"));

        type(f, QStringLiteral("SignUpEmailKey"), QStringLiteral("newcomer@example.org"));
        type(f, QStringLiteral("SignUpPhoneKey"), QStringLiteral("2025550177"));
        click(f, QStringLiteral("SignUpNextButton"));
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/register/register2"));
        type(f, QStringLiteral("SignUpUsernameKey"), username);
        type(f, QStringLiteral("SignUpPasswordKey"), kPassword);
        type(f, QStringLiteral("ConfirmPasswordKey"), kPassword);
        click(f, QStringLiteral("SignUpFinalButtonKey"));
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/register/sms_verify"));

        const QString code = backend().lastSmsCode(phone);
        QVERIFY(!code.isEmpty());
        type(f, QStringLiteral("AuthCodeKey"), code);
        click(f, QStringLiteral("registerVerificationSubmitAuthKey"));
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/onboarding"));

        // The phrase shown is the one the device keeps for the new account.
        auto* phrase = f.window->findChild<QLabel*>(QStringLiteral("MnemonicSelectKey"));
        QVERIFY(phrase);
        const QString cached =
            awaitTask(f.read()(mnemonicServiceProvider).decryptMnemonicFromCache(username, kPassword));
        QCOMPARE(phrase->text(), cached);
        QCOMPARE(cached.split(u' ').size(), 12);
        QCOMPARE(backend().state().account(username)->publicKey, f.auth().asUnlockedUserAuth().publicKey());

        click(f, QStringLiteral("NextTourKey"));
        QCOMPARE(f.router().currentPath(), QStringLiteral("/onboarding"));
        click(f, QStringLiteral("ConfirmMnemonicCopyKey"));
        click(f, QStringLiteral("NextTourKey"));
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/"));
        QTRY_VERIFY(!f.window->findChild<QLabel*>(QStringLiteral("MnemonicSelectKey")));
        quiet(f);
    }

    void aNewEmailReachesTheBackendAndShowsInItsRow()
    {
        const UnlockedUserAuth account = createAccount(backend());
        auto f = startSignedIn(account);
        QVERIFY(f);
        openSettingsTab(*f);
        click(*f, QStringLiteral("SettingsProfileKey"));
        QTRY_COMPARE(f->router().currentPath(), QStringLiteral("/settings_profile"));

        click(*f, QStringLiteral("EmailKey"));
        type(*f, QStringLiteral("EditSettingTextKey"), QStringLiteral("moved@example.org"));
        type(*f, QStringLiteral("EditSettingPasswordKey"), kPassword);
        click(*f, QStringLiteral("SettingsSubmitKey"));

        QTRY_COMPARE(backend().state().account(account.username())->email, QStringLiteral("moved@example.org"));
        auto* row = static_cast<SettingsRowItem*>(byKey(*f, QStringLiteral("EmailKey")));
        QTRY_COMPARE(row->title(), QStringLiteral("moved@example.org"));
        f->clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY(!f->host->top());
        QCOMPARE(f->router().currentPath(), QStringLiteral("/settings_profile"));
        quiet(*f);
    }

    // Two-factor on, then Logout: the lock screen keeps the saved user, and signing in again
    // asks for the SMS code the backend has just sent, which then lets the user in.
    void twoFactorOnMakesTheNextSignInAskForTheSmsCode()
    {
        const UnlockedUserAuth account = createAccount(backend());
        auto f = startSignedIn(account);
        QVERIFY(f);
        openSettingsTab(*f);
        click(*f, QStringLiteral("SettingsProfileKey"));
        auto* twoFactor = qobject_cast<ToggleSwitch*>(byKey(*f, QStringLiteral("TwoFactorToggleKey")));
        QVERIFY(twoFactor);
        QCOMPARE(twoFactor->state(), ToggleState::off);
        QTest::mouseClick(twoFactor, Qt::LeftButton);
        QTRY_COMPARE(backend().state().account(account.username())->twoFactor, 1);
        QTRY_COMPARE(twoFactor->state(), ToggleState::on);

        f->go(QStringLiteral("/settings"));
        logout(*f);
        QCOMPARE(f->auth().state(), User::locked({account.username()}));

        signIn(*f, account, QStringLiteral("/login/sms_verify"));
        const QString code = backend().lastSmsCode(account.username());
        QVERIFY(!code.isEmpty());
        QVERIFY(f->auth().isLocked());
        type(*f, QStringLiteral("VerifyCodedKey"), code);
        click(*f, QStringLiteral("SubmitButtonKey"));
        QTRY_COMPARE(f->router().currentPath(), QStringLiteral("/"));
        QCOMPARE(f->auth().asUnlockedUserAuth().username(), account.username());
        quiet(*f);
    }

    void theStoragePageShowsTheBytesStoredByAnUpload()
    {
        const UnlockedUserAuth account = createAccount(backend());
        auto f = startSignedIn(account);
        QVERIFY(f);
        // Three million bytes (a little more once encrypted): 0.003 decimal gigabytes.
        const QString path = f->dir.filePath(QStringLiteral("report.bin"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(3'000'000, 'v'));
        }
        awaitTask(f->read()(ipfsFileProvider).publishIpfsFile(path, false, nullptr));

        // The account's stored total comes with signing in.
        logout(*f);
        signIn(*f, account);
        openSettingsTab(*f);
        click(*f, QStringLiteral("BillingKey"));
        QTRY_COMPARE(f->router().currentPath(), QStringLiteral("/settings_billing"));
        auto* usage = f->window->findChild<StorageTracking*>(QStringLiteral("UserCountKey"));
        QVERIFY(usage);
        QTRY_COMPARE(usage->message(), QStringLiteral("0.003 GB of 1 GB"));
        QVERIFY(usage->isVisible());
        quiet(*f);
    }
};

QTEST_MAIN(SettingsRoadTest)
#include "test_settings_road.moc"
