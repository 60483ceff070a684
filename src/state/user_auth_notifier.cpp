#include "state/user_auth_notifier.h"

#include "models/multi_page_forms.h"
#include "platform/alert_presenter.h"
#include "platform/fire_and_forget.h"
#include "platform/store/box_error.h"
#include "services/analytics_service.h"
#include "services/hive_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/multi_page_form_provider.h"
#include "state/shared_vault_notifier.h"
#include "state/user_device_settings_provider.h"

namespace vandrel {

namespace {

const QString kTwoFactorPrefix = QStringLiteral("require two factor: ");
const QString kForeignKeyPrefix = QStringLiteral("invalid pubkey signature: ");

} // namespace

QCoro::Task<> UserAuthNotifier::updateBasedOnCacheState()
{
    if (!std::holds_alternative<LoadingUserAuth>(state().variant())) co_return;
    const QStringList usernames = co_await read_(hiveServiceProvider).readUsernames();
    if (!usernames.isEmpty()) {
        setState(User::locked(usernames));
        co_return;
    }
    setState(User::loggedOut());
    fireAndForget(read_(ipfsFileProvider).initUnlockedOrAnon(), "Loading the anonymous file list");
}

QCoro::Task<QString> UserAuthNotifier::unlock(QString password, QString username)
{
    Reader read = read_;
    auto& form = read(multiPageFormProvider);
    const std::optional<QString> cached = co_await read(hiveServiceProvider).readEncryptedMnemonic(username);
    if (!cached) {
        form.set(UnlockNeedingMnemonic({.username = username, .password = password}));
        co_return QStringLiteral("/enter_mnemonic");
    }
    MnemonicService& mnemonics = read(mnemonicServiceProvider);
    QString mnemonic;
    try {
        mnemonic = co_await mnemonics.decryptMnemonicFromCache(username, password);
    } catch (const ArgumentError&) {
        throw APIException(QStringLiteral("Incorrect password"));
    }
    const SignedTimestamp stamp = co_await mnemonics.generateSignatureForMnemonic(mnemonic, true);
    std::optional<UnlockedUserAuth> user;
    try {
        user = co_await accountOfLogin(
            read(apiServiceProvider).login(QStringLiteral("username"), username, password, stamp), mnemonic,
            stamp.publicKey());
    } catch (const APIException& e) {
        const QString message = e.userMessage().value_or(QString());
        if (message.startsWith(kTwoFactorPrefix)) {
            form.set(Sms2faForm({.phoneNumber = QString(message).remove(kTwoFactorPrefix),
                                 .password = password,
                                 .mnemonic = mnemonic}));
            co_return QStringLiteral("/login/sms_verify");
        }
        if (message.startsWith(kForeignKeyPrefix)) {
            form.set(
                UnlockNeedingMnemonic({.username = QString(message).remove(kForeignKeyPrefix), .password = password}));
            co_return QStringLiteral("/enter_mnemonic");
        }
        throw;
    }
    read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
    fireAndForget(read(userAuthProvider).becomeUnlocked(*user, password), "Becoming unlocked");
    co_return QStringLiteral("/");
}

QCoro::Task<> UserAuthNotifier::setUnlocked(Json response, QString mnemonic, QString publicKey, QString password)
{
    const UnlockedUserAuth user = UnlockedUserAuth::fromLoginAnswer(response, mnemonic, publicKey);
    co_await becomeUnlocked(user, password);
}

QCoro::Task<> UserAuthNotifier::becomeUnlocked(UnlockedUserAuth user, QString password)
{
    // Everything up to the first wait runs at the call: callers go on with the account unlocked.
    setState(user);
    Reader read = read_;
    fireAndForget(listenToUserDeviceSettings(read, user.username()), "Listening to device settings");
    co_await deleteAnonUserData();
    fireAndForget(saveAccount(user.username(), password, user.dek()), "Caching the recovery phrase");
    co_await read(sharedVaultProvider).getAllUsersSharedVaults();
    fireAndForget(read(ipfsFileProvider).initUnlockedOrAnon(), "Loading the file list");
}

QCoro::Task<> UserAuthNotifier::lock()
{
    const UnlockedUserAuth user = asUnlockedUserAuth();
    Reader read = read_;
    HiveService& hive = read(hiveServiceProvider);
    co_await hive.deleteLoggedInUser();
    read(sharedVaultProvider).resetSharedVaultState();
    const std::optional<QString> cached = co_await hive.readEncryptedMnemonic(user.username());
    if (!cached) throw StateError(QStringLiteral("Lock called without populated cache"));
    co_await leaveUnlocked();
}

QCoro::Task<> UserAuthNotifier::leaveUnlocked()
{
    Reader read = read_;
    const QStringList usernames = co_await read(hiveServiceProvider).readUsernames();
    IpfsFileNotifier& files = read(ipfsFileProvider);
    if (!usernames.isEmpty()) {
        setState(User::locked(usernames));
        co_await files.disposeUnlocked();
        co_return;
    }
    setState(User::loggedOut());
    co_await files.disposeUnlocked();
    co_await files.initUnlockedOrAnon();
}

QCoro::Task<> UserAuthNotifier::register_(QString username, QString password)
{
    Reader read = read_;
    auto& form = read(multiPageFormProvider);
    const RegisterStep1 step1 = asRegisterStep1(form.value());
    MnemonicService& mnemonics = read(mnemonicServiceProvider);
    const QString mnemonic = co_await mnemonics.createAndCacheNewTentativeMnemonic(username, password);
    const SignedTimestamp stamp = co_await mnemonics.generateSignatureForMnemonic(mnemonic, true);
    co_await read(apiServiceProvider)
        .register_(step1.phone().value_or(QString()), step1.email().value_or(QString()), username, password, stamp);
    form.set(IncompleteRegister({.phone = step1.phone(), .password = password, .mnemonic = mnemonic}));
    // The tentative phrase stays stored until the verified account caches its real phrase
    // (cacheUserAndMnemonic drops it): it is the new account's only key until then.
}

QCoro::Task<> UserAuthNotifier::submitLogin2FACode(QString code)
{
    Reader read = read_;
    const Sms2faForm form = asSms2fa(read(multiPageFormProvider).value());
    try {
        const SignedTimestamp stamp =
            co_await read(mnemonicServiceProvider).generateSignatureForMnemonic(form.mnemonic());
        const UnlockedUserAuth user =
            co_await accountOfLogin(read(apiServiceProvider).submitLoginVerificationCode(code, form.phoneNumber()),
                                    form.mnemonic(), stamp.publicKey());
        fireAndForget(becomeUnlocked(user, form.password()), "Becoming unlocked");
        co_await read(hiveServiceProvider).deleteAllIpfsFiles();
        fireAndForget(logAnalyticsEvent(read, QStringLiteral("login_sms_verify_submitted")), "Analytics");
    } catch (const APIException&) {
        fireAndForget(logAnalyticsEvent(read, QStringLiteral("login_sms_verify_failed")), "Analytics");
        throw;
    }
}

QCoro::Task<bool> UserAuthNotifier::submitRegister2FACode(QString code)
{
    Reader read = read_;
    const IncompleteRegister form = asIncompleteRegister(read(multiPageFormProvider).value());
    try {
        const SignedTimestamp stamp =
            co_await read(mnemonicServiceProvider).generateSignatureForMnemonic(form.mnemonic());
        const UnlockedUserAuth user = co_await accountOfLogin(
            read(apiServiceProvider).submitRegisterVerificationCode(code, form.phone().value_or(QString())),
            form.mnemonic(), stamp.publicKey());
        fireAndForget(becomeUnlocked(user, form.password()), "Becoming unlocked");
        co_await read(hiveServiceProvider).deleteAllIpfsFiles();
        fireAndForget(logAnalyticsEvent(read, QStringLiteral("register_sms_verify_submitted")), "Analytics");
    } catch (const APIException&) {
        fireAndForget(logAnalyticsEvent(read, QStringLiteral("register_sms_verify_failed")), "Analytics");
        throw;
    }
    co_return true;
}

QCoro::Task<> UserAuthNotifier::deleteAnonUserData()
{
    co_await read_(hiveServiceProvider).deleteAllIpfsFiles();
}

QCoro::Task<> UserAuthNotifier::saveAccount(QString username, QString password, QString mnemonic)
{
    Reader read = read_;
    try {
        co_await read(mnemonicServiceProvider).cacheUserAndMnemonic(username, password, mnemonic);
    } catch (const BoxError& e) {
        read(alertPresenterProvider)
            .showAlert(nullptr, QStringLiteral("Account not saved on this device"),
                       QStringLiteral("\"%1\" is unlocked, but saving it on this device failed, so what this "
                                      "device keeps of it is unchanged. %2")
                           .arg(username, e.message()));
    }
}

QCoro::Task<bool> UserAuthNotifier::removeSavedUser(QString username)
{
    Reader read = read_;
    try {
        co_await read(hiveServiceProvider).deleteUsernameAndMnemonic(username);
    } catch (const BoxError& e) {
        throw APIException(
            QStringLiteral("This device could not forget \"%1\", so it stays saved. %2").arg(username, e.message()));
    }
    if (!isLocked()) co_return false;
    QStringList names = asLockedUserAuth().usernames();
    names.removeOne(username);
    if (!names.isEmpty()) {
        setState(User::locked(names));
        co_return true;
    }
    setState(User::loggedOut());
    fireAndForget(read(ipfsFileProvider).initUnlockedOrAnon(), "Loading the anonymous file list");
    co_return true;
}

// ----- applying what the services give back ----------------------------------------------

QCoro::Task<QString> UserAuthNotifier::replacePhrase(QString password, std::optional<QString> email,
                                                     std::optional<QString> phone, std::optional<QString> username)
{
    Reader read = read_;
    const ReplacedPhrase replaced =
        co_await read(mnemonicServiceProvider).overwriteUserMnemonic(password, email, phone, username);
    read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
    fireAndForget(read(userAuthProvider).becomeUnlocked(replaced.account, password), "Becoming unlocked");
    co_return replaced.phrase;
}

QCoro::Task<> UserAuthNotifier::lockOrSignOut()
{
    Reader read = read_;
    bool locked = true;
    try {
        co_await lock();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Locking failed:" << e.what() << "- closing the vault without it";
        locked = false;
    }
    if (!locked && isUnlocked()) {
        try {
            co_await leaveUnlocked();
        } catch (const std::exception& e) {
            qWarning().noquote() << "The saved accounts could not be read:" << e.what();
        }
    }
    if (isUnlocked()) {
        // Not even the device's account list could be read: nothing to lock into, so the
        // account is signed out of this run instead of staying open.
        setState(User::loggedOut());
        fireAndForget(read(ipfsFileProvider).disposeUnlocked(), "Stopping the file list");
    }
}

} // namespace vandrel
