#pragma once

#include "platform/local_auth.h"
#include "platform/provider.h"

namespace vandrel {

// The platform's biometric authentication; made anew once nobody holds it.
inline const AutoDisposeProvider<LocalAuthentication> localAuthProvider{
    [](Reader) -> std::unique_ptr<LocalAuthentication> { return std::make_unique<DesktopLocalAuthentication>(); }};

// Whether the device can check biometrics and has at least one kind enrolled; computed once,
// never failing (any failure of the platform counts as no).
extern const FutureProvider<bool> canUseBiometricsProvider;

// The start-up gate: opens the stores on disk (HiveService::openStoresOnDisk), restores the
// account state from the device, then false unless an account is unlocked. Computed once, by
// the root view.
extern const FutureProvider<bool> biometricAuthenticateProvider;

} // namespace vandrel
