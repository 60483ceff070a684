// What the services need of the holders, supplied here in one place: the services declare these
// entries and never include a holder, so knowledge still flows from the holders down.

#include "services/service_bindings.h"
#include "services/lock_timer_service.h"
#include "services/networking/web_socket_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "state/user_auth_notifier.h"

namespace vandrel {

const Provider<UnlockedAccountSource> unlockedAccountProvider{[](Reader read) {
    return UnlockedAccountSource([read]() -> std::optional<UnlockedUserAuth> {
        const UserAuthNotifier& auth = read(userAuthProvider);
        if (!auth.isUnlocked()) return std::nullopt;
        return auth.asUnlockedUserAuth();
    });
}};

const Provider<SharedVaultPhraseSource> sharedVaultPhraseProvider{[](Reader read) {
    return SharedVaultPhraseSource([read](const QString& publicKey) -> std::optional<QString> {
        const std::optional<SharedVault> vault = read(sharedVaultProvider).getSharedVaultByPublicKey(publicKey);
        if (!vault) return std::nullopt;
        return vault->mnemonic();
    });
}};

const Provider<WebSocketService> wsProvider{[](Reader read) {
    return std::make_unique<WebSocketService>(
        read, [read](const Json& message) { read(ipfsFileProvider).applySocketMessage(message); });
}};

const Provider<LockTimerService> lockTimerServiceProvider{[](Reader read) {
    return std::make_unique<LockTimerService>(read, [read] { return read(userAuthProvider).lockOrSignOut(); });
}};

} // namespace vandrel
