/*
 * Drives the account state through loading, locked, logged out and unlocked. It uses the hive
 * store for saved usernames and phrases, the mnemonic service to sign, and the API service to log
 * in, register and change settings. A login first builds a LoginAnswer without touching the state;
 * enterWithPhrase then either stores an SMS form in the multi-page form provider or empties the
 * file list and starts becomeUnlocked. Locking runs through lock or leaveUnlocked into settleOn,
 * which picks locked or logged out from the saved usernames, and lockOrSignOut chains these so
 * that the state does not end unlocked.
 */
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
#include "state/unlocked_account.h"
#include "state/user_device_settings_provider.h"

namespace vandrel {

namespace {

// The body of a change of a contact setting: the new value under key, then the password.
Json contactChange(const char* key, const QString& value, const QString& password)
{
    Json body = Json::object();
    body[key] = value.toStdString();
    body["password"] = password.toStdString();
    return body;
}

} // namespace

QCoro::Task<> UserAuthNotifier::updateBasedOnCacheState()
{
    // Only acts while still loading: once the state has been decided, a later call returns without
    // reading the store.
    if (!std::holds_alternative<LoadingUserAuth>(state().variant())) co_return;
    const QStringList usernames = co_await read_(hiveServiceProvider).readUsernames();
    // Any saved username means locked with the whole list; no saved username means logged out,
    // with the anonymous file list loading in the background.
    if (!usernames.isEmpty()) {
        setState(User::locked(usernames));
        co_return;
    }
    setState(User::loggedOut());
    fireAndForget(read_(ipfsFileProvider).initUnlockedOrAnon(), "Loading the anonymous file list");
}

QCoro::Task<LoginOutcome> UserAuthNotifier::unlock(QString password, QString username)
{
    // The reader is copied into the coroutine frame, so the steps after each wait use that copy
    // rather than the member.
    Reader read = read_;
    auto& form = read(multiPageFormProvider);
    const std::optional<QString> cached = co_await read(hiveServiceProvider).readEncryptedMnemonic(username);
    // No encrypted phrase is cached for this username, so the next form asks for the phrase and
    // keeps the username and password for that step.
    if (!cached) {
        form.set(UnlockNeedingMnemonic({.username = username, .password = password}));
        co_return LoginOutcome::needsPhrase;
    }
    QString mnemonic;
    try {
        mnemonic = co_await read(mnemonicServiceProvider).decryptMnemonicFromCache(username, password);
    } catch (const ArgumentError&) {
        throw APIException(QStringLiteral("Incorrect password"));
    }
    std::optional<LoginAnswer> answer;
    try {
        answer = co_await logIn(QStringLiteral("username"), username, password, mnemonic);
    } catch (const PhraseKeyRefused& e) {
        form.set(UnlockNeedingMnemonic({.username = e.username(), .password = password}));
        co_return LoginOutcome::needsPhrase;
    }
    // Here answer always holds a value: every other path has returned or thrown.
    co_return enterWithPhrase(*answer);
}

QCoro::Task<LoginAnswer> UserAuthNotifier::logInWithPhrase(UnlockNeedingMnemonic form, QString phrase)
{
    QString key = QStringLiteral("username");
    QString value = form.username().value_or(QString());
    // E-mail wins over phone, and phone wins over username. For example, a form with both an
    // e-mail and a phone logs in with key "email". With none of the three, the username key is
    // sent with an empty value.
    if (form.email()) {
        key = QStringLiteral("email");
        value = *form.email();
    } else if (form.phone()) {
        key = QStringLiteral("phone");
        value = *form.phone();
    }
    // This is not a coroutine itself: it hands back the task of logIn, which takes its arguments
    // by value.
    return logIn(key, value, form.password(), phrase);
}

QCoro::Task<LoginAnswer> UserAuthNotifier::logIn(QString key, QString value, QString password, QString phrase)
{
    const SignedTimestamp stamp = co_await read_(mnemonicServiceProvider).generateSignatureForMnemonic(phrase, true);
    LoginAnswer answer{.password = password, .phrase = phrase};
    try {
        // Only a TwoFactorRequired refusal is caught; it leaves the answer without an account but
        // with the phone the code went to. Any other error propagates to the caller.
        answer.account = co_await accountOfLogin(read_(apiServiceProvider).login(key, value, password, stamp), phrase,
                                                 stamp.publicKey());
    } catch (const TwoFactorRequired& e) {
        answer.codeSentTo = e.phoneNumber();
    }
    co_return answer;
}

LoginOutcome UserAuthNotifier::enterWithPhrase(const LoginAnswer& answer)
{
    // Without an account the login stopped at the SMS step. The form keeps the password and phrase
    // so that submitLogin2FACode can sign and unlock once the code arrives.
    if (!answer.account) {
        read_(multiPageFormProvider)
            .set(
                Sms2faForm({.phoneNumber = answer.codeSentTo, .password = answer.password, .mnemonic = answer.phrase}));
        return LoginOutcome::needsSmsCode;
    }
    // The file list is set to empty data before the unlock starts; becomeUnlocked loads it again
    // at its end.
    read_(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
    // becomeUnlocked sets the state before its first wait, so the state is already unlocked when
    // this returns unlocked.
    fireAndForget(becomeUnlocked(*answer.account, answer.password), "Becoming unlocked");
    return LoginOutcome::unlocked;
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
    // Anonymous files are deleted, and the shared vaults loaded, before the file list starts
    // loading, and both are waited for.
    co_await deleteAnonUserData();
    // The phrase is cached without waiting; when the store refuses it, saveAccount shows an alert,
    // and the unlock still succeeds.
    fireAndForget(saveAccount(user.username(), password, user.dek()), "Caching the recovery phrase");
    co_await read(sharedVaultProvider).getAllUsersSharedVaults();
    fireAndForget(read(ipfsFileProvider).initUnlockedOrAnon(), "Loading the file list");
}

QCoro::Task<> UserAuthNotifier::lock()
{
    // Throws StateError before anything changes when the state is not unlocked.
    const UnlockedUserAuth user = asUnlockedUserAuth();
    Reader read = read_;
    HiveService& hive = read(hiveServiceProvider);
    // The logged-in marker is deleted and the shared vaults are reset before the cache check. When
    // no phrase is cached, the StateError leaves the state unlocked after those two steps.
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
    // The state is settled before the file list is disposed. Only when no account remains is the
    // anonymous list started, and that start is waited for.
    settleOn(usernames);
    co_await files.disposeUnlocked();
    if (usernames.isEmpty()) co_await files.initUnlockedOrAnon();
}

void UserAuthNotifier::settleOn(const QStringList& savedUsernames)
{
    // For example, ["ann"] gives locked(["ann"]), and an empty list gives logged out.
    setState(savedUsernames.isEmpty() ? User::loggedOut() : User::locked(savedUsernames));
}

QCoro::Task<> UserAuthNotifier::register_(QString username, QString password)
{
    Reader read = read_;
    auto& form = read(multiPageFormProvider);
    const RegisterStep1 step1 = asRegisterStep1(form.value());
    MnemonicService& mnemonics = read(mnemonicServiceProvider);
    const QString mnemonic = co_await mnemonics.createAndCacheNewTentativeMnemonic(username, password);
    const SignedTimestamp stamp = co_await mnemonics.generateSignatureForMnemonic(mnemonic, true);
    // The phone and e-mail come from the first registration step; an absent one is sent as an
    // empty string.
    co_await read(apiServiceProvider)
        .register_(step1.phone().value_or(QString()), step1.email().value_or(QString()), username, password, stamp);
    // The next form keeps the phone, password and tentative phrase for submitRegister2FACode.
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
        // The unlock is not waited for; the stored IPFS files are deleted while it runs.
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
    // Only true is returned: any failure throws instead.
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
        // A refusal by the store becomes an alert with no parent, and nothing is thrown, so a
        // caller that does not wait sees no failure.
        read(alertPresenterProvider)
            .showAlert(nullptr, QStringLiteral("Account not saved on this device"),
                       QStringLiteral("\"%1\" is unlocked, but saving it on this device failed, so what this "
                                      "device keeps of it is unchanged. %2")
                           .arg(username, e.message()));
    }
}

QCoro::Task<> UserAuthNotifier::changeEmail(QString email, QString password)
{
    const UnlockedUserAuth user = asUnlockedUserAuth();
    // The backend changes first. The local record follows only after that succeeds, and only while
    // the same username is still unlocked; an account locked meanwhile keeps its state.
    co_await read_(apiServiceProvider).updateUserEmail(contactChange("new_email", email, password), user.token());
    changeAccountOf(user.username(), {.email = email});
}

QCoro::Task<> UserAuthNotifier::changePhone(QString phone, QString password)
{
    const UnlockedUserAuth user = asUnlockedUserAuth();
    co_await read_(apiServiceProvider).updateUserPhone(contactChange("new_phone", phone, password), user.token());
    changeAccountOf(user.username(), {.phone = phone});
}

QCoro::Task<> UserAuthNotifier::setTwoFactor(qint64 value)
{
    const UnlockedUserAuth user = asUnlockedUserAuth();
    co_await read_(apiServiceProvider).putTwoFactor(int(value), user.token());
    changeAccountOf(user.username(), {.twoFactor = value});
}

void UserAuthNotifier::changeAccountOf(const QString& username, const UnlockedUserAuth::Changes& change)
{
    // The record as it is now, so that a change made meanwhile (a new e-mail) is kept.
    if (isUnlockedAs(read_, username)) setState(asUnlockedUserAuth().copyWith(change));
}

QCoro::Task<> UserAuthNotifier::requestPasswordReset(QString identifier)
{
    co_await read_(apiServiceProvider).forgotPasswordRequest(identifier);
}

QCoro::Task<bool> UserAuthNotifier::forgetSavedUser(QString username)
{
    Reader read = read_;
    try {
        // The store write comes first. A BoxError becomes an APIException with the store's
        // message, and the state is left untouched.
        co_await read(hiveServiceProvider).deleteUsernameAndMnemonic(username);
    } catch (const BoxError& e) {
        throw APIException(
            QStringLiteral("This device could not forget \"%1\", so it stays saved. %2").arg(username, e.message()));
    }
    // When the state is not locked, the result is false even though the store has already
    // forgotten the account.
    if (!isLocked()) co_return false;
    QStringList names = asLockedUserAuth().usernames();
    // removeOne drops the first match. A name that is not listed leaves the list as it was, and
    // settleOn sets that same list again.
    names.removeOne(username);
    settleOn(names);
    // The last saved account is gone, so the state is logged out and the anonymous file list loads
    // in the background.
    if (names.isEmpty()) fireAndForget(read(ipfsFileProvider).initUnlockedOrAnon(), "Loading the anonymous file list");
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
    // The unlock is not waited for, so the caller gets the new phrase while it runs; the file list
    // was emptied just before.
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
    // leaveUnlocked is tried only when lock failed and the state is still unlocked; a failure of
    // its own is only logged.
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
        // The file list is stopped without waiting.
        fireAndForget(read(ipfsFileProvider).disposeUnlocked(), "Stopping the file list");
    }
}

} // namespace vandrel
