/*
 * Checks the biometric providers against a scripted local-authentication double: whether a device
 * can use biometrics, which prompt and options the check sends, and how the biometric gate
 * resolves. Device builds a fresh provider container over a store in its own temporary folder and,
 * when given the double, puts it in place of the container's local authentication. Tests then read
 * provider futures through it synchronously. Gate tests first seed the store through the hive
 * service and set the user's auth state, since the gate's answer and its side effects depend on
 * both.
 */
#include "platform/store/box_error.h"
#include "services/hive_service.h"
#include "state/biometric_providers.h"
#include "state/user_auth_notifier.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "support/store_override.h"
#include "utils/exceptions.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;
using vandrel::test::awaitTask;

namespace {

// Members are destroyed in reverse order, so the container goes before the double and before the
// temporary folder it stores into; dir is already constructed when the constructor body calls
// path().
struct Device {
    // fake: how the device answers; nullptr for a desktop.
    explicit Device(std::shared_ptr<FakeLocalAuthentication> fake = nullptr) : fake(fake)
    {
        std::vector<Override> overrides{test::storeIn(dir.path())};
        // Without a double the container keeps its default local authentication, which the desktop
        // test reads.
        if (fake)
            overrides.push_back(localAuthProvider.overrideWith([fake](Reader) {
                // Hands out the test's device, whose answers it keeps, each time one is asked for.
                struct Shared final : LocalAuthentication {
                    std::shared_ptr<FakeLocalAuthentication> to;
                    QCoro::Task<bool> canCheckBiometrics() override { return to->canCheckBiometrics(); }
                    QCoro::Task<QList<BiometricType>> getAvailableBiometrics() override
                    {
                        return to->getAvailableBiometrics();
                    }
                    QCoro::Task<bool> authenticate(QString reason, AuthenticationOptions options) override
                    {
                        return to->authenticate(reason, options);
                    }
                };
                // The container owns each wrapper, while the double itself is held by shared
                // pointer, so it outlives every wrapper and the test can inspect its recorded
                // requests afterwards.
                auto shared = std::make_unique<Shared>();
                shared->to = fake;
                return shared;
            }));
        c = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    // Blocks until the provider's future settles; an exception inside it is rethrown here, which
    // the gate failure test relies on.
    bool value(const FutureProvider<bool>& provider) { return awaitTask(c->read(provider).future()); }
    UserAuthNotifier& auth() { return c->read(userAuthProvider); }

    QTemporaryDir dir;
    std::shared_ptr<FakeLocalAuthentication> fake;
    std::unique_ptr<ProviderContainer> c;
};

// An unlocked session for the same account name the gate tests cache in the store.
UnlockedUserAuth alice()
{
    return UnlockedUserAuth({.dek = QStringLiteral("phrase"), .username = QStringLiteral("alice")});
}

} // namespace

class BiometricProvidersTest : public QObject {
    Q_OBJECT

private slots:
    // With no override the default answer is that biometrics cannot be used, and asking the
    // desktop implementation to authenticate throws rather than answering false.
    void aDesktopCannotUseBiometrics()
    {
        Device desktop;
        QVERIFY(!desktop.value(canUseBiometricsProvider));
        DesktopLocalAuthentication localAuth;
        QVERIFY_THROWS_EXCEPTION(PlatformException, awaitTask(authenticateWithBiometrics(localAuth)));
    }

    // Biometrics count as usable only when the hardware check says yes, at least one type is
    // enrolled, and neither query throws; a throwing query gives false, not an error.
    void canUseBiometrics_data()
    {
        QTest::addColumn<bool>("canCheck");
        QTest::addColumn<bool>("failCanCheck");
        QTest::addColumn<bool>("enrolled");
        QTest::addColumn<bool>("failEnrolled");
        QTest::addColumn<bool>("expected");
        QTest::newRow("hardware and a finger enrolled") << true << false << true << false << true;
        QTest::newRow("hardware, nothing enrolled") << true << false << false << false << false;
        QTest::newRow("no hardware") << false << false << true << false << false;
        QTest::newRow("the hardware check fails") << true << true << true << false << false;
        QTest::newRow("the enrolled list fails") << true << false << true << true << false;
    }
    void canUseBiometrics()
    {
        QFETCH(bool, canCheck);
        QFETCH(bool, failCanCheck);
        QFETCH(bool, enrolled);
        QFETCH(bool, failEnrolled);
        QFETCH(bool, expected);
        auto fake = std::make_shared<FakeLocalAuthentication>();
        fake->canCheck = canCheck;
        fake->failCanCheck = failCanCheck;
        // Enrolled becomes a list with one type, or an empty list.
        fake->enrolled = enrolled ? QList<BiometricType>{BiometricType::face} : QList<BiometricType>{};
        fake->failEnrolled = failEnrolled;
        Device device(fake);
        QCOMPARE(device.value(canUseBiometricsProvider), expected);
    }

