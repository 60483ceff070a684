#pragma once

// What the installed version is, and whether the app store offers a newer one.

#include "platform/provider.h"
#include "utils/platform_checks.h"

#include <QCoroTask>

namespace vandrel {

// The installed version: the one the application declares, else the build's own.
extern const FutureProvider<PackageInfo> packageInfoPackageProvider;

// Whether the app store offers a newer version than the installed one; asked once per run.
// A Windows build, a backend or connection failure and an empty store answer count as
// current; a malformed answer or version text is the entry's failure.
extern const FutureProvider<bool> isAppOutdated;

// isAppOutdated for one about to act on it: when the kept lookup failed (a malformed answer,
// say), it is made again first and the entry holds the new outcome, so that one failure does
// not stand for the rest of the run. Rethrows the new lookup's failure.
QCoro::Task<bool> isAppOutdatedAskingAgain(Reader read);

} // namespace vandrel
