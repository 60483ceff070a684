// The shared-vault pages, on the local backend in the gallery's own process with an unlocked
// account that owns several vaults: shared-search (the search screen's overview),
// shared-files and shared-grid (a vault's file system as a list and as a grid),
// shared-settings and shared-rename (the settings dialog reading and editing the name),
// shared-create, shared-import and shared-view (the three dialogs; the view lists three vaults).

#include "gallery_page.h"

#include "platform/fire_and_forget.h"
#include "routes.h"
#include "services/bip39_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "support/client_fixture.h"
#include "views/components/shared_vaults/shared_vault_core.h"
#include "views/components/shared_vaults/shared_vault_settings.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace vandrel::gallery {
namespace {

// Every page and startLocalBackend share this one backend. Function-local statics make the listen,
// and the pointing of the client at it, happen only on the first call. If listen fails, the flag
// stays false, each later call warns again, and the same backend is still returned.
TestBackend& backend()
{
    static TestBackend local;
    static const bool listening = [] {
        const bool ok = local.listen();
        if (ok) test::pointClientAt(local);
        return ok;
    }();
    // The warning comes on every call after a failed listen, not just the first.
    if (!listening) qWarning() << "The local backend could not listen";
    return local;
}

// Hash and cid are built from reqId, so each entry is distinct. The size is 180000 plus 7331 per
// character of reqId, so "req1" (4 characters) gives 180000 + 29324 = 209324 bytes. requestedAt is
// daysAgo days before now, in milliseconds since the epoch.
IpfsFile uploaded(const QString& reqId, const QString& path, const QString& key, int daysAgo)
{
    return UploadedFile({.reqId = reqId,
                         .hash = QStringLiteral("hash-") + reqId,
                         .salt = QStringLiteral("salt"),
                         .cid = QStringLiteral("bafy") + reqId,
                         .fileSizeBytes = 180000 + reqId.size() * 7331,
                         .requestedAt = QDateTime::currentDateTime().addDays(-daysAgo).toMSecsSinceEpoch(),
                         .fullpath = path,
                         .encryptedFilepath = QStringLiteral("enc"),
                         .encryptionCorrespondingPubkey = key});
}

// The application unlocked as an account that owns three vaults (the first shared with two
// members), the first vault's files in the file list; on the search screen.
QCoro::Task<AppRoot*> unlockedWithVaults(GalleryContext& g)
{
    // Called before g.start() so that the backend is already listening, and the client is already
    // pointed at it, when the application starts.
    backend();
    AppRoot* root = co_await g.start();
    // The account created on the local backend becomes the user state before any vault is added.
    g.read(userAuthProvider).setState(User(test::createAccount(backend())));
    SharedVaultNotifier& vaults = g.read(sharedVaultProvider);
    // The three vaults are added one after another, each awaited and each with a freshly generated
    // mnemonic; only the first passes true for upload.
    for (const auto& [name, upload] :
         {std::pair{QStringLiteral("Family photos"), true}, std::pair{QStringLiteral("Design team"), false},
          std::pair{QStringLiteral("Taxes and receipts 2026"), false}})
        co_await vaults.addNewSharedVault(name, upload, false, Bip39Service().generateMnemonic());
    // valueOrNull is dereferenced directly, so the notifier must hold data once the three
    // additions have finished.
    QList<SharedVault> listed = *vaults.state().valueOrNull();
    // The first vault is rebuilt, keeping its mnemonic, key, owner and name, with uploads allowed
    // and three members: the owner, maria and tom.
    listed[0] =
        SharedVault({.mnemonic = listed[0].mnemonic(),
                     .publicKey = listed[0].publicKey(),
                     .ownerUsername = listed[0].ownerUsername(),
                     .name = listed[0].name(),
                     .canMembersUpload = true,
                     .memberUsernames = {listed[0].ownerUsername(), QStringLiteral("maria"), QStringLiteral("tom")}});
    // Writing the whole list back replaces the state, so screens read the rebuilt first vault with
    // its members.
    vaults.setState(AsyncValue<QList<SharedVault>>::data(listed));
    // All seven files are encrypted to the first vault's key, so they show up in that vault's file
    // system.
    const QString key = listed[0].publicKey();
    IpfsFileMap files;
    int day = 0;
    for (const QString& path :
         {QStringLiteral("/photos/beach at sunset.jpg"), QStringLiteral("/photos/grandma's 90th birthday.png"),
          QStringLiteral("/videos/first steps.mp4"), QStringLiteral("/music/lullaby.mp3"),
          QStringLiteral("/documents/family tree.pdf"), QStringLiteral("/photos/snow day.heic"),
          QStringLiteral("/documents/recipes.docx")}) {
        // ++day runs before use, so the ids run req1 to req7, and the files date from 3 to 21 days
        // ago in steps of 3.
        const QString reqId = QStringLiteral("req%1").arg(++day);
        files.insert(reqId, uploaded(reqId, path, key, day * 3));
    }
    // The whole file map is replaced in one call.
    g.read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(files));
    // Every caller ends up here on the search screen; pages that want another screen route again
    // afterwards.
    root->router()->router()->go(QStringLiteral("/search"));
    co_return root;
}

