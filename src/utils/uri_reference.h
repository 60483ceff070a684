#pragma once

#include <QString>

namespace vandrel {

// Whether text reads as a URI reference, leniently: characters that URIs do not allow (spaces,
// backslashes, letters outside ASCII, stray percent signs) count as if percent-escaped, so the
// paths of every platform pass. Only a malformed scheme before the first colon, a malformed port
// or a malformed bracketed host fail.
bool isUriReference(const QString& text);

} // namespace vandrel
