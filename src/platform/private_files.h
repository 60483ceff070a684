#pragma once

// Files other local users must neither read nor steer: the decrypted copies of stored files.
// They live in a folder of the user's own; every name is looked at without following links,
// and each file is made anew and moved into place, never written through what was found there.

#include <QByteArray>
#include <QString>

namespace vandrel {

// Where the copies are kept by default: on Linux the user's runtime folder (emptied at log-out,
// as a temporary folder is) or, without one, the user's cache folder; on macOS the cache folder;
// on Windows the per-user temporary folder. Never the shared temporary directory as such.
// FileSystemError when the platform names no such folder.
QString privateCopiesLocation();

// Makes the folder with mode 0700 (its parents as the platform makes them), or checks the one
// there: it must be a real folder, no link, of the user's, with mode 0700. Anything else is
// refused with a FileSystemError and left as it is; a folder of the user's with a wider mode is
// refused too rather than narrowed, since what others put in it meanwhile would stay.
void ensurePrivateDirectory(const QString& path);

// A regular file of the user's with mode 0600 at the path itself (a link there is not followed).
bool isPrivateFile(const QString& path);

// Writes the bytes to a new file at path + ".part" (created exclusively, never through a link,
// mode 0600), closes it and moves it to `path` with a plain rename, never a copy. A private file
// at either name is replaced (an earlier copy, a write cut off); anything else there is refused
// with a FileSystemError and left untouched. A failure leaves no partial file.
void writePrivateFile(const QString& path, const QByteArray& bytes);

} // namespace vandrel
