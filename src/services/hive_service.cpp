/*
 * Maps the app's saved data onto five named stores of the engine that hivePackageProvider
 * supplies; each method opens its store through open and reads, writes or deletes under a fixed
 * key or the username, identifier or id it is given. The service holds nothing between calls: open
 * stores and the damage found while opening them live in the engine. openStoresOnDisk runs first,
 * and takeDamageNotice then turns that damage into text. Some writes are awaited, while others go
 * through unawaited and have only changed the store in memory when the method returns.
 */
#include "services/hive_service.h"

#include "platform/fire_and_forget.h"
#include "platform/store/hive_package.h"
#include "utils/exceptions.h"

#include <QDir>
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

// Tentative phrases share the mnemonic store with cached ones; the prefix keeps them apart, so
// identifier "alice" sits under "tmp_alice" while the cached phrase of username "alice" sits under
// "alice".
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

// The username list comes in two forms: writeUsernameAndEncryptedMnemonic stores a text list,
// deleteUsernameAndMnemonic a JSON text. Both read back as the same list, and no value gives an
// empty one.
QStringList usernamesFrom(const BoxValue& value)
{
    if (value.isNull()) return {};
    if (value.is<QString>()) {
        // Written as a JSON text by a removal: keep the texts, skip anything else.
        QStringList names;
        const Json decoded = parseJson(value.toText());
        // For example the text ["a",1,"b"] gives a and b, while {"a":1} throws TypeError.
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

// Reads the map form that writeUserDeviceSettings stores. biometrics "on" or "off" gives that
// state, and anything else, absent or not a text, gives inActive; a missing or non-boolean
// showToolTips throws TypeError.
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

// What each store keeps, for the user who is told that it was damaged.
QString damagedStoreSentence(const QString& name)
{
    static const std::pair<QString, QString> sentences[] = {
        {kMnemonicBox, QStringLiteral("Saved accounts: some may no longer be offered on the lock screen. Sign in "
                                      "again with an account's recovery phrase to save it on this device again.")},
        {kLocalSettingsBox, QStringLiteral("Settings of this device (tool tips, biometrics, the upload notice): some "
                                           "may be back to their defaults. Set them again in Settings.")},
        {kIpfsFilesBox, QStringLiteral("Files uploaded without an account: some may no longer be listed. Their "
                                       "copies on the network are not affected.")},
        {kFullPathsBox, QStringLiteral("Folders of files uploaded by an earlier version: some of those files may "
                                       "show without their folder.")},
        {kUserBox, QStringLiteral("An account record an earlier version left behind: it is no longer used, so "
                                  "nothing is missing.")},
    };
    // Each constant is compared in lower case, so a damage entry named "localsettings" gets the
    // settings sentence; an unknown name gets the general sentence with the name quoted.
    for (const auto& [store, sentence] : sentences)
        if (store.toLower() == name) return sentence;
    return QStringLiteral("The store \"%1\": some of what it held may be missing.").arg(name);
}

} // namespace

QCoro::Task<std::shared_ptr<Box>> HiveService::open(QString name)
{
    return read_(hivePackageProvider).openBox(name);
}

QCoro::Task<> HiveService::openStoresOnDisk()
{
    BoxEngine& engine = read_(hivePackageProvider);
    const QStringList stores{kMnemonicBox, kLocalSettingsBox, kIpfsFilesBox, kFullPathsBox, kUserBox};
    // All looked at before any is opened, so that a refusal leaves no lock file behind either.
    for (const QString& name : stores) engine.checkFiles(name);
    // Stores are opened one at a time in the list's order, and a store without a file stays
    // unopened; damage found here waits in the engine for takeDamageNotice.
    for (const QString& name : stores) co_await engine.openIfOnDisk(name);
}

QString HiveService::takeDamageNotice()
{
    // takeDamage empties what the engine holds, so a second call with no new damage returns an
    // empty text.
    const QList<BoxDamage> damage = read_(hivePackageProvider).takeDamage();
    if (damage.isEmpty()) return {};
    QStringList paragraphs{QStringLiteral("Some of what this device had saved was damaged and could not be read.")};
    // Each damaged store adds one paragraph: its sentence, then the path of its kept copy in the
    // platform's separators. Two damaged stores give three paragraphs, counting the opening one.
    for (const BoxDamage& store : damage)
        paragraphs << damagedStoreSentence(store.name) +
                          QStringLiteral(" The damaged file was kept as %1.").arg(QDir::toNativeSeparators(store.copy));
    return paragraphs.join(QStringLiteral("\n\n"));
}

QCoro::Task<std::optional<QString>> HiveService::readEncryptedMnemonic(QString username)
{
    auto box = co_await open(kMnemonicBox);
    co_return optionalText(box->get(username));
}

QCoro::Task<> HiveService::writeUsernameAndEncryptedMnemonic(QString username, QString encryptedMnemonic)
{
    auto box = co_await open(kMnemonicBox);
    QStringList names = co_await readUsernames();
    if (!names.contains(username)) names << username;
    QList<std::pair<BoxKey, BoxValue>> entries{{username, encryptedMnemonic}, {kUsernamesKey, names}};
    co_await box->putAll(std::move(entries));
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
    // removeOne drops the first match, and a username not in the list leaves it unchanged. The
    // list is written back as JSON text, the string form that usernamesFrom decodes.
    names.removeOne(username);
    QList<Frame> frames{Frame{kUsernamesKey, jsonText(usernamesJson(names))}, Frame{username, std::nullopt}};
    co_await box->write(std::move(frames));
}

QCoro::Task<std::optional<QString>> HiveService::readTentativeMnemonic(QString identifier)
{
    auto box = co_await open(kMnemonicBox);
    co_return optionalText(box->get(tentativeKey(identifier)));
}

QCoro::Task<> HiveService::writeTentativeMnemonic(QString identifier, QString encryptedMnemonic)
{
    auto box = co_await open(kMnemonicBox);
    // Returns once the in-memory store holds the phrase, before the disk write ends;
    // deleteTentativeMnemonic, in contrast, awaits its delete.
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
    // A stored map is decoded. An account with nothing stored gets the defaults, which are also
    // written so that the next read finds a value.
    if (!stored.isNull()) co_return userSettingsFromStore(stored);
    const UserDeviceSettings defaults;
    co_await writeUserDeviceSettings(defaults, username);
    co_return defaults;
}

QCoro::Task<> HiveService::writeUserDeviceSettings(UserDeviceSettings settings, QString username)
{
    auto box = co_await open(kLocalSettingsBox);
    // Stored as a map built from the settings' JSON, the form userSettingsFromStore reads; global
    // settings are stored as JSON text instead.
    unawaited(box->put(username, BoxValue::fromJson(settings.toJson())));
}

QCoro::Task<> HiveService::toggleBiometrics(ToggleState state, QString username)
{
    const UserDeviceSettings settings = co_await readUserDeviceSettings(username);
    const UserDeviceSettings toggled = settings.copyWith({.biometrics = state});
    co_await writeUserDeviceSettings(toggled, username);
}

QCoro::Task<> HiveService::listenToUserDeviceSettings(QString username, SettingsListener onSettings)
{
    // The listener gets the current settings before the watch is set up; for a new account these
    // are the defaults just written.
    const UserDeviceSettings settings = co_await readUserDeviceSettings(username);
    onSettings(settings);
    auto box = co_await open(kLocalSettingsBox);
    // The closure holds only a guarded pointer, so an event arriving after the box is gone returns
    // at once instead of reading it.
    QPointer<Box> watched(box.get());
    box->watch(
        box.get(),
        [onSettings, username, watched](const BoxEvent&) {
            if (!watched) return;
            const BoxValue current = watched->get(username);
            // A changed value that does not decode is logged, and the listener is not called for
            // it.
            try {
                onSettings(UserDeviceSettings::fromJson(current.toJson()));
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
    // Global settings are kept as JSON text and parsed here; when none are stored, the defaults
    // are written back, as for per-account settings.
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
    // The deletion of the whole store from disk is started but not awaited, so this returns before
    // it ends.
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
