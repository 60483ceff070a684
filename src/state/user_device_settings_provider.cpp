/*
 * Starts the hive store's settings listener for one account and copies each settings value it
 * delivers into that account's provider entry.
 */
#include "state/user_device_settings_provider.h"

#include "services/hive_service.h"

namespace vandrel {

QCoro::Task<> listenToUserDeviceSettings(Reader read, QString username)
{
    // Captures the reader and the username by value, so the callback holds its own copies for as
    // long as the listener keeps it.
    const HiveService::SettingsListener setEntry = [read, username](const UserDeviceSettings& settings) {
        read(userDeviceSettingsProvider(username)).set(settings);
    };
    co_await read(hiveServiceProvider).listenToUserDeviceSettings(username, setEntry);
}

} // namespace vandrel
