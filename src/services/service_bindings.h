#pragma once

// What the services need of the holders' state but no caller can hand them as an argument. The
// services declare these entries and the state layer supplies them (state/service_bindings.cpp),
// so a service asks for the account or a vault's phrase without knowing who holds them.

#include "models/user.h"
#include "platform/provider.h"

#include <QString>

#include <functional>
#include <optional>

namespace vandrel {

// The account that is unlocked now, if one is.
using UnlockedAccountSource = std::function<std::optional<UnlockedUserAuth>()>;
extern const Provider<UnlockedAccountSource> unlockedAccountProvider;

// The phrase of the shared vault held under this public key, if one is.
using SharedVaultPhraseSource = std::function<std::optional<QString>(const QString& publicKey)>;
extern const Provider<SharedVaultPhraseSource> sharedVaultPhraseProvider;

// The unlocked account; StateError "Not unlocked" when none is.
UnlockedUserAuth requireUnlockedAccount(Reader read);

} // namespace vandrel
