#include "state/biometric_providers.h"

#include "services/hive_service.h"
#include "state/user_auth_notifier.h"

namespace vandrel {

namespace {

QCoro::Task<bool> deviceCanUseBiometrics(Reader read)
{
    std::shared_ptr<LocalAuthentication> localAuth = read(localAuthProvider);
    bool canCheck = false;
    try {
        canCheck = co_await localAuth->canCheckBiometrics();
    } catch (...) {}
    if (!canCheck) co_return false;
    QList<BiometricType> enrolled;
    try {
        enrolled = co_await localAuth->getAvailableBiometrics();
    } catch (...) {}
    co_return !enrolled.isEmpty();
}

// An account that is already unlocked when the gate runs (the restore itself never unlocks
// one) is let through when it has biometrics off or the device has none, and otherwise only
// after the user passes the check; failing it locks the account.
QCoro::Task<bool> checkUnlockedUser(Reader read, QString username)
{
    bool biometricsOn = false;
    try {
        const UserDeviceSettings settings = co_await read(hiveServiceProvider).readUserDeviceSettings(username);
        biometricsOn = settings.biometrics() == ToggleState::on;
    } catch (...) {
        co_return false;
    }
    if (!biometricsOn) co_return true;
    const bool canUse = co_await read(canUseBiometricsProvider).future();
    if (!canUse) co_return true;
    bool passed = false;
    try {
        std::shared_ptr<LocalAuthentication> localAuth = read(localAuthProvider);
        passed = co_await authenticateWithBiometrics(*localAuth);
    } catch (...) {
        co_return false;
    }
    if (passed) co_return true;
    try {
        co_await read(userAuthProvider).lock();
    } catch (...) {}
    co_return false;
}

QCoro::Task<bool> startUpGate(Reader read)
{
    // Every store is looked at before the first is read, so a damaged one is told of at start-up
    // and a planted link stops the start before anything is written through it.
    co_await read(hiveServiceProvider).openStoresOnDisk();
    UserAuthNotifier& auth = read(userAuthProvider);
    co_await auth.updateBasedOnCacheState();
    if (!auth.isUnlocked()) co_return false;
    QCoro::Task<bool> check = checkUnlockedUser(read, auth.asUnlockedUserAuth().username());
    const bool passed = co_await std::move(check);
    co_return passed;
}

} // namespace

const FutureProvider<bool> canUseBiometricsProvider{[](Reader read) { return deviceCanUseBiometrics(read); }};

const FutureProvider<bool> biometricAuthenticateProvider{[](Reader read) { return startUpGate(read); }};

} // namespace vandrel
