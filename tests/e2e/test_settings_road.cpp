// A user's road through the settings side, end to end: the real application on a window,
// against the local backend on loopback, driven by the keys a user would click and type.
#include "support/screen_fixture.h"

#include "services/bip39_service.h"
#include "services/file_service.h"
#include "services/mnemonic_service.h"
#include "views/components/buttons/toggle_switch.h"
#include "views/components/settings/icon_row.h"
#include "views/screens/settings/settings_billing_page.h"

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

    std::unique_ptr<BackendFixture> fixture_;
    TestBackend& backend() { return fixture_->backend; }

    // The application started on a device that has the account saved, then unlocked with its
    // password and shown home.
    std::unique_ptr<ScreenFixture> startSignedIn(const UnlockedUserAuth& account)
    {
        auto f = std::make_unique<ScreenFixture>(ScreenOptions{.backend = fixture_.get()});
        awaitTask(
            f->read()(mnemonicServiceProvider).cacheUserAndMnemonic(account.username(), kPassword, account.dek()));
        f->startApp();
        if (f->router().currentPath() != u"/lock_screen") return nullptr;
        signIn(*f, account);
        return f;
    }

    void signIn(ScreenFixture& f, const UnlockedUserAuth& account)
    {
        const QString next = awaitTask(f.auth().unlock(kPassword, account.username()));
        f.go(next);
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
    void initTestCase() { fixture_ = std::make_unique<BackendFixture>(); }
    void init()
    {
        backend().clearFaults();
        backend().clearRequests();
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
        QTest::keyClicks(f->window->findChild<QLineEdit*>(QStringLiteral("EditSettingTextKey")), "moved@example.org");
        QTest::keyClicks(f->window->findChild<QLineEdit*>(QStringLiteral("EditSettingPasswordKey")), kPassword);
        click(*f, QStringLiteral("SettingsSubmitKey"));

        QTRY_COMPARE(backend().state().account(account.username())->email, QStringLiteral("moved@example.org"));
        auto* row = static_cast<SettingsRowItem*>(byKey(*f, QStringLiteral("EmailKey")));
        QTRY_COMPARE(row->title(), QStringLiteral("moved@example.org"));
        f->clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY(!f->host->top());
        QCOMPARE(f->router().currentPath(), QStringLiteral("/settings_profile"));
    }

    // Two-factor on, then Logout: the lock screen keeps the saved user, and signing in again
    // asks for the SMS code the backend has just sent.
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

        const QString next = awaitTask(f->auth().unlock(kPassword, account.username()));
        QCOMPARE(next, QStringLiteral("/login/sms_verify"));
        QVERIFY(!backend().lastSmsCode(account.username()).isEmpty());
        QVERIFY(f->auth().isLocked());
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
        awaitTask(f->read()(fileServiceProvider).publishIpfsFile(path, false, nullptr));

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
    }
};

QTEST_MAIN(SettingsRoadTest)
#include "test_settings_road.moc"
