// Temporary: the file-list and shared-vault holders land from their own branch; these
// minimal versions let the account tests link until then. Deleted at that merge.
#include "services/hive_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "state/user_auth_notifier.h"

namespace vandrel {

IpfsFileNotifier::IpfsFileNotifier(Reader read) : StateNotifier<AsyncValue<IpfsFileMap>>({}), read_(read) {}

QCoro::Task<> IpfsFileNotifier::initUnlockedOrAnon()
{
    if (read_(userAuthProvider).isUnlocked()) {
        setState({});
        co_return;
    }
    IpfsFileMap files;
    for (const IpfsFile& file : co_await read_(hiveServiceProvider).getAllIpfsFiles()) files.insert(file.reqId(), file);
    setState(AsyncValue<IpfsFileMap>::data(files));
}

QCoro::Task<> IpfsFileNotifier::disposeUnlocked()
{
    setState({});
    co_return;
}

QCoro::Task<QList<SharedVault>> SharedVaultNotifier::getAllUsersSharedVaults()
{
    setState(AsyncValue<QList<SharedVault>>::data({}));
    co_return QList<SharedVault>{};
}

} // namespace vandrel
