#include "platform/mime_lookup.h"

#include <QMimeDatabase>

namespace vandrel {

std::optional<QString> mimeTypeForName(const QString& name)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // The database answers application/octet-stream, its default, when nothing matches.
    if (!type.isValid() || type.isDefault()) return std::nullopt;
    return type.name();
}

} // namespace vandrel
