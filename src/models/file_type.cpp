/*
 * Sorts a path into an icon kind by the first part of its MIME type; an unknown type or any other
 * prefix gives File.
 */
#include "models/file_type.h"

#include "platform/mime_lookup.h"

namespace vandrel {

FileType identifyFileType(const QString& path)
{
    const std::optional<QString> type = mimeTypeForName(path);
    if (!type) return FileType::File;
    if (type->startsWith(u"audio")) return FileType::Audio;
    if (type->startsWith(u"image")) return FileType::Image;
    if (type->startsWith(u"video")) return FileType::Video;
    return FileType::File;
}

} // namespace vandrel
