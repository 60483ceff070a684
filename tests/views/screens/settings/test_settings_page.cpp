/*
 * Tests the settings page for each account state: which tiles exist and their titles, the
 * biometrics card by platform, and how the biometrics switch reacts to a fake device check and the
 * stored setting. It also covers register prompts for taps without an account, navigation from
 * tiles, the FAQ link, and logout. Device bundles a fake biometric check and a flag into provider
 * overrides. SharedLocalAuth forwards every call to that one fake, so each instance the page makes
 * records into the same request list. A fixture built from Device options must not outlive its
 * Device, since the overrides capture it.
 */
#include "support/log_capture.h"
#include "support/screen_fixture.h"

#include "platform/local_auth.h"
#include "platform/url_launcher.h"
#include "state/biometric_providers.h"
#include "state/user_device_settings_provider.h"
#include "views/components/buttons/toggle_switch.h"
#include "views/components/settings/icon_row.h"
#include "views/components/settings/settings_tiles.h"
#include "views/components/shared_vaults/shared_vault_core.h"
#include "views/screens/settings/settings_page.h"

#include <QLabel>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// The device's biometric check as the test sets it, shared by every instance the page makes.
class SharedLocalAuth final : public LocalAuthentication {
public:
    // Holds only a reference, so the fake must outlive every instance.
    explicit SharedLocalAuth(FakeLocalAuthentication& fake) : fake_(fake) {}
    QCoro::Task<bool> canCheckBiometrics() override { return fake_.canCheckBiometrics(); }
    QCoro::Task<QList<BiometricType>> getAvailableBiometrics() override { return fake_.getAvailableBiometrics(); }
    QCoro::Task<bool> authenticate(QString reason, AuthenticationOptions options) override
    {
        return fake_.authenticate(reason, options);
    }

private:
    FakeLocalAuthentication& fake_;
};

// localAuth records the check requests and is set to pass, refuse or fail; canUseBiometrics is
// what canUseBiometricsProvider answers.
struct Device {
    FakeLocalAuthentication localAuth;
    bool canUseBiometrics = true;

    // The lambdas capture this, and canUseBiometrics is read each time the provider runs, not when
    // the options are made. The URL launcher is also replaced with a recording one.
    ScreenOptions options(Platform platform = Platform::Linux)
    {
        return {
            .platform = platform,
            .overrides = {
                localAuthProvider.overrideWith([this](Reader) { return std::make_unique<SharedLocalAuth>(localAuth); }),
                canUseBiometricsProvider.overrideWith(
                    [this](Reader) -> QCoro::Task<bool> { co_return canUseBiometrics; }),
                urlLauncherProvider.overrideWith([](Reader) { return std::make_unique<RecordingUrlLauncher>(); }),
            }};
    }
};

// Returns null when no widget has the key; the tests use null to mean a tile is absent.
QWidget* byKey(ScreenFixture& f, const QString& key)
{
    return f.window->findChild<QWidget*>(key);
}

SettingsPage* openSettings(ScreenFixture& f, const User& state)
{
    f.auth().setState(state);
    auto* page = f.add(new SettingsPage(f.read()));
    settle();
    return page;
}

// Gives an empty string unless the body label exists and the host has something on top, so a stale
// label alone does not count as a shown prompt.
QString registerPromptBody(ScreenFixture& f)
{
    auto* body = f.window->findChild<QLabel*>(QStringLiteral("RegisterModalBody"));
    return body && f.host->top() ? body->text() : QString();
}

// Reads alice's stored biometrics setting straight from the hive service, waiting for the task to
// finish.
ToggleState storedBiometrics(ScreenFixture& f)
{
    return awaitTask(f.read()(hiveServiceProvider).readUserDeviceSettings(QStringLiteral("alice"))).biometrics();
}

// Writes the setting, then waits on listenToUserDeviceSettings, so the stored value is loaded
// before the page is built.
void storeBiometrics(ScreenFixture& f, ToggleState state)
{
    awaitTask(f.read()(hiveServiceProvider).toggleBiometrics(state, QStringLiteral("alice")));
    awaitTask(listenToUserDeviceSettings(f.read(), QStringLiteral("alice")));
}

const User kAlice = User(unlockedUser("alice"));

} // namespace

