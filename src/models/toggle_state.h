#pragma once

#include "models/record_support.h"

#include <QString>

namespace vandrel {

// A three-state switch, and the biometrics setting.
enum class ToggleState { on, off, inActive };

// The text form: "ToggleState.on", "ToggleState.off", "ToggleState.inActive". (Not named
// toString: QtTest finds that by argument-dependent lookup and expects a char*.)
QString textOf(ToggleState state);
// The JSON names: "on", "off", "inActive".
QString toggleStateName(ToggleState state);
// The member whose JSON name equals value; any other value (a text or not) raises ArgumentError
// "`<value>` is not one of the supported values: on, off, inActive".
ToggleState toggleStateFromJson(const Json& value);

// As a record's field: its JSON name; an absent or null value keeps what `into` holds.
inline Json jsonOf(ToggleState state)
{
    return jsonOf(toggleStateName(state));
}
inline void readJson(const JsonFields& fields, const char* key, ToggleState& into)
{
    const Json* value = fields.find(key);
    if (value && !value->is_null()) into = toggleStateFromJson(*value);
}

} // namespace vandrel
