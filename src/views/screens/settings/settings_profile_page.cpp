/*
 * Builds the profile page: phone and e-mail rows, the switches for two-factor sign-in and
 * biometrics, and a button to the seed phrase route. Both rows and the switches follow providers
 * through watch, so stored changes redraw them without rebuilding the page. Tapping a row opens
 * EditUserSettingsSheet as a centred overlay tied to the page. The two-factor switch sends one
 * change at a time and shows an alert when the backend refuses. The biometrics switch hands its
 * flip to the hive service and only redraws when the device settings provider changes.
 */
#include "views/screens/settings/settings_profile_page.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "services/hive_service.h"
#include "state/biometric_providers.h"
#include "state/unlocked_account.h"
#include "state/user_auth_notifier.h"
#include "state/user_device_settings_provider.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/toggle_switch.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/settings/icon_row.h"
#include "views/components/settings/settings_tiles.h"
#include "views/components/settings/subpage_header.h"
#include "views/guarded_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

namespace {
// The two-factor switch shows the account's record, which a stored change updates.
ToggleState twoFactorState(const UnlockedUserAuth& user)
{
    // Any non-zero value, not just 1, counts as on.
    return user.twoFactor() != 0 ? ToggleState::on : ToggleState::off;
}

// The account's current value of a contact setting.
QString valueOf(const UnlockedUserAuth& user, SettingType type)
{
    // The switch covers both SettingType values; Q_UNREACHABLE marks any other value as
    // impossible.
    switch (type) {
    case SettingType::email:
        return user.email();
    case SettingType::phone:
        return user.phone();
    }
    Q_UNREACHABLE();
}
} // namespace

// ----- SettingsToggleList -----------------------------------------------------------------

