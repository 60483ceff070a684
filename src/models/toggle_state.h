#pragma once

#include "models/record_support.h"

#include <QString>

namespace vandrel {

// A three-state switch, and the biometrics setting.
enum class ToggleState { on, off, inActive };

// "ToggleState.on", "ToggleState.off", "ToggleState.inActive".
QString toString(ToggleState state);
// The JSON names: "on", "off", "inActive".
QString toggleStateName(ToggleState state);
// The member whose JSON name equals value; any other value (a text or not) raises ArgumentError
// "`<value>` is not one of the supported values: on, off, inActive".
ToggleState toggleStateFromJson(const Json& value);

} // namespace vandrel
