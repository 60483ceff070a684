/*
 * RightSwitch keeps its own on_ value. A tap flips it through setOn and then reports the new value
 * to onFlip_. setOn alone updates the switch without reporting.
 */
#include "views/components/shared_vaults/right_switch.h"

namespace vandrel {

RightSwitch::RightSwitch(const QString& label, Keys keys, bool on, std::function<void(bool)> onFlip, QWidget* parent)
    : ToggleSwitchRowItem(
          label,
          [this] {
              setOn(!on_);
              onFlip_(on_);
          },
          on ? ToggleState::on : ToggleState::off, keys.toggle, parent),
      keys_(std::move(keys)), on_(on), onFlip_(std::move(onFlip))
{
    setOn(on);
}

void RightSwitch::setOn(bool on)
{
    on_ = on;
    setState(on ? ToggleState::on : ToggleState::off);
    const QString& rowKey = on ? keys_.rowOn : keys_.rowOff;
    // An empty key for this position leaves the previous object name in place.
    if (!rowKey.isEmpty()) setObjectName(rowKey);
}

} // namespace vandrel
