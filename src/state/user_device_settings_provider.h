#pragma once

#include "models/device_settings.h"
#include "platform/provider.h"

#include <optional>

namespace vandrel {

// Each account's device settings, empty until becoming unlocked starts listening to them.
inline const StateProviderFamily<std::optional<UserDeviceSettings>, QString> userDeviceSettingsProvider{
    [](Reader, const QString&) { return std::optional<UserDeviceSettings>(); }};

} // namespace vandrel