// Reads the first vault as the list stands after unlockedWithVaults; the list must hold data and
// must not be empty.
SharedVault firstVault(GalleryContext& g)
{
    return g.read(sharedVaultProvider).state().valueOrNull()->first();
}

// Looks the button up by object name anywhere under the window. If no button matches, it only
// warns, so the page still renders without the click.
void press(GalleryContext& g, const QString& key)
{
    if (auto* button = g.window.findChild<QAbstractButton*>(key))
        button->click();
    else
        qWarning().noquote() << "No button" << key;
}

QCoro::Task<> filesOfTheFirstVault(GalleryContext& g, bool grid)
{
    AppRoot* root = co_await unlockedWithVaults(g);
    root->router()->router()->go(routes::vaultFilesystem(firstVault(g).publicKey()));
    // The button is looked up only when the single-shot timer fires, 300 ms after routing. The
    // timer is tied to the window, and it captures g by reference, so g must outlive it.
    if (grid) QTimer::singleShot(300, &g.window, [&g] { press(g, QStringLiteral("vaultFilesystemChangeViewKey")); });
}

QCoro::Task<> settingsOfTheFirstVault(GalleryContext& g, bool editing)
{
    // The returned root is not needed; the settings dialog opens over the window itself.
    co_await unlockedWithVaults(g);
    showSharedVaultSettings(&g.window, g.read, firstVault(g));
    // The read-only page stops here, with the dialog showing the name.
    if (!editing) co_return;
    // The edit button must be pressed first so that the name field exists for the lookup below.
    press(g, QStringLiteral("EditSharedVaultNameButtonKey"));
    if (auto* field = g.window.findChild<QLineEdit*>(QStringLiteral("EditSharedVaultNameTextKey")))
        QTest::keyClicks(field, QStringLiteral("Family photos and videos"));
}

// Takes any opener with this signature. The opener's task is fired and forgotten, so the page's
// own task ends without waiting for the dialog to close. The string labels the task for
// fireAndForget.
QCoro::Task<> dialog(GalleryContext& g, QCoro::Task<> (*open)(QWidget*, Reader))
{
    co_await unlockedWithVaults(g);
    fireAndForget(open(&g.window, g.read), "A shared vault dialog");
}

// The trailing empty braces give a page no provider overrides.
const GalleryPages pages{{
    {"shared-search",
     "the search screen with several shared vaults",
     [](GalleryContext& g) -> QCoro::Task<> { co_await unlockedWithVaults(g); },
     {}},
    {"shared-files",
     "a shared vault's files as a list",
     [](GalleryContext& g) -> QCoro::Task<> { co_await filesOfTheFirstVault(g, false); },
     {}},
    {"shared-grid",
     "a shared vault's files as a grid",
     [](GalleryContext& g) -> QCoro::Task<> { co_await filesOfTheFirstVault(g, true); },
     {}},
    {"shared-settings",
     "the settings dialog of a shared vault",
     [](GalleryContext& g) -> QCoro::Task<> { co_await settingsOfTheFirstVault(g, false); },
     {}},
    {"shared-rename",
     "the settings dialog editing the vault's name",
     [](GalleryContext& g) -> QCoro::Task<> { co_await settingsOfTheFirstVault(g, true); },
     {}},
    {"shared-create",
     "the create dialog",
     [](GalleryContext& g) -> QCoro::Task<> { co_await dialog(g, createSharedVault); },
     {}},
    {"shared-import",
     "the import dialog",
     [](GalleryContext& g) -> QCoro::Task<> { co_await dialog(g, importSharedVault); },
     {}},
    {"shared-view",
     "the view dialog with three vaults",
     [](GalleryContext& g) -> QCoro::Task<> { co_await dialog(g, viewSharedVaults); },
     {}},
}};

} // namespace

// Only triggers the one-time setup in backend(), so the backend can be listening before any shared
// page is shown.
void startLocalBackend()
{
    backend();
}
} // namespace vandrel::gallery
