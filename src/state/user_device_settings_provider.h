#pragma once

#include "models/device_settings.h"
#include "platform/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel {

// Each account's device settings, empty until becoming unlocked starts listening to them.
inline const StateProviderFamily<std::optional<UserDeviceSettings>, QString> userDeviceSettingsProvider{
    [](Reader, const QString&) { return std::optional<UserDeviceSettings>(); }};

// Keeps the account's entry equal to its stored settings from now on (becoming unlocked starts it).
QCoro::Task<> listenToUserDeviceSettings(Reader read, QString username);

} // namespace vandrel
