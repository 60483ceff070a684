// Stands in for the file-list and shared-vault holders until their own branch lands: the
// few operations the pipeline and the WebSocket call. Deleted at the merge.
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"

namespace vandrel {

// Narrows the watched file map to the entries isIpfsFileLoading accepts, under the same reqIds;
// the filter runs through whenData on the loaded map.
const DerivedProvider<AsyncValue<IpfsFileMap>> loadingIpfsFileProvider{[](Watch& watch) {
    return watch(ipfsFileProvider).state().whenData([](const IpfsFileMap& files) {
        IpfsFileMap loading;
        for (const auto& [reqId, file] : files.entries())
            if (isIpfsFileLoading(file)) loading.insert(reqId, file);
        return loading;
    });
}};

const DerivedProviderFamily<std::optional<UploadedFile>, QString> singleIpfsFileByCid{
    [](Watch& watch, const QString& cid) -> std::optional<UploadedFile> {
        // Yields nullopt while the map has no value; otherwise it scans entries in order and
        // returns the first UploadedFile whose cid equals the argument, skipping entries of any
        // other variant.
        const IpfsFileMap* files = watch(ipfsFileProvider).state().valueOrNull();
        if (!files) return std::nullopt;
        for (const auto& [reqId, file] : files->entries()) {
            const auto* uploaded = std::get_if<UploadedFile>(&file.variant());
            if (uploaded && uploaded->cid() == cid) return *uploaded;
        }
        return std::nullopt;
    }};

const StateProvider<std::optional<IpfsFile>> mostRecentIpfsFileProvider{[](Reader) { return std::optional<IpfsFile>(); }};

// Starts as loading, so updateFile and deleteFile do nothing until a data state has been set.
IpfsFileNotifier::IpfsFileNotifier(Reader read) : StateNotifier<AsyncValue<IpfsFileMap>>(AsyncValue<IpfsFileMap>::loading()), read_(read) {}

void IpfsFileNotifier::updateFile(const IpfsFile& file)
{
    const IpfsFileMap* current = state().valueOrNull();
    if (!current) return;
    IpfsFileMap next;
    // A known reqId is updated in a copy of the current map, while a new one is inserted ahead of
    // the copied entries; either way, the insert below stores this file under its reqId.
    if (current->contains(file.reqId())) {
        next = *current;
    } else {
        next.insert(file.reqId(), file);
        for (const auto& [reqId, held] : current->entries()) next.insert(reqId, held);
    }
    next.insert(file.reqId(), file);
    setState(AsyncValue<IpfsFileMap>::data(std::move(next)));
}

void IpfsFileNotifier::deleteFile(const QString& reqId)
{
    const IpfsFileMap* current = state().valueOrNull();
    if (!current) return;
    // Edits a copy and publishes it as a new data state.
    IpfsFileMap next = *current;
    next.remove(reqId);
    setState(AsyncValue<IpfsFileMap>::data(std::move(next)));
}

void IpfsFileNotifier::updateSharedVaultsFiles(Reader read, const QList<IpfsFile>& files)
{
    IpfsFileMap unique;
    // Collapses files by reqId first, then updates each file through the notifier read from the
    // reader passed in, not read_.
    for (const IpfsFile& file : files) unique.insert(file.reqId(), file);
    for (const IpfsFile& file : unique.values()) read(ipfsFileProvider).updateFile(file);
}

std::optional<SharedVault> SharedVaultNotifier::getSharedVaultByPublicKey(const QString& publicKey) const
{
    const QList<SharedVault>* vaults = state().valueOrNull();
    // Returns nullopt while the vault list has no value, otherwise the first vault whose publicKey
    // equals the argument.
    if (!vaults) return std::nullopt;
    for (const SharedVault& vault : *vaults)
        if (vault.publicKey() == publicKey) return vault;
    return std::nullopt;
}

} // namespace vandrel