SettingsToggleList::SettingsToggleList(Reader read, QWidget* parent)
    : QWidget(parent), read_(read), username_(read(userAuthProvider).asUnlockedUserAuth().username())
{
    // The initial state comes from the account at construction. Later updates come only through
    // the unlockedUserProvider watch below.
    twoFactor_ = new ToggleSwitchRowItem(
        QStringLiteral("2Factor Auth"), [this] { toggleTwoFactor(); },
        twoFactorState(read(userAuthProvider).asUnlockedUserAuth()), QStringLiteral("TwoFactorToggleKey"), this);
    // Starts off and unshown-valued; refreshBiometrics at the end of the constructor sets both
    // visibility and state.
    biometrics_ = new ToggleSwitchRowItem(
        QStringLiteral("Biometrics"), [this] { toggleBiometrics(); }, ToggleState::off,
        QStringLiteral("ProfileBiometricsToggleKey"), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(theme::kGap);
    column->addWidget(twoFactor_);
    column->addWidget(biometrics_);
    // A change that leaves no unlocked user keeps the switch where it was instead of resetting it.
    watch(this, read_, unlockedUserProvider, [this] {
        if (const std::optional<UnlockedUserAuth> user = read_(unlockedUserProvider))
            twoFactor_->setState(twoFactorState(*user));
    });
    watch(this, read_, canUseBiometricsProvider, [this] { refreshBiometrics(); });
    // Watches the settings of the username captured at construction, so the switch keeps tracking
    // that account's device settings.
    watch(this, read_, userDeviceSettingsProvider(username_), [this] { refreshBiometrics(); });
    refreshBiometrics();
}

void SettingsToggleList::refreshBiometrics()
{
    // While the capability is unknown (loading or failed) valueOrNull gives null and the row stays
    // hidden, as it does when the device reports false.
    const bool* canUse = read_(canUseBiometricsProvider).state().valueOrNull();
    biometrics_->setVisible(canUse && *canUse);
    biometrics_->setState(shownBiometrics(read_, username_));
}

void SettingsToggleList::toggleBiometrics()
{
    // Flips from what the switch currently shows, e.g. shown on sends off. The switch itself
    // changes only when the stored settings update through the watch.
    const ToggleState next = shownBiometrics(read_, username_) == ToggleState::on ? ToggleState::off : ToggleState::on;
    fireAndForget(read_(hiveServiceProvider).toggleBiometrics(next, username_), "Biometrics from the profile");
}

void SettingsToggleList::toggleTwoFactor()
{
    // One change at a time: a tap while the backend has not answered the last one is ignored,
    // so two quick taps cannot both send the same value.
    if (twoFactorPending_) return;
    const UserAuthNotifier& auth = read_(userAuthProvider);
    if (!auth.isUnlocked()) return;
    twoFactorPending_ = true;
    // Flips the stored value, not the shown one: 0 sends 1, and any non-zero value, such as 1 or
    // 2, sends 0.
    const qint64 value = auth.asUnlockedUserAuth().twoFactor() == 0 ? 1 : 0;
    // Both the success and failure callbacks clear the pending flag; on success the switch follows
    // through the unlockedUserProvider watch.
    guardedStep(
        this, read_(userAuthProvider).setTwoFactor(value), [this] { twoFactorPending_ = false; },
        [this](std::exception_ptr failure) {
            twoFactorPending_ = false;
            std::optional<QString> refusal;
            try {
                std::rethrow_exception(failure);
            } catch (const APIException& e) {
                // Backend refusals carry a message meant for the user; other exceptions are only
                // logged, and the alert falls back to the generic text.
                refusal = e.userMessage();
            } catch (const std::exception& e) {
                qWarning().noquote() << "The two-factor setting was not changed:" << e.what();
            }
            // The switch and the account stay as they were; the user hears why.
            showAlertDialog(this, {.body = refusal && !refusal->isEmpty()
                                               ? *refusal
                                               : QStringLiteral("Two-factor authentication could not be changed")});
        });
}

// ----- SettingsProfilePage ----------------------------------------------------------------

SettingsProfilePage::SettingsProfilePage(Reader read, QWidget* parent) : Screen(read, kKey, parent)
{
    // The current value is read at tap time, not construction, so the sheet opens with the latest
    // stored phone or e-mail, or empty with no unlocked user.
    const auto edit = [this](SettingType type) {
        return [this, type] {
            const std::optional<UnlockedUserAuth> user = this->read()(unlockedUserProvider);
            const QString value = user ? valueOf(*user, type) : QString();
            renderEditSettingsModal(this, this->read(), value, type);
        };
    };
    phone_ = new SettingsRowItem(QStringLiteral("assets/icons/phone.png"), QString(), edit(SettingType::phone),
                                 QStringLiteral("PhoneNumberKey"));
    email_ = new SettingsRowItem(QStringLiteral("assets/icons/email.png"), QString(), edit(SettingType::email),
                                 QStringLiteral("EmailKey"));
    phone_->setToolTip(QStringLiteral("Change your phone number"));
    email_->setToolTip(QStringLiteral("Change your email"));

    auto* seed = new PillButton({.color = theme::color(kSeafoamAccentColor),
                                 .label = QStringLiteral("Show Seed Phrase"),
                                 .height = 48,
                                 .width = 200,
                                 .onTap = [this] { goTo(this, routes::key); }});
    seed->setObjectName(QStringLiteral("showMnemonicKey"));

    // layOutSubpage adds the header with title and back button and returns the layout that takes
    // the page's rows.
    QVBoxLayout* rows = layOutSubpage(this, read, QStringLiteral("Profile"), QStringLiteral("ProfileBackKey"));
    rows->addWidget(phone_);
    rows->addWidget(email_);
    // Decided once at construction: SettingsToggleList reads the unlocked account in its
    // constructor, so it is only created while unlocked and is not added later.
    if (read(userAuthProvider).isUnlocked()) {
        rows->addSpacing(theme::kGapSmall);
        rows->addWidget(new SettingsToggleList(read));
    }
    rows->addSpacing(theme::kGapLarge);
    // In line with the rows' icons.
    auto* seedRow = new QHBoxLayout;
    seedRow->setContentsMargins(10, 0, 0, 0);
    seedRow->addWidget(seed);
    seedRow->addStretch(1);
    rows->addLayout(seedRow);
    rows->addStretch(1);

    // render only touches the two row titles, so it can run on every change of the unlocked user.
    watch(unlockedUserProvider, &SettingsProfilePage::render);
    render();
}

void SettingsProfilePage::render()
{
    const std::optional<UnlockedUserAuth> user = read()(unlockedUserProvider);
    // Empty titles when no account is unlocked.
    phone_->setTitle(user ? user->phone() : QString());
    email_->setTitle(user ? user->email() : QString());
}

OverlayRoute* SettingsProfilePage::renderEditSettingsModal(QWidget* context, Reader read, const QString& value,
                                                           SettingType type)
{
    auto* sheet = new EditUserSettingsSheet(read, value, type);
    OverlayRoute* route = OverlayHost::of(context).push(sheet, OverlayRoute::Placement::centre);
    // Tapping outside does not dismiss the sheet, and the barrier is the dark background at 80%
    // opacity.
    route->setClosesOnTapOutside(false);
    route->setBarrierColor(theme::withAlpha(kDarkBlackberryBackgroundColor, 0.8));
    // The sheet belongs to the page that opened it.
    route->closeWith(context);
    return route;
}

} // namespace vandrel
