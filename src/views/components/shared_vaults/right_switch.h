#pragma once

#include "views/components/buttons/toggle_switch.h"

#include <functional>

namespace vandrel {

// The switch of one member right (upload, delete): a tap flips it and reports the new
// position. The row carries the key of its position when one is given.
class RightSwitch : public ToggleSwitchRowItem {
    Q_OBJECT
public:
    struct Keys {
        QString toggle;
        QString rowOn;
        QString rowOff;
    };
    RightSwitch(const QString& label, Keys keys, bool on, std::function<void(bool on)> onFlip,
                QWidget* parent = nullptr);

    // Moves the switch without reporting it (to the member right the list holds).
    void setOn(bool on);

private:
    Keys keys_;
    bool on_;
    std::function<void(bool)> onFlip_;
};

} // namespace vandrel
