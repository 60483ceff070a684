#pragma once

#include "models/user.h"
#include "views/screen.h"
#include "views/screens/settings/edit_user_settings_sheet.h"

#include <optional>

namespace vandrel {

class OverlayRoute;
class SettingsRowItem;
class ToggleSwitchRowItem;

// The switches of the profile page: two-factor sign-in, and biometrics where the device offers
// them (turned on here without a biometric check).
class SettingsToggleList : public QWidget {
    Q_OBJECT
public:
    explicit SettingsToggleList(Reader read, QWidget* parent = nullptr);

    bool isTwoFactorPending() const { return twoFactorPending_; }

private:
    void refreshBiometrics();
    void toggleTwoFactor();
    void toggleBiometrics();

    Reader read_;
    QString username_;
    ToggleSwitchRowItem* twoFactor_;
    ToggleSwitchRowItem* biometrics_;
    bool twoFactorPending_ = false;
};

// The profile: phone number and e-mail address (each changed in a sheet), the switches and the
// way to the recovery phrase.
class SettingsProfilePage : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("SettingsProfilePageKey");
    explicit SettingsProfilePage(Reader read, QWidget* parent = nullptr);

    // Opens the sheet that changes value over context's window; it closes with context.
    static OverlayRoute* renderEditSettingsModal(QWidget* context, Reader read, const QString& value, SettingType type);

private:
    void render();

    SettingsRowItem* phone_;
    SettingsRowItem* email_;
};

} // namespace vandrel
