/*
 * SquareTile stacks an icon, a title, a subtitle and a caller's control widget on a fixed-height
 * BackgroundSection. BiometricsSettingsTile fills that control slot with two switches: a real one
 * and an inactive ToggleSwitchOff. refresh shows exactly one of them, chosen by
 * canUseBiometricsProvider, and sets the real switch from the stored settings. A tap goes to
 * toggle. Turning off goes straight to the hive service. Turning on starts the turnOn coroutine,
 * which stores "on" only after the biometric check passes. checking_ is shared between toggle and
 * turnOn so that only one check runs at a time.
 */
#include "views/components/settings/settings_tiles.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"
#include "services/hive_service.h"
#include "state/biometric_providers.h"
#include "state/user_device_settings_provider.h"
#include "views/components/background_section.h"
#include "views/components/modals/custom_alert_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vandrel {

// ----- SquareTile -------------------------------------------------------------------------

SquareTile::SquareTile(const QString& title, const QString& subtitle, const QString& icon, QWidget* child,
                       QWidget* parent)
    : QWidget(parent)
{
    // content has no parent until BackgroundSection receives it below.
    auto* content = new QWidget;
    auto* image = new AssetImage(icon, QSize(36, 36), content);
    auto* heading = new QLabel(title, content);
    theme::applyText(heading, theme::heading().sized(19));
    heading->setWordWrap(true);
    auto* text = new QLabel(subtitle, content);
    theme::applyText(text, theme::hint().sized(14));
    text->setWordWrap(true);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(6);
    column->addWidget(image);
    column->addSpacing(6);
    column->addWidget(heading);
    column->addWidget(text);
    // The stretch pushes the control to the bottom of the card, whatever length the texts are.
    column->addStretch(1);
    // The control is reparented into the card's content, so the card's widget tree owns it.
    child->setParent(content);
    column->addWidget(child);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The card is kSide (220 px) high.
    layout->addWidget(new BackgroundSection(
        {.height = kSide, .child = content, .color = theme::color(kBlackberryBackgroundColor), .horizontalMargin = 0}));
}

// ----- ToggleSwitchOff --------------------------------------------------------------------

ToggleSwitchOff::ToggleSwitchOff(QWidget* parent) : ToggleSwitch(ToggleState::inActive, {}, parent)
{
    // A tap on the inactive switch only explains itself in an alert; it never changes state.
    setOnPressed([this] { showAlertDialog(this, {.body = QStringLiteral("FaceID not available")}); });
    setToolTip(QStringLiteral("Biometrics are not available on this device"));
}

// ----- BiometricsSettingsTile -------------------------------------------------------------

ToggleState shownBiometrics(Reader read, const QString& username)
{
    // When no settings are present, the shown value is off.
    const std::optional<UserDeviceSettings>& settings = read(userDeviceSettingsProvider(username)).value();
    return settings ? settings->biometrics() : ToggleState::off;
}

// Delegates so that the controls widget exists before SquareTile takes it, and both switches can
// be parented to it.
BiometricsSettingsTile::BiometricsSettingsTile(Reader read, const QString& username, QWidget* parent)
    : BiometricsSettingsTile(read, username, new QWidget, parent)
{}

BiometricsSettingsTile::BiometricsSettingsTile(Reader read, const QString& username, QWidget* controls, QWidget* parent)
    : SquareTile(QStringLiteral("Biometrics"), QStringLiteral("Enable Login Biometrics"),
                 QStringLiteral("assets/icons/faceIdIcon.png"), controls, parent),
      read_(read), username_(username),
      toggle_(new ToggleSwitchRowItem(
          std::nullopt, [this] { toggle(); }, ToggleState::off, QStringLiteral("BiometricsToggleKey"), controls)),
      off_(new ToggleSwitchOff(controls))
{
    off_->setObjectName(QStringLiteral("BiometricsOffKey"));
    auto* row = new QVBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(toggle_);
    row->addWidget(off_, 0, Qt::AlignRight);
    // The tile refreshes when either provider changes, and once right now for its first state.
    watch(this, read_, canUseBiometricsProvider, [this] { refresh(); });
    watch(this, read_, userDeviceSettingsProvider(username_), [this] { refresh(); });
    refresh();
}

void BiometricsSettingsTile::refresh()
{
    // While loading or on error there is no value, so the tile counts as unavailable and shows the
    // inactive switch.
    const bool* canUse = read_(canUseBiometricsProvider).state().valueOrNull();
    const bool available = canUse && *canUse;
    toggle_->setVisible(available);
    off_->setVisible(!available);
    // The switch shows the stored value. A tap that stores nothing leaves the switch where it was.
    toggle_->setState(shownBiometrics(read_, username_));
}

// A static function taking a QPointer and by-value arguments, so the coroutine never touches a
// destroyed tile after its awaits.
QCoro::Task<> BiometricsSettingsTile::turnOn(QPointer<BiometricsSettingsTile> tile, Reader read, QString username)
{
    try {
        const std::shared_ptr<LocalAuthentication> localAuth = read(localAuthProvider);
        const bool passed = co_await authenticateWithBiometrics(*localAuth);
        // A failed check (passed is false) stores nothing.
        if (passed) co_await read(hiveServiceProvider).toggleBiometrics(ToggleState::on, username);
    } catch (const std::exception& e) {
        // A check that could not be made leaves the setting as it was.
        qWarning().noquote() << "The biometric check failed:" << e.what();
    }
    // Cleared whatever the outcome. This is skipped only when the tile is already gone.
    if (tile) tile->checking_ = false;
}

void BiometricsSettingsTile::toggle()
{
    // The direction is chosen from the stored value, not from the switch's position.
    if (shownBiometrics(read_, username_) == ToggleState::on) {
        // Turning off needs no check and is not held back by checking_.
        fireAndForget(read_(hiveServiceProvider).toggleBiometrics(ToggleState::off, username_), "Biometrics off");
        return;
    }
    // One check at a time: a second tap while the platform's dialog is up does nothing.
    if (checking_) return;
    checking_ = true;
    fireAndForget(turnOn(this, read_, username_), "Biometrics on");
}

} // namespace vandrel
