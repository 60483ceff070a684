#pragma once

#include "models/device_settings.h"
#include "models/ipfs_file.h"
#include "models/local_db_fullpath.h"
#include "models/toggle_state.h"
#include "platform/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vandrel {

class Box;

// The one gateway to the local stores: which store holds what, under which key, in which form.
// It keeps no state; the engine comes from hivePackageProvider on every call.
class HiveService {
public:
    explicit HiveService(Reader read) : read_(read) {}

    // At start-up, before anything else reads a store: every store that has a file on disk is
    // opened, so that damage is found (and a copy kept) now; none is created. Fails with
    // BoxFileRefusedError, touching nothing, when something other than a plain file lies at a
    // file name of any store.
    QCoro::Task<> openStoresOnDisk();
    // What the user is told about the stores found damaged since the last call, in plain words:
    // which saved data could not be read, what to do about it and where each damaged copy lies.
    // Empty when none was.
    QString takeDamageNotice();

    // Store "mnemonic".
    QCoro::Task<std::optional<QString>> readEncryptedMnemonic(QString username);
    // Both awaited and in one write, so a failure leaves the saved accounts as they were.
    QCoro::Task<> writeUsernameAndEncryptedMnemonic(QString username, QString encryptedMnemonic);
    QCoro::Task<QStringList> readUsernames();
    // Awaited and in one write, like caching.
    QCoro::Task<> deleteUsernameAndMnemonic(QString username);
    QCoro::Task<std::optional<QString>> readTentativeMnemonic(QString identifier);
    QCoro::Task<> writeTentativeMnemonic(QString identifier, QString encryptedMnemonic);
    QCoro::Task<> deleteTentativeMnemonic(QString identifier);

    // Store "localSettings".
    QCoro::Task<UserDeviceSettings> readUserDeviceSettings(QString username);
    QCoro::Task<> writeUserDeviceSettings(UserDeviceSettings settings, QString username);
    QCoro::Task<> toggleBiometrics(ToggleState state, QString username);
    // Gives the account's settings to onSettings now and again each time they change.
    using SettingsListener = std::function<void(const UserDeviceSettings&)>;
    QCoro::Task<> listenToUserDeviceSettings(QString username, SettingsListener onSettings);
    QCoro::Task<GlobalDeviceSettings> getGlobalDeviceSettings();
    QCoro::Task<> writeGlobalDeviceSettings(GlobalDeviceSettings settings);
    QCoro::Task<> listenToGlobalSettings();

    // Stores left by earlier versions: read and cleared, never written.
    QCoro::Task<QList<IpfsFile>> getAllIpfsFiles();
    QCoro::Task<> deleteIpfsFile(QString reqId);
    QCoro::Task<> deleteAllIpfsFiles();
    QCoro::Task<LocalDBFullpath> getFullPathById(QString cid);
    QCoro::Task<> deleteFullPath(QString cid);
    QCoro::Task<> deleteLoggedInUser();

private:
    QCoro::Task<std::shared_ptr<Box>> open(QString name);
    Reader read_;
};

inline const Provider<HiveService> hiveServiceProvider{[](Reader read) { return std::make_unique<HiveService>(read); }};

} // namespace vandrel
