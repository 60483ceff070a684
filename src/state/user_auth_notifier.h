#pragma once

#include "models/multi_page_forms.h"
#include "models/user.h"
#include "platform/provider.h"
#include "services/networking/api_service.h"
#include "utils/exceptions.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace vandrel {

// Where a login leaves the user: unlocked, asked for the recovery phrase (none is cached here,
// or the cached one is no longer the account's), or asked for the SMS code the backend sent.
enum class LoginOutcome { unlocked, needsPhrase, needsSmsCode };

// A login's answer before it is applied: the account it unlocks or, when absent, the phone an
// SMS code went to; with the password and phrase the login was made with.
struct LoginAnswer {
    std::optional<UnlockedUserAuth> account;
    QString codeSentTo;
    QString password;
    QString phrase;
};

// The one holder of the account state: restore, unlock, registration, SMS codes, lock.
class UserAuthNotifier : public StateNotifier<User> {
public:
    explicit UserAuthNotifier(Reader read) : StateNotifier<User>(User::loading()), read_(read) {}

    bool isUnlocked() const { return std::holds_alternative<UnlockedUserAuth>(state().variant()); }
    bool isLocked() const { return std::holds_alternative<LockedUserAuth>(state().variant()); }
    bool isLoggedOut() const { return std::holds_alternative<LoggedOutUserAuth>(state().variant()); }
    // StateError "Not unlocked" / "Not locked" in any other state.
    UnlockedUserAuth asUnlockedUserAuth() const
    {
        if (auto* user = std::get_if<UnlockedUserAuth>(&state().variant())) return *user;
        throw StateError(QStringLiteral("Not unlocked"));
    }
    LockedUserAuth asLockedUserAuth() const
    {
        if (auto* user = std::get_if<LockedUserAuth>(&state().variant())) return *user;
        throw StateError(QStringLiteral("Not locked"));
    }

    QCoro::Task<> updateBasedOnCacheState();
    // Unlocks a saved account with the phrase cached for it. The form of the next step is set
    // when the outcome asks for the phrase or a code.
    QCoro::Task<LoginOutcome> unlock(QString password, QString username);
    // becomeUnlocked for the account a login answer names, read as it is (TypeError when it
    // names none).
    QCoro::Task<> setUnlocked(Json response, QString mnemonic, QString publicKey, QString password);
    // The state is unlocked before this first waits; callers do not wait for the rest.
    QCoro::Task<> becomeUnlocked(UnlockedUserAuth user, QString password);
    QCoro::Task<> lock();
    // The end of lock(): locked for the accounts cached on this device, or logged out when none
    // is, with the file list stopped. Also what an automatic lock falls back on when lock()
    // fails, so that the vault never stays open behind the lock screen.
    QCoro::Task<> leaveUnlocked();
    QCoro::Task<> register_(QString username, QString password);
    QCoro::Task<> submitLogin2FACode(QString code);
    QCoro::Task<bool> submitRegister2FACode(QString code);
    QCoro::Task<> deleteAnonUserData();

    template <typename R>
    R executeLoggedInOrAnon(const std::function<R()>& loggedOut,
                            const std::function<R(const UnlockedUserAuth&)>& unlocked) const
    {
        if (isLoggedOut()) return loggedOut();
        if (auto* user = std::get_if<UnlockedUserAuth>(&state().variant())) return unlocked(*user);
        throw StateError(QStringLiteral("User not logged in or logged out: ") + state().toString());
    }

    // ----- what the screens ask for
    // Signs with phrase and logs in with the form's identifier (its e-mail, else its phone,
    // else its username) and password, changing nothing: enterWithPhrase applies the answer.
    // An answer that does not read as an account fails as APIException, like a refusal.
    QCoro::Task<LoginAnswer> logInWithPhrase(UnlockNeedingMnemonic form, QString phrase);
    // Unlocks the answer's account, or sets the form of the SMS code it asks for.
    LoginOutcome enterWithPhrase(const LoginAnswer& answer);
    // Changes a contact setting or the two-factor setting on the backend; the account shows the
    // new value once the backend has it, unless it has been locked or changed meanwhile.
    QCoro::Task<> changeEmail(QString email, QString password);
    QCoro::Task<> changePhone(QString phone, QString password);
    QCoro::Task<> setTwoFactor(qint64 value);
    // Asks the backend to send a password reset to the account of a username, e-mail or phone.
    QCoro::Task<> requestPasswordReset(QString identifier);
    // Removes an account saved on this device (the lock screen's removal): its phrase and name
    // leave the store first, in one awaited write; then the state follows, locked for the
    // remaining accounts or logged out when none remains. True when it did; false, with the
    // account removed from the store only, when the state was not locked. A write the store
    // refuses fails with an APIException saying so, everything staying as it was.
    QCoro::Task<bool> forgetSavedUser(QString username);

    // ----- applying what the services give back ------------------------------------------
    // Replaces the account's phrase (see MnemonicService::overwriteUserMnemonic) and becomes
    // unlocked under the new one with an empty file list; gives the new phrase, which the
    // caller shows once. Callers do not wait for the unlock to finish.
    QCoro::Task<QString> replacePhrase(QString password, std::optional<QString> email = std::nullopt,
                                       std::optional<QString> phone = std::nullopt,
                                       std::optional<QString> username = std::nullopt);
    // How the background lock locks: lock(); when that fails, leaveUnlocked(); when the
    // account is still unlocked after that (not even the device's account list could be read),
    // it is signed out of this run with the file list stopped. Never fails: an automatic lock
    // must never leave the vault open.
    QCoro::Task<> lockOrSignOut();

private:
    // Signs with phrase and logs in as the account whose key holds value.
    QCoro::Task<LoginAnswer> logIn(QString key, QString value, QString password, QString phrase);
    // Locked for the accounts still saved here, or logged out when none is.
    void settleOn(const QStringList& savedUsernames);
    // The unlocked account with change applied, when username is still the one unlocked.
    void changeAccountOf(const QString& username, const UnlockedUserAuth::Changes& change);
    // Caches the account's phrase for the next unlock; when the store refuses, the user is told
    // through the alert presenter and the saved accounts stay as they were.
    QCoro::Task<> saveAccount(QString username, QString password, QString mnemonic);

    Reader read_;
};

inline const NotifierProvider<UserAuthNotifier> userAuthProvider{
    [](Reader read) { return std::make_unique<UserAuthNotifier>(read); }};

// True exactly while an account is unlocked; its watchers hear only when that changes.
inline const DerivedProvider<bool> isUnlockedProvider{
    [](Watch& watch) { return watch(userAuthProvider).isUnlocked(); }};

} // namespace vandrel
