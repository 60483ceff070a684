#pragma once

#include <QString>

#include <optional>

namespace vandrel {

// The MIME type that a file's name gives, by its extension only (the file need not exist);
// nothing when the name gives no type.
std::optional<QString> mimeTypeForName(const QString& name);

} // namespace vandrel