    // The default double passes, so the check returns true; it must make exactly one request, with
    // the fixed prompt and all four options set.
    void theCheckAsksForBiometricsOnly()
    {
        FakeLocalAuthentication fake;
        QVERIFY(awaitTask(authenticateWithBiometrics(fake)));
        QCOMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests[0].reason, QStringLiteral("Please use Biometrics to Authenticate"));
        const AuthenticationOptions o = fake.requests[0].options;
        QVERIFY(o.useErrorDialogs && o.stickyAuth && o.sensitiveTransaction && o.biometricOnly);
    }

    void theGateRestoresAndGivesFalse_data()
    {
        QTest::addColumn<QStringList>("cached");
        QTest::newRow("nobody cached") << QStringList{};
        QTest::newRow("accounts cached") << QStringList{"alice"};
    }
    // With no unlocked account the gate answers false and restores the auth state from storage
    // instead: logged out with nothing cached, otherwise locked with the cached names, so
    // {"alice"} gives User::locked({"alice"}).
    void theGateRestoresAndGivesFalse()
    {
        QFETCH(QStringList, cached);
        Device device;
        // Accounts are cached through the same container's hive service, so the restore reads them
        // from the device's store.
        for (const QString& name : cached)
            awaitTask(
                device.c->read(hiveServiceProvider).writeUsernameAndEncryptedMnemonic(name, QStringLiteral("sealed")));
        QVERIFY(!device.value(biometricAuthenticateProvider));
        QCOMPARE(device.auth().state(), cached.isEmpty() ? User::loggedOut() : User::locked(cached));
    }

    // Another engine opens the mnemonic box in the device's store folder first; the restore's
    // BoxError reaches the caller through the future instead of turning into false.
    void theGateFailsWithTheRestore()
    {
        Device device;
        BoxEngine otherCopy;
        otherCopy.init(device.dir.path());
        awaitTask(otherCopy.openBox(QStringLiteral("mnemonic")));
        QVERIFY_THROWS_EXCEPTION(BoxError, device.value(biometricAuthenticateProvider));
    }

    // An account already unlocked when the gate runs (the restore never makes one).
    void theGateChecksAnUnlockedAccount_data()
    {
        // Rows trace the gate for an unlocked alice: with biometrics off it answers true with no
        // prompt; a passed prompt keeps her unlocked; a refused prompt answers false and locks; a
        // prompt that throws answers false but leaves the session unlocked.
        QTest::addColumn<bool>("biometricsOn");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("stillUnlocked");
        QTest::addColumn<int>("checks");
        QTest::newRow("biometrics off") << false << true << false << true << true << 0;
        QTest::newRow("passed") << true << true << false << true << true << 1;
        QTest::newRow("not passed: locks") << true << false << false << false << false << 1;
        QTest::newRow("the check fails") << true << true << true << false << true << 1;
    }
    void theGateChecksAnUnlockedAccount()
    {
        QFETCH(bool, biometricsOn);
        QFETCH(bool, passes);
        QFETCH(bool, fails);
        QFETCH(bool, value);
        QFETCH(bool, stillUnlocked);
        QFETCH(int, checks);
        auto fake = std::make_shared<FakeLocalAuthentication>();
        fake->passes = passes;
        fake->failAuthenticate = fails;
        Device device(fake);
        HiveService& hive = device.c->read(hiveServiceProvider);
        awaitTask(hive.writeUsernameAndEncryptedMnemonic(QStringLiteral("alice"), QStringLiteral("sealed")));
        if (biometricsOn) awaitTask(hive.toggleBiometrics(ToggleState::on, QStringLiteral("alice")));
        // Set after seeding the store and before reading the gate, so the gate finds an account
        // already unlocked rather than restoring one.
        device.auth().setState(alice());
        QCOMPARE(device.value(biometricAuthenticateProvider), value);
        QCOMPARE(device.auth().isUnlocked(), stillUnlocked);
        // The request count shows the prompt is skipped entirely when biometrics are off.
        QCOMPARE(fake->requests.size(), checks);
    }
};

QTEST_GUILESS_MAIN(BiometricProvidersTest)
#include "test_biometric_providers.moc"
