#pragma once

#include "models/toggle_state.h"
#include "platform/provider.h"
#include "views/components/buttons/toggle_switch.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace vandrel {

// A square card of the settings page: the icon, the title, the subtitle and a control below them.
class SquareTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 220;

    SquareTile(const QString& title, const QString& subtitle, const QString& icon, QWidget* child,
               QWidget* parent = nullptr);
};

// A switch that looks unavailable; a tap says why.
class ToggleSwitchOff : public ToggleSwitch {
    Q_OBJECT
public:
    explicit ToggleSwitchOff(QWidget* parent = nullptr);
};

// The biometrics card of an unlocked account: the user's switch where the device can check
// biometrics, else the inactive switch. Turning it on asks for the biometric check first;
// turning it off does not. The switch follows the stored setting, not the tap.
class BiometricsSettingsTile : public SquareTile {
    Q_OBJECT
public:
    BiometricsSettingsTile(Reader read, const QString& username, QWidget* parent = nullptr);

private:
    BiometricsSettingsTile(Reader read, const QString& username, QWidget* controls, QWidget* parent);
    void refresh();
    void toggle();
    static QCoro::Task<> turnOn(QPointer<BiometricsSettingsTile> tile, Reader read, QString username);

    Reader read_;
    QString username_;
    ToggleSwitchRowItem* toggle_;
    ToggleSwitchOff* off_;
    bool checking_ = false;
};

// The biometrics value the switches show: the stored one, off while the settings are not loaded.
ToggleState shownBiometrics(Reader read, const QString& username);

} // namespace vandrel
