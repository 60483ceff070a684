#include "services/hive_service.h"

#include "platform/fire_and_forget.h"
#include "platform/store/hive_package.h"
#include "state/user_device_settings_provider.h"
#include "utils/exceptions.h"

#include <QPointer>

namespace vandrel {

namespace {

const QString kMnemonicBox = QStringLiteral("mnemonic");
const QString kLocalSettingsBox = QStringLiteral("localSettings");
const QString kIpfsFilesBox = QStringLiteral("ipfsFiles");
const QString kFullPathsBox = QStringLiteral("fullPaths");
const QString kUserBox = QStringLiteral("user");
const QString kUsernamesKey = QStringLiteral("!username");
const QString kGlobalSettingsKey = QStringLiteral("!anon");
const QString kCachedUserKey = QStringLiteral("cachedUser");

QString tentativeKey(const QString& identifier)
{
    return QStringLiteral("tmp_") + identifier;
}

std::optional<QString> optionalText(const BoxValue& value)
{
    if (value.isNull()) return std::nullopt;
    return value.toText();
}

// A put or delete whose write to disk nobody waits for; memory has changed already.
void unawaited(QCoro::Task<> write)
{
    fireAndForget(std::move(write), "Store write");
}

QStringList usernamesFrom(const BoxValue& value)
{
    if (value.isNull()) return {};
    if (value.is<QString>()) {
        // Written as a JSON text by a removal: keep the texts, skip anything else.
        QStringList names;
        const Json decoded = parseJson(value.toText());
        if (!decoded.is_array()) throw TypeError(QStringLiteral("The cached usernames are not a JSON array"));
        for (const Json& element : decoded)
            if (element.is_string()) names << QString::fromStdString(element.get<std::string>());
        return names;
    }
    return value.toTextList();
}

Json usernamesJson(const QStringList& names)
{
    Json array = Json::array();
    for (const QString& name : names) array.push_back(name.toStdString());
    return array;
}

UserDeviceSettings userSettingsFromStore(const BoxValue& value)
{
    const BoxMap& map = value.toMap();
    const BoxValue biometrics = map.value(QStringLiteral("biometrics"));
    ToggleState state = ToggleState::inActive;
    if (biometrics.is<QString>() && biometrics.toText() == QLatin1String("on")) state = ToggleState::on;
    if (biometrics.is<QString>() && biometrics.toText() == QLatin1String("off")) state = ToggleState::off;
    const BoxValue showToolTips = map.value(QStringLiteral("showToolTips"));
    if (!showToolTips.is<bool>())
        throw TypeError(QStringLiteral("Stored device settings: \"showToolTips\" must be a boolean"));
    return UserDeviceSettings({.showToolTips = showToolTips.toBool(), .biometrics = state});
}

} // namespace

QCoro::Task<std::shared_ptr<Box>> HiveService::open(QString name)
{
    return read_(hivePackageProvider).openBox(name);
}

QCoro::Task<std::optional<QString>> HiveService::readEncryptedMnemonic(QString username)
{
    auto box = co_await open(kMnemonicBox);
    co_return optionalText(box->get(username));
}

QCoro::Task<> HiveService::writeUsernameAndEncryptedMnemonic(QString username, QString encryptedMnemonic)
{
    auto box = co_await open(kMnemonicBox);
    unawaited(box->put(username, encryptedMnemonic));
    QStringList names = co_await readUsernames();
    if (!names.contains(username)) names << username;
    unawaited(box->put(kUsernamesKey, names));
}

QCoro::Task<QStringList> HiveService::readUsernames()
{
    auto box = co_await open(kMnemonicBox);
    co_return usernamesFrom(box->get(kUsernamesKey));
}

QCoro::Task<> HiveService::deleteUsernameAndMnemonic(QString username)
{
    auto box = co_await open(kMnemonicBox);
    QStringList names = co_await readUsernames();
    names.removeOne(username);
    co_await box->put(kUsernamesKey, jsonText(usernamesJson(names)));
    co_await box->deleteKey(username);
}

QCoro::Task<std::optional<QString>> HiveService::readTentativeMnemonic(QString identifier)
{
    auto box = co_await open(kMnemonicBox);
    co_return optionalText(box->get(tentativeKey(identifier)));
}

QCoro::Task<> HiveService::writeTentativeMnemonic(QString identifier, QString encryptedMnemonic)
{
    auto box = co_await open(kMnemonicBox);
    unawaited(box->put(tentativeKey(identifier), encryptedMnemonic));
}

QCoro::Task<> HiveService::deleteTentativeMnemonic(QString identifier)
{
    auto box = co_await open(kMnemonicBox);
    co_await box->deleteKey(tentativeKey(identifier));
}

QCoro::Task<UserDeviceSettings> HiveService::readUserDeviceSettings(QString username)
{
    auto box = co_await open(kLocalSettingsBox);
    const BoxValue stored = box->get(username);
    if (!stored.isNull()) co_return userSettingsFromStore(stored);
    const UserDeviceSettings defaults;
    co_await writeUserDeviceSettings(defaults, username);
    co_return defaults;
}

QCoro::Task<> HiveService::writeUserDeviceSettings(UserDeviceSettings settings, QString username)
{
    auto box = co_await open(kLocalSettingsBox);
    unawaited(box->put(username, BoxValue::fromJson(settings.toJson())));
}

QCoro::Task<> HiveService::toggleBiometrics(ToggleState state, QString username)
{
    const UserDeviceSettings settings = co_await readUserDeviceSettings(username);
    const UserDeviceSettings toggled = settings.copyWith({.biometrics = state});
    co_await writeUserDeviceSettings(toggled, username);
}

QCoro::Task<> HiveService::listenToUserDeviceSettings(QString username)
{
    const UserDeviceSettings settings = co_await readUserDeviceSettings(username);
    read_(userDeviceSettingsProvider(username)).set(settings);
    auto box = co_await open(kLocalSettingsBox);
    Reader read = read_;
    QPointer<Box> watched(box.get());
    box->watch(
        box.get(),
        [read, username, watched](const BoxEvent&) {
            if (!watched) return;
            const BoxValue current = watched->get(username);
            try {
                read(userDeviceSettingsProvider(username)).set(UserDeviceSettings::fromJson(current.toJson()));
            } catch (const std::exception& e) {
                qWarning().noquote() << "Could not read changed device settings:" << e.what();
            }
        },
        BoxKey(username));
}

QCoro::Task<GlobalDeviceSettings> HiveService::getGlobalDeviceSettings()
{
    auto box = co_await open(kLocalSettingsBox);
    const BoxValue stored = box->get(kGlobalSettingsKey);
    if (!stored.isNull()) co_return GlobalDeviceSettings::fromJson(parseJson(stored.toText()));
    const GlobalDeviceSettings defaults;
    co_await writeGlobalDeviceSettings(defaults);
    co_return defaults;
}

QCoro::Task<> HiveService::writeGlobalDeviceSettings(GlobalDeviceSettings settings)
{
    auto box = co_await open(kLocalSettingsBox);
    unawaited(box->put(kGlobalSettingsKey, jsonText(settings.toJson())));
}

QCoro::Task<> HiveService::listenToGlobalSettings()
{
    co_await open(kLocalSettingsBox);
}

QCoro::Task<QList<IpfsFile>> HiveService::getAllIpfsFiles()
{
    auto box = co_await open(kIpfsFilesBox);
    QList<IpfsFile> files;
    for (const BoxValue& value : box->values()) files << IpfsFile::fromJson(value.toJson());
    co_return files;
}

QCoro::Task<> HiveService::deleteIpfsFile(QString reqId)
{
    auto box = co_await open(kIpfsFilesBox);
    unawaited(box->deleteKey(reqId));
}

QCoro::Task<> HiveService::deleteAllIpfsFiles()
{
    fireAndForget(read_(hivePackageProvider).deleteBoxFromDisk(kIpfsFilesBox), "Deleting the anonymous file records");
    co_return;
}

QCoro::Task<LocalDBFullpath> HiveService::getFullPathById(QString cid)
{
    const LocalDBFullpath none({.cid = QString(), .fullPath = QString()});
    try {
        auto box = co_await open(kFullPathsBox);
        // Asked for every upload of every page, and most have no path kept here.
        if (!box->containsKey(cid)) co_return none;
        co_return LocalDBFullpath::fromJson(box->get(cid).toJson());
    } catch (const std::exception&) {
        co_return none;
    }
}

QCoro::Task<> HiveService::deleteFullPath(QString cid)
{
    auto box = co_await open(kFullPathsBox);
    unawaited(box->deleteKey(cid));
}

QCoro::Task<> HiveService::deleteLoggedInUser()
{
    auto box = co_await open(kUserBox);
    co_await box->deleteKey(kCachedUserKey);
}

} // namespace vandrel
