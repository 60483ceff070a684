#pragma once

#include "platform/host_platform.h"
#include "platform/provider.h"

#include <QString>

namespace vandrel {

// macOS, Linux and Windows.
bool isDesktop(Platform platform);

// What the installed application says about itself.
struct PackageInfo {
    QString version;
    bool operator==(const PackageInfo&) const = default;
};

// The installed version: the one the application declares, else the build's own.
extern const FutureProvider<PackageInfo> packageInfoPackageProvider;

// major * 10000 + minor * 100 + patch of a "major.minor.patch" text; pieces after the third are
// ignored. Fewer than three pieces: RangeError; a piece that is not a decimal integer, or a
// number too large to add up: FormatError.
qint64 getExtendedVersionNumber(const QString& version);

// Whether the app store offers a newer version than the installed one; asked once per run.
// A Windows build, a backend or connection failure and an empty store answer count as
// current; a malformed answer or version text is the entry's failure.
extern const FutureProvider<bool> isAppOutdated;

// isAppOutdated for one about to act on it: when the kept lookup failed (a malformed answer,
// say), it is made again first and the entry holds the new outcome, so that one failure does
// not stand for the rest of the run. Rethrows the new lookup's failure.
QCoro::Task<bool> isAppOutdatedAskingAgain(Reader read);

} // namespace vandrel
