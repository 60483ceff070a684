#pragma once

#include <QString>

namespace vandrel {

// The kind of a file, for its icon.
enum class FileType { File, Audio, Image, Video };

// By the MIME type of the path's name: audio..., image..., video..., anything else File.
FileType identifyFileType(const QString& path);

} // namespace vandrel
