#pragma once

#include "state/user_auth_notifier.h"

namespace vandrel {

// Whether the account of this username is (still) the unlocked one: an answer that arrives
// after a lock, or after another account was unlocked, must not land in the new state.
inline bool isUnlockedAs(Reader read, const QString& username)
{
    const UserAuthNotifier& auth = read(userAuthProvider);
    return auth.isUnlocked() && auth.asUnlockedUserAuth().username() == username;
}

} // namespace vandrel
