/*
 * Keeps the unlocked account's list of shared vaults and makes its edits through the backend,
 * signing creations, imports and updates with a timestamp generated from the vault's phrase. Each
 * edit first requires the list loaded, then awaits the signature or the backend. After a wait it
 * checks through a QPointer that the holder still exists, and for loads, creations and imports
 * that the same username is still unlocked, before writing a new list. Vault files fetched here go
 * to the upload list, not to this state.
 */
#include "state/shared_vault_notifier.h"

#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/unlocked_account.h"
#include "state/user_auth_notifier.h"

#include <QPointer>

namespace vandrel {

namespace {
using VaultList = AsyncValue<QList<SharedVault>>;

// Every wait below may end after the container, and this holder with it, has gone (a window
// closed while the backend answered): each step after a wait first checks that it is still here.
// Gone before the backend was asked, the change was never made, which the caller is told.
void requireHolder(const QPointer<SharedVaultNotifier>& self)
{
    if (!self) throw StateError(QStringLiteral("The shared vaults have gone"));
}
} // namespace

QList<SharedVault> SharedVaultNotifier::loadedVaults() const
{
    // Loading and error states both throw, so an edit never builds on a list that is absent. The
    // list is returned as a copy, so callers can change it freely until they pass it to setState.
    if (!state().hasValue()) throw StateError(QStringLiteral("Shared vaults are not loaded"));
    return *state().valueOrNull();
}

QCoro::Task<QList<SharedVault>> SharedVaultNotifier::getAllUsersSharedVaults()
{
    QPointer<SharedVaultNotifier> self(this);
    // Taken before the wait so the answer can be matched against whoever is unlocked when it
    // arrives.
    const QString username = read_(userAuthProvider).asUnlockedUserAuth().username();
    setState(VaultList::loading());
    QList<SharedVault> vaults;
    try {
        vaults = co_await read_(apiServiceProvider).getAllUsersSharedVaults();
    } catch (...) {
        // An error, not a spinner that never ends; the unlock that waits for this stops here.
        if (self && isUnlockedAs(read_, username) && state().isLoading())
            setState(VaultList::error(std::current_exception()));
        throw;
    }
    // The caller gets the vaults even when they are not stored.
    if (self && isUnlockedAs(read_, username)) setState(VaultList::data(vaults));
    co_return vaults;
}

QCoro::Task<> SharedVaultNotifier::addNewSharedVault(QString name, bool canMembersUpload, bool canMembersDelete,
                                                     QString mnemonic)
{
    QPointer<SharedVaultNotifier> self(this);
    // Called only for its check, before anything is signed or sent.
    loadedVaults();
    const UnlockedUserAuth user = read_(userAuthProvider).asUnlockedUserAuth();
    const SignedTimestamp stamp = co_await read_(mnemonicServiceProvider).generateSignatureForMnemonic(mnemonic);
    // Gone here, the vault was never posted, and the caller gets a StateError rather than a silent
    // success.
    requireHolder(self);
    const SharedVault vault({
        .mnemonic = mnemonic,
        .publicKey = stamp.publicKey(),
        .ownerUsername = user.username(),
        .name = name,
        .canMembersUpload = canMembersUpload,
        .canMembersDelete = canMembersDelete,
        .memberUsernames = {user.username()},
    });
    co_await read_(apiServiceProvider).postSharedVault(vault);
    // The list is read again after the post, so changes made during the waits are kept. The new
    // vault goes last.
    if (self && isUnlockedAs(read_, user.username())) setState(VaultList::data(loadedVaults() << vault));
}

QCoro::Task<SharedVault> SharedVaultNotifier::importSharedMnemonic(QString mnemonic)
{
    QPointer<SharedVaultNotifier> self(this);
    loadedVaults();
    const QString username = read_(userAuthProvider).asUnlockedUserAuth().username();
    const SignedTimestamp stamp = co_await read_(mnemonicServiceProvider).generateSignatureForMnemonic(mnemonic);
    requireHolder(self);
    const SharedVault vault = co_await read_(apiServiceProvider).importSharedVault(stamp, mnemonic);
    if (self && isUnlockedAs(read_, username)) setState(VaultList::data(loadedVaults() << vault));
    co_return vault;
}

QCoro::Task<> SharedVaultNotifier::updateSharedVault(SharedVault vault)
{
    QList<SharedVault> vaults = loadedVaults();
    const auto held = std::find_if(vaults.begin(), vaults.end(),
                                   [&](const SharedVault& v) { return v.publicKey() == vault.publicKey(); });
    // Vaults are matched by public key; an unknown one throws before anything is shown or sent.
    if (held == vaults.end()) throw StateError(QStringLiteral("No such shared vault: ") + vault.publicKey());
    *held = vault;
    // Shown at once and kept even when the backend refuses.
    setState(VaultList::data(vaults));
    QPointer<SharedVaultNotifier> self(this);
    const SignedTimestamp stamp =
        co_await read_(mnemonicServiceProvider).generateSignatureForMnemonic(vault.mnemonic());
    requireHolder(self);
    co_await read_(apiServiceProvider).updateSharedVault(stamp, vault);
}

void SharedVaultNotifier::revertSharedVault(const QString& publicKey, SharedVault::Changes previous)
{
    const QList<SharedVault>* held = state().valueOrNull();
    if (!held) return;
    QList<SharedVault> vaults = *held;
    const auto vault =
        std::find_if(vaults.begin(), vaults.end(), [&](const SharedVault& v) { return v.publicKey() == publicKey; });
    if (vault == vaults.end()) return;
    *vault = vault->copyWith(previous);
    setState(VaultList::data(vaults));
}

QCoro::Task<> SharedVaultNotifier::updateSharedVaultName(QString name, SharedVault vault)
{
    return updateSharedVault(vault.copyWith({.name = name}));
}

QCoro::Task<> SharedVaultNotifier::toggleCanMembersUpload(SharedVault vault)
{
    // Flips the value of the vault passed in, not the held one: a copy with false sends true even
    // if the list already holds true.
    return updateSharedVault(vault.copyWith({.canMembersUpload = !vault.canMembersUpload()}));
}

QCoro::Task<> SharedVaultNotifier::toggleCanMembersDelete(SharedVault vault)
{
    return updateSharedVault(vault.copyWith({.canMembersDelete = !vault.canMembersDelete()}));
}

QCoro::Task<> SharedVaultNotifier::archiveSharedVaultMember(SharedVault vault)
{
    QPointer<SharedVaultNotifier> self(this);
    loadedVaults();
    co_await read_(apiServiceProvider).updateSharedVaultMembership(vault.mnemonic());
    if (!self) co_return;
    QList<SharedVault> vaults = loadedVaults();
    // Removal is by phrase, so every held entry with that phrase leaves the list.
    vaults.removeIf([&](const SharedVault& v) { return v.mnemonic() == vault.mnemonic(); });
    setState(VaultList::data(vaults));
}

QCoro::Task<> SharedVaultNotifier::getSharedVaultFiles(QString mnemonic)
{
    QPointer<SharedVaultNotifier> self(this);
    const QList<UploadedFile> files = co_await read_(apiServiceProvider).getFilesBelongingToSharedVault(mnemonic);
    if (!self) co_return;
    // Uploaded files are widened to IpfsFile and merged into the upload list, not into this state.
    IpfsFileNotifier::updateSharedVaultsFiles(read_, QList<IpfsFile>(files.begin(), files.end()));
}

std::optional<SharedVault> SharedVaultNotifier::getSharedVaultByPublicKey(const QString& publicKey) const
{
    const QList<SharedVault>* vaults = state().valueOrNull();
    if (!vaults) return std::nullopt;
    // Linear scan; the first vault with the key wins.
    for (const SharedVault& vault : *vaults)
        if (vault.publicKey() == publicKey) return vault;
    return std::nullopt;
}

} // namespace vandrel
