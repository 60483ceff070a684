/*
 * Writes files that other local users must not read or redirect, on Windows and on POSIX systems.
 * privateCopiesLocation picks a per-user base folder, and ensurePrivateDirectory creates or checks
 * the folder the copies go in. writePrivateFile first classifies the target name and its ".part"
 * sibling with entryAt, which never follows a link. It then creates the partial file exclusively,
 * writes it in chunks, closes it and renames it over the target. If any step after creation fails,
 * the partial file is removed and a FileSystemError names the target.
 */
#include "platform/private_files.h"

#include "utils/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vandrel {

namespace {

// The most one write call is handed; a copy is at most a few hundred megabytes.
constexpr qsizetype kWriteChunk = qsizetype(1) << 30;

// How a name is classed before writing: absent means nothing is there, privateFile means it passed
// the platform's check, and other is anything else, including a status that could not be read. The
// writer refuses anything classed as other.
enum class Entry { absent, privateFile, other };

FileSystemError inTheWay(const QString& path)
{
    return FileSystemError(QStringLiteral("Cannot write %1: a link, a folder or a file that is not a private file of "
                                          "yours is in its place")
                               .arg(QDir::toNativeSeparators(path)));
}

FileSystemError notPrivate(const QString& path)
{
    return FileSystemError(QStringLiteral("%1 cannot hold downloaded files: it must be a folder of your own that only "
                                          "you can open")
                               .arg(QDir::toNativeSeparators(path)));
}

FileSystemError cannotWrite(const QString& path, const QString& reason)
{
    return FileSystemError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

// mkpath also succeeds when the parent already exists. It fails only when a folder on the way
// cannot be made.
void makeParent(const QString& path)
{
    const QString parent = QFileInfo(path).path();
    if (!QDir().mkpath(parent))
        throw FileSystemError(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(parent)));
}

#ifdef Q_OS_WIN

std::wstring nativeName(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString lastErrorText()
{
    return qt_error_string(int(GetLastError()));
}

// The per-user temporary folder keeps others out by its access list, which what is made in it
// inherits; what remains to check is that a name is a plain file and no reparse point.
Entry entryAt(const QString& path)
{
    const DWORD attributes = GetFileAttributesW(nativeName(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Only a missing file or folder counts as absent. Any other error, such as access denied,
        // is treated as something in the way.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Entry::absent : Entry::other;
    }
    return attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) ? Entry::other : Entry::privateFile;
}

void removeEntry(const QString& path)
{
    // The result is ignored: this is called where the aim is only that the name be gone.
    DeleteFileW(nativeName(path).c_str());
}

#else

QString lastErrorText()
{
    return qt_error_string(errno);
}

Entry entryAt(const QString& path)
{
    struct stat status {};
    // lstat describes a link itself rather than its target, so a symlink fails S_ISREG and is
    // classed as other.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? Entry::absent : Entry::other;
    // The 07777 mask also covers the setuid, setgid and sticky bits. A file of the user's with
    // mode 0644, or with mode 04600, is therefore classed as other.
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0600
               ? Entry::privateFile
               : Entry::other;
}

void removeEntry(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}

#endif

} // namespace

QString privateCopiesLocation()
{
    QString base;
#if defined(Q_OS_WIN)
    base = QDir::tempPath();
#else
#if defined(Q_OS_LINUX)
    // Only the runtime folder the session names: without a usable one Qt would fall back to a
    // folder it makes in the shared temporary directory.
    const QString runtime = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // Qt's runtime location is accepted only when it agrees with the session's variable once both
    // paths are cleaned. A mismatch falls back to the cache folder.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() &&
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)) == runtime)
        base = runtime;
#endif
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
#endif
    if (base.isEmpty())
        throw FileSystemError(QStringLiteral("This system names no folder of yours for downloaded files"));
    // Only names the folder; nothing is created here.
    return base + QStringLiteral("/vandrel-copies");
}

