/*
 * Defines singleIpfsFile: the list's record for one request id, absent while the list loads or
 * when no record has that id.
 */
#include "state/ipfs_file_notifier.h"

namespace vandrel {

const DerivedProviderFamily<std::optional<IpfsFile>, QString> singleIpfsFile{
    [](Watch& watch, const QString& reqId) -> std::optional<IpfsFile> {
        const AsyncValue<IpfsFileMap>& files = watch(ipfsFileProvider).state();
        if (files.isLoading()) return std::nullopt;
        const IpfsFile* file = files.requireValue().find(reqId);
        return file ? std::optional<IpfsFile>(*file) : std::nullopt;
    }};

} // namespace vandrel
