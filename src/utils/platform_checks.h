#pragma once

#include "platform/host_platform.h"

#include <QString>

namespace vandrel {

// macOS, Linux and Windows.
bool isDesktop(Platform platform);

// What the installed application says about itself.
struct PackageInfo {
    QString version;
    bool operator==(const PackageInfo&) const = default;
};

// major * 10000 + minor * 100 + patch of a "major.minor.patch" text; pieces after the third are
// ignored. Fewer than three pieces: RangeError; a piece that is not a decimal integer, or a
// number too large to add up: FormatError.
qint64 getExtendedVersionNumber(const QString& version);

} // namespace vandrel
