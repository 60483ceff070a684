#pragma once

#include "models/shared_vault.h"
#include "platform/async_value.h"
#include "platform/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel {

// The shared vaults of the unlocked account: created and joined, each with its own phrase.
// Creating, joining, changing and leaving need the list loaded (StateError otherwise).
class SharedVaultNotifier : public StateNotifier<AsyncValue<QList<SharedVault>>> {
public:
    explicit SharedVaultNotifier(Reader read)
        : StateNotifier<AsyncValue<QList<SharedVault>>>(AsyncValue<QList<SharedVault>>::data({})), read_(read)
    {}

    // Loading while the backend answers; its error state when the backend fails. A list that
    // arrives after the account was locked or changed is not kept.
    QCoro::Task<QList<SharedVault>> getAllUsersSharedVaults();
    QCoro::Task<> addNewSharedVault(QString name, bool canMembersUpload, bool canMembersDelete, QString mnemonic);
    QCoro::Task<SharedVault> importSharedMnemonic(QString mnemonic);
    // Shown at once, before the backend answers, and kept when it refuses.
    QCoro::Task<> updateSharedVault(SharedVault vault);
    // Puts fields back as they were before a change the backend refused (the vault as it is
    // now, with the previous values); sends nothing, and does nothing once the vault has left
    // the list.
    void revertSharedVault(const QString& publicKey, SharedVault::Changes previous);
    QCoro::Task<> updateSharedVaultName(QString name, SharedVault vault);
    QCoro::Task<> toggleCanMembersUpload(SharedVault vault);
    QCoro::Task<> toggleCanMembersDelete(SharedVault vault);
    QCoro::Task<> archiveSharedVaultMember(SharedVault vault);
    QCoro::Task<> getSharedVaultFiles(QString mnemonic);
    std::optional<SharedVault> getSharedVaultByPublicKey(const QString& publicKey) const;
    void resetSharedVaultState() { setState(AsyncValue<QList<SharedVault>>::data({})); }

private:
    QList<SharedVault> loadedVaults() const;
    Reader read_;
};

inline const NotifierProvider<SharedVaultNotifier> sharedVaultProvider{
    [](Reader read) { return std::make_unique<SharedVaultNotifier>(read); }};

} // namespace vandrel