void ensurePrivateDirectory(const QString& path)
{
    makeParent(path);
#ifdef Q_OS_WIN
    const std::wstring name = nativeName(path);
    // An existing entry gets past this line whatever it is. The attribute check below decides
    // whether it will do.
    if (!CreateDirectoryW(name.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw FileSystemError(
            QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(path), lastErrorText()));
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        throw notPrivate(path);
#else
    const QByteArray name = QFile::encodeName(path);
    // As on Windows, EEXIST lets an existing entry through, and the lstat check below accepts it
    // or refuses it.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw FileSystemError(QStringLiteral("Cannot create %1: %2").arg(path, lastErrorText()));
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & 07777) != 0700)
        throw notPrivate(path);
#endif
}

bool isPrivateFile(const QString& path)
{
    return entryAt(path) == Entry::privateFile;
}

void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    const QString partial = path + QStringLiteral(".part");
    // Both names are checked before anything is removed, so something foreign at either one stops
    // the write with nothing touched.
    for (const QString& name : {path, partial})
        if (entryAt(name) == Entry::other) throw inTheWay(name);
    // Left by a write that was cut off.
    if (entryAt(partial) == Entry::privateFile) removeEntry(partial);

    const char* data = bytes.constData();
    // Each write call gets at most kWriteChunk bytes. A 3 GiB buffer, for example, needs at least
    // three calls.
    qsizetype left = bytes.size();
    QString error;
#ifdef Q_OS_WIN
    const std::wstring partialName = nativeName(partial);
    // CREATE_NEW fails on any name that exists, a link included.
    const HANDLE file =
        CreateFileW(partialName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Creation failed, so there is no partial file to clean up.
    if (file == INVALID_HANDLE_VALUE) throw cannotWrite(path, lastErrorText());
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(file, data, DWORD(std::min(left, kWriteChunk)), &written, nullptr)) {
            error = lastErrorText();
            break;
        }
        data += written;
        // WriteFile may write fewer bytes than asked, so the position moves on by what it reports.
        left -= qsizetype(written);
    }
    // Closed before it is moved or removed: Windows does neither to an open file.
    if (!CloseHandle(file) && error.isEmpty()) error = lastErrorText();
    if (error.isEmpty() && !MoveFileExW(partialName.c_str(), nativeName(path).c_str(), MOVEFILE_REPLACE_EXISTING))
        error = lastErrorText();
#else
    const QByteArray partialName = QFile::encodeName(partial);
    // O_EXCL with O_CREAT fails on any existing name, a dangling symlink included. O_NOFOLLOW also
    // refuses a link, and O_CLOEXEC keeps the descriptor out of child processes.
    const int file = ::open(partialName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) throw cannotWrite(path, lastErrorText());
    // The mode asked for at creation is narrowed by the umask; the copy is exactly 0600.
    if (::fchmod(file, 0600) != 0) error = lastErrorText();
    while (error.isEmpty() && left > 0) {
        const ssize_t written = ::write(file, data, size_t(std::min(left, kWriteChunk)));
        if (written < 0) {
            // An interrupted call retries the same chunk. Any other error is recorded, and the
            // loop condition then ends the loop.
            if (errno != EINTR) error = lastErrorText();
            continue;
        }
        data += written;
        // A short write moves the position by the bytes actually written.
        left -= written;
    }
    // A close error is kept only when nothing failed earlier, so the first failure is the one
    // reported.
    if (::close(file) != 0 && error.isEmpty()) error = lastErrorText();
    // The partial file sits in the same folder as the target, so a POSIX rename replaces any
    // existing file at path in one step.
    if (error.isEmpty() && ::rename(partialName.constData(), QFile::encodeName(path).constData()) != 0)
        error = lastErrorText();
#endif
    if (!error.isEmpty()) {
        // Reached after a failed write, close or rename, so the partial file still exists and is
        // deleted before the error is thrown.
        removeEntry(partial);
        throw cannotWrite(path, error);
    }
}

} // namespace vandrel
