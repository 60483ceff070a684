#pragma once

// Every path of the client, named once: the route table, the screens that navigate, the
// navigation bar, the lock redirect and the analytics names all read these.

#include <QString>
#include <QStringList>

namespace vandrel::routes {

// Tabs of the shell.
inline const QString home = QStringLiteral("/");
inline const QString search = QStringLiteral("/search");
inline const QString settings = QStringLiteral("/settings");

// Stacked on the vault tab.
inline const QString myVaultFilesystem = QStringLiteral("/myVaultFilesystem");
inline const QString vaultFilesystemPattern = QStringLiteral("/vaultFilesystem/:publicKey");
inline const QString vaultFilesystemPrefix = QStringLiteral("/vaultFilesystem/");
// The name of the shared vault's route, which the navigation bar counts as the vault tab.
inline const QString vaultFilesystemName = QStringLiteral("vaultFilesystem");

inline const QString lockScreen = QStringLiteral("/lock_screen");
inline const QString detailsPattern = QStringLiteral("/details/:reqId");
inline const QString detailsPrefix = QStringLiteral("/details/");
inline const QString landing = QStringLiteral("/landing");
inline const QString onboarding = QStringLiteral("/onboarding");
inline const QString confirmationPage = QStringLiteral("/post/confirmationPage");
inline const QString postSuccess = QStringLiteral("/post_success");
inline const QString tour = QStringLiteral("/tour");
inline const QString settingsProfile = QStringLiteral("/settings_profile");
inline const QString settingsBilling = QStringLiteral("/settings_billing");

// Account screens, outside the account guard.
inline const QString login = QStringLiteral("/login");
inline const QString enterMnemonic = QStringLiteral("/enter_mnemonic");
inline const QString forgotMnemonic = QStringLiteral("/forgot_mnemonic");
inline const QString key = QStringLiteral("/key");
inline const QString loginSmsVerify = QStringLiteral("/login/sms_verify");
inline const QString registerSmsVerify = QStringLiteral("/register/sms_verify");
inline const QString registerPage = QStringLiteral("/register");
// Stacked on the registration's first step: relative to it.
inline const QString registerTwo = QStringLiteral("register2");
inline const QString passwordReset = QStringLiteral("/password_reset");

// The file details of one upload and the file system of one shared vault.
inline QString details(const QString& reqId)
{
    return detailsPrefix + reqId;
}
inline QString vaultFilesystem(const QString& publicKey)
{
    return vaultFilesystemPrefix + publicKey;
}

// Paths a locked account may still go to, compared with the whole url (query included).
inline const QStringList allowedWhileLocked{lockScreen, enterMnemonic, passwordReset, forgotMnemonic, loginSmsVerify};

} // namespace vandrel::routes
