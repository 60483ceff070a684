#pragma once

#include "platform/provider.h"
#include "platform/store/hive_package.h"

#include <QString>

namespace vandrel::test {

// The store engine of a client whose stores live in directory.
inline Override storeIn(const QString& directory)
{
    return hivePackageProvider.overrideWith([directory](Reader read) { return makeBoxEngine(read, directory); });
}

} // namespace vandrel::test
