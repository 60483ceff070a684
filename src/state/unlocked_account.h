#pragma once

#include "state/user_auth_notifier.h"

#include <optional>

namespace vandrel {

// Whether the account of this username is (still) the unlocked one: an answer that arrives
// after a lock, or after another account was unlocked, must not land in the new state.
inline bool isUnlockedAs(Reader read, const QString& username)
{
    const UserAuthNotifier& auth = read(userAuthProvider);
    return auth.isUnlocked() && auth.asUnlockedUserAuth().username() == username;
}

// The unlocked account's record, absent in every other state; heard only when it changes.
inline const DerivedProvider<std::optional<UnlockedUserAuth>> unlockedUserProvider{
    [](Watch& watch) -> std::optional<UnlockedUserAuth> {
        const UserAuthNotifier& auth = watch(userAuthProvider);
        if (!auth.isUnlocked()) return std::nullopt;
        return auth.asUnlockedUserAuth();
    }};

} // namespace vandrel
