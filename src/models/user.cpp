/*
 * Builds an unlocked account from a login answer, taking the phrase and public key from the
 * caller.
 */
#include "models/user.h"

namespace vandrel {

UnlockedUserAuth UnlockedUserAuth::fromLoginAnswer(const Json& answer, QString dek, QString publicKey)
{
    return UnlockedUserAuth(
        readFields<Fields>(answer, u"Login answer", {.dek = std::move(dek), .publicKey = std::move(publicKey)}));
}

} // namespace vandrel
