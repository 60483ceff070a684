#pragma once

#include <QString>

namespace vandrel {

// The text of a current-form or legacy-form encrypted text; the label makes the legacy IV.
// Throws ArgumentError (or RangeError) when the legacy attempt cannot be unpadded, and
// FormatError for malformed base64.
QString decryptStringLegacy(const QString& encrypted, const QString& secret, const QString& label);

} // namespace vandrel
