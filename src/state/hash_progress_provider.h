#pragma once

#include "platform/provider.h"

#include <QString>

namespace vandrel {

// Hashing progress of each upload, 0.0 to 1.0, keyed by request id.
inline const StateProviderFamily<double, QString> hashProgressProvider{[](Reader, const QString&) { return 0.0; }};

} // namespace vandrel