class SettingsPageTest : public QObject {
    Q_OBJECT
private slots:
    // The unlocked list has no "Storage & Links" title, even though BillingKey exists, because
    // only HorizontalTile titles are collected. Locked and loading accounts get the same tiles as
    // a logged-out user.
    void eachVariantHasItsTiles_data()
    {
        QTest::addColumn<User>("state");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("titles");
        const QStringList shared{"ImportSharedVaultKey", "ViewSharedVaultsKey", "FaqKey", "BillingKey"};
        QTest::newRow("unlocked") << kAlice << (shared + QStringList{"SettingsProfileKey", "LogOutKey"})
                                  << QStringList{"RegisterKey", "LogInKey"}
                                  << QStringList{"Import a Shared Vault", "View Shared Vaults", "Profile", "FAQ",
                                                 "Logout"};
        const QStringList anonymous = shared + QStringList{"RegisterKey", "LogInKey"};
        const QStringList anonymousAbsent{"SettingsProfileKey", "LogOutKey"};
        const QStringList anonymousTitles{"Import a Shared Vault", "View Shared Vaults", "Storage & Links", "FAQ",
                                          "Log In or Register"};
        QTest::newRow("logged out") << User::loggedOut() << anonymous << anonymousAbsent << anonymousTitles;
        QTest::newRow("locked") << User::locked({"alice"}) << anonymous << anonymousAbsent << anonymousTitles;
        QTest::newRow("loading") << User::loading() << anonymous << anonymousAbsent << anonymousTitles;
    }
    void eachVariantHasItsTiles()
    {
        QFETCH(User, state);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, titles);
        ScreenFixture f;
        openSettings(f, state);
        QVERIFY(byKey(f, "SettingsListKey"));
        for (const QString& key : keys) QVERIFY2(byKey(f, key), qPrintable(key));
        for (const QString& key : absent) QVERIFY2(!byKey(f, key), qPrintable(key));
        QStringList shown;
        // The titles are compared in findChildren order.
        for (HorizontalTile* tile : f.window->findChildren<HorizontalTile*>()) shown << tile->title();
        QCOMPARE(shown, titles);
    }

    // The variant follows the account: unlocking turns the register card into the storage card.
    void theVariantFollowsTheAccount()
    {
        ScreenFixture f;
        openSettings(f, User::loggedOut());
        QVERIFY(byKey(f, "RegisterKey"));
        f.auth().setState(kAlice);
        // QTRY_VERIFY waits because the page may rebuild after setState returns.
        QTRY_VERIFY(byKey(f, "LogOutKey"));
        QVERIFY(!byKey(f, "RegisterKey"));
    }

    // The biometrics card appears only for an unlocked account off macOS. In every other case,
    // macOS unlocked included, the anonymous biometrics setting takes its place.
    void theBiometricsCardByPlatform_data()
    {
        QTest::addColumn<Platform>("platform");
        QTest::addColumn<User>("state");
        QTest::addColumn<bool>("card");
        QTest::newRow("Linux, unlocked") << Platform::Linux << kAlice << true;
        QTest::newRow("Windows, unlocked") << Platform::Windows << kAlice << true;
        QTest::newRow("macOS, unlocked") << Platform::MacOS << kAlice << false;
        QTest::newRow("Linux, logged out") << Platform::Linux << User::loggedOut() << false;
    }
    void theBiometricsCardByPlatform()
    {
        QFETCH(Platform, platform);
        QFETCH(User, state);
        QFETCH(bool, card);
        ScreenFixture f({.platform = platform});
        openSettings(f, state);
        QCOMPARE(f.window->findChild<BiometricsSettingsTile*>() != nullptr, card);
        QCOMPARE(byKey(f, "AnonBioSettingKey") != nullptr, !card);
        // The row of cards ends where the tiles under it end, with or without the biometrics.
        QWidget* rowEnd = card ? byKey(f, "BiometricsTile") : f.window->findChild<SquareTile*>();
        QWidget* tile = byKey(f, "FaqKey");
        QVERIFY(rowEnd && tile);
        // Maps each widget's top-right corner into window coordinates, so tiles in different
        // parents can be compared; QTRY_COMPARE waits for the layout to settle.
        const auto rightEdge = [&f](QWidget* w) { return w->mapTo(f.window.get(), QPoint(w->width(), 0)).x(); };
        QTRY_COMPARE(rightEdge(rowEnd), rightEdge(tile));
    }

    // This desktop cannot check biometrics: the inactive switch answers why.
    void withoutBiometricsTheSwitchSaysFaceIdIsNotAvailable()
    {
        // The default fixture has no Device overrides, unlike the switch tests that follow.
        ScreenFixture f;
        openSettings(f, kAlice);
        QTRY_VERIFY(byKey(f, "BiometricsOffKey")->isVisible());
        // While biometrics are unavailable, the inactive BiometricsOffKey stands in for the
        // toggle.
        QVERIFY(!byKey(f, "BiometricsToggleKey")->isVisible());
        QTest::mouseClick(byKey(f, "BiometricsOffKey"), Qt::LeftButton);
        auto* body = f.window->findChild<QLabel*>(QStringLiteral("AlertBody"));
        QVERIFY(body);
        QCOMPARE(body->text(), QStringLiteral("FaceID not available"));
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("AlertTitle"))->text(), QStringLiteral("Error"));
    }

    // A stored on turns off without asking the device. From off, or when nothing is stored, the
    // switch asks once and turns on only if the check passes. Inactive ignores the tap.
    void theSwitchActsOnWhatItShows_data()
    {
        QTest::addColumn<std::optional<ToggleState>>("stored"); // none: not loaded
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("checkFails");
        QTest::addColumn<int>("checks");
        QTest::addColumn<ToggleState>("after");
        using S = std::optional<ToggleState>;
        QTest::newRow("on: off without a check") << S(ToggleState::on) << true << false << 0 << ToggleState::off;
        QTest::newRow("off: the check passes") << S(ToggleState::off) << true << false << 1 << ToggleState::on;
        QTest::newRow("off: the check refuses") << S(ToggleState::off) << false << false << 1 << ToggleState::off;
        QTest::newRow("off: the check fails") << S(ToggleState::off) << true << true << 1 << ToggleState::off;
        QTest::newRow("not loaded: the check passes") << S() << true << false << 1 << ToggleState::on;
        QTest::newRow("inactive: ignored") << S(ToggleState::inActive) << true << false << 0 << ToggleState::inActive;
    }
    void theSwitchActsOnWhatItShows()
    {
        QFETCH(std::optional<ToggleState>, stored);
        QFETCH(bool, passes);
        QFETCH(bool, checkFails);
        QFETCH(int, checks);
        QFETCH(ToggleState, after);
        // Device is declared before the fixture, so it is destroyed after the fixture whose
        // overrides refer to it.
        Device device;
        device.localAuth.passes = passes;
        device.localAuth.failAuthenticate = checkFails;
        ScreenFixture f(device.options());
        if (stored) storeBiometrics(f, *stored);
        openSettings(f, kAlice);
        auto* toggle = qobject_cast<ToggleSwitch*>(byKey(f, "BiometricsToggleKey"));
        QTRY_VERIFY(toggle && toggle->isVisible());
        // With nothing stored, the switch shows off.
        QCOMPARE(toggle->state(), stored.value_or(ToggleState::off));

        QTest::mouseClick(toggle, Qt::LeftButton);
        settle();
        // The count comes from the single request list that every SharedLocalAuth shares.
        QCOMPARE(device.localAuth.requests.size(), checks);
        if (checks) {
            // A check must carry this reason and ask for biometrics only.
            QCOMPARE(device.localAuth.requests[0].reason, QStringLiteral("Please use Biometrics to Authenticate"));
            QVERIFY(device.localAuth.requests[0].options.biometricOnly);
        }
        QCOMPARE(storedBiometrics(f), after);
        // The switch follows the store, once it has the new value.
        if (stored) QTRY_COMPARE(toggle->state(), after);
    }

    void loggedOutTilesOpenTheRegisterPrompt_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("body");
        QTest::newRow("register card") << "RegisterKey"
                                       << "Register to securely store your files in the IPFS cloud and access them "
                                          "from any other device.";
        QTest::newRow("import") << "ImportSharedVaultKey"
                                << "Register to save your files to your account.";
        QTest::newRow("view") << "ViewSharedVaultsKey"
                              << "Register to save your files to your account.";
        QTest::newRow("log in") << "LogInKey"
                                << "Create an account or login to access up to 1 GB of free secure storage.";
    }
    // Without an account, a tile shows the register prompt instead of navigating.
    void loggedOutTilesOpenTheRegisterPrompt()
    {
        QFETCH(QString, key);
        QFETCH(QString, body);
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        openSettings(f, User::loggedOut());
        QTest::mouseClick(byKey(f, key), Qt::LeftButton);
        QCOMPARE(registerPromptBody(f), body);
        QVERIFY(byKey(f, "RegisterModal"));
        // The navigator records nothing, so no page was opened behind the prompt.
        QVERIFY(navigator->visited.isEmpty());
    }

    void unlockedSharedVaultTilesOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<PageName>("page");
        QTest::newRow("import") << "ImportSharedVaultKey" << PageName::import;
        QTest::newRow("view") << "ViewSharedVaultsKey" << PageName::view;
    }
    // Once unlocked, the same shared vault tiles open a SharedVaultCore on the matching page
    // instead of the register prompt.
    void unlockedSharedVaultTilesOpenTheirDialogs()
    {
        QFETCH(QString, key);
        QFETCH(PageName, page);
        ScreenFixture f;
        openSettings(f, kAlice);
        QTest::mouseClick(byKey(f, key), Qt::LeftButton);
        settle();
        auto* dialog = f.window->findChild<SharedVaultCore*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->page(), page);
        QVERIFY(!byKey(f, "RegisterModal"));
    }

    void tilesLeadToTheirPages_data()
    {
        QTest::addColumn<User>("state");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("path");
        QTest::newRow("unlocked: storage card") << kAlice << "BillingKey"
                                                << "/settings_billing";
        QTest::newRow("unlocked: profile") << kAlice << "SettingsProfileKey"
                                           << "/settings_profile";
        QTest::newRow("logged out: storage tile") << User::loggedOut() << "BillingKey"
                                                  << "/settings_billing";
    }
    // These tiles navigate straight away and leave nothing on top of the host.
    void tilesLeadToTheirPages()
    {
        QFETCH(User, state);
        QFETCH(QString, key);
        QFETCH(QString, path);
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        openSettings(f, state);
        QTest::mouseClick(byKey(f, key), Qt::LeftButton);
        QCOMPARE(navigator->visited, QStringList{path});
        QVERIFY(!f.host->top());
    }

    // A tile acts on the account as it is at the tap: the profile tile of a page built unlocked
    // prompts to register once the account has logged out, and does nothing while it is locked.
    void aTileReadsTheAccountAtTheTap()
    {
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        openSettings(f, kAlice);
        QWidget* profile = byKey(f, "SettingsProfileKey");
        // Tapping while locked does nothing: no prompt, no navigation.
        f.auth().setState(User::locked({"alice"}));
        QTest::mouseClick(profile, Qt::LeftButton);
        QVERIFY(!f.host->top());
        f.auth().setState(User::loggedOut());
        QTest::mouseClick(profile, Qt::LeftButton);
        QCOMPARE(registerPromptBody(f),
                 QStringLiteral("Modify your profile. Unlock up to 1 GB of free secure storage."));
        QVERIFY(navigator->visited.isEmpty());
    }

    // The Device options are used here for their recording URL launcher.
    void theFaqTileOpensTheFaqPage()
    {
        Device device;
        ScreenFixture f(device.options());
        openSettings(f, User::loggedOut());
        QTest::mouseClick(byKey(f, "FaqKey"), Qt::LeftButton);
        auto& launcher = static_cast<RecordingUrlLauncher&>(f.read()(urlLauncherProvider));
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(kFaqURL())});
    }

    // Logout locks first and only then shows the lock screen with the saved user.
    void logoutEndsOnTheLockScreenAfterTheLock()
    {
        ScreenFixture f;
        // Caching alice's account lets the lock succeed; aFailedLogoutStaysOnThePage omits it.
        f.cacheAccounts({"alice"});
        f.show(kAlice);
        f.go(QStringLiteral("/settings"));
        // Records whether the account is locked at each route change, so the order of lock and
        // navigation can be checked.
        QList<bool> lockedOnEachMove;
        QObject::connect(&f.router(), &Router::locationChanged, &f.router(),
                         [&] { lockedOnEachMove << f.auth().isLocked(); });
        QTest::mouseClick(byKey(f, "LogOutKey"), Qt::LeftButton);
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/lock_screen"));
        QCOMPARE(f.auth().state(), User::locked({"alice"}));
        // One move only, and the account was already locked when it happened.
        QCOMPARE(lockedOnEachMove, QList<bool>{true});
    }

    void aFailedLogoutStaysOnThePage()
    {
        // The log capture starts before the fixture, so it catches messages from the whole test.
        LogCapture log;
        ScreenFixture f;
        f.show(kAlice); // no phrase cached for alice: the lock refuses
        f.go(QStringLiteral("/settings"));
        QTest::mouseClick(byKey(f, "LogOutKey"), Qt::LeftButton);
        QTRY_VERIFY(log.contains(QStringLiteral("Lock called without populated cache")));
        // After the failed lock, the route, the unlocked account and the empty host are all
        // unchanged.
        QCOMPARE(f.router().currentPath(), QStringLiteral("/settings"));
        QVERIFY(f.auth().isUnlocked());
        QVERIFY(!f.host->top());
    }
};

QTEST_MAIN(SettingsPageTest)
#include "test_settings_page.moc"
