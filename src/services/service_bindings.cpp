/*
 * Asks the state layer's account source on every call and returns its account, throwing StateError
 * when it yields none.
 */
#include "services/service_bindings.h"

#include "utils/exceptions.h"

namespace vandrel {

UnlockedUserAuth requireUnlockedAccount(Reader read)
{
    if (std::optional<UnlockedUserAuth> account = read(unlockedAccountProvider)()) return *std::move(account);
    throw StateError(QStringLiteral("Not unlocked"));
}

} // namespace vandrel
