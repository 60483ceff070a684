/*
 * Wraps a platform file handle (a Windows HANDLE or a POSIX descriptor kept in one integer) for
 * store files, together with helpers that rename over a file and sync a folder. Every way of
 * opening a path first inspects it without following links and then inspects the opened handle,
 * throwing BoxFileRefusedError for links, folders, special files and files with several names.
 * Other system failures throw BoxError naming the path and the system's error text. A moved-from
 * object and a closed one both hold -1, so their destructors close nothing. On Unix, created and
 * reopened files are narrowed to owner read and write.
 */
#include "platform/store/native_file.h"

#include "platform/store/box_error.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#ifndef NOMINMAX // MinGW's C++ library defines it already
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vandrel {

namespace {

#ifdef Q_OS_WIN
// The Windows last-error code here and errno on Unix; it must be read straight after the failing
// call, before anything else can reset it.
int lastError()
{
    return int(GetLastError());
}
HANDLE asHandle(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}
std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}
// Splits a 64-bit offset into the two 32-bit halves that OVERLAPPED carries: offset 0x100000005
// gives Offset 5 and OffsetHigh 1. Passing it to ReadFile or WriteFile makes each call positional.
OVERLAPPED at(qint64 offset)
{
    OVERLAPPED overlapped{};
    overlapped.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
    overlapped.OffsetHigh = DWORD(quint64(offset) >> 32);
    return overlapped;
}
#else
int lastError()
{
    return errno;
}
#endif

// Callers that make further calls before failing capture the error code first and pass it in.
[[noreturn]] void failAt(const QString& path, const char* action, int error)
{
    throw BoxError(QStringLiteral("Could not %1 \"%2\": %3")
                       .arg(QLatin1String(action), QDir::toNativeSeparators(path), qt_error_string(error)));
}

const char* const kLink = "a link";
const char* const kFolder = "a folder";
const char* const kSpecialFile = "a special file (a pipe, socket or device)";
const char* const kManyNames = "a file that has other names too (a hard link)";

// A separate exception type from failAt's BoxError, so callers can tell a refused path from a
// failed system call.
[[noreturn]] void refuse(const QString& path, const char* what)
{
    throw BoxFileRefusedError(QStringLiteral("\"%1\" is %2, not a store file; it was left as it is, unread.")
                                  .arg(QDir::toNativeSeparators(path), QLatin1String(what)));
}

#ifndef Q_OS_WIN
// Only the user may read or write a store file: the cached phrases are encrypted under a single
// hash of the password, which a right guess confirms. Files made before were readable by all.
// (On Windows the file keeps the access list of its folder: the user's documents and temporary
// folders are the user's own there.)
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

void warnNotOwnerOnly(const QString& path, const QString& reason)
{
    qWarning().noquote() << "Could not make" << QDir::toNativeSeparators(path)
                         << "readable by its owner only:" << reason;
}

// Retries only when a signal interrupts the open. The owner-only mode takes effect only when
// O_CREAT makes a new file, and the umask can narrow it further.
int openRetrying(const QString& path, int flags)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags, kOwnerOnly);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Does nothing when fstat fails or no group or other bits are set. A failed fchmod only warns, so
// the file still opens.
void tightenToOwner(int fd, const QString& path)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || (status.st_mode & (S_IRWXG | S_IRWXO)) == 0) return;
    if (::fchmod(fd, kOwnerOnly) != 0) warnNotOwnerOnly(path, qt_error_string(errno));
}
#endif

} // namespace

NativeFile NativeFile::open(const QString& path, Mode mode)
{
    // Looked at first, so that a pipe or device is never opened at all; the checks on the open
    // handle then cover a swap between the look and the open. The file is emptied only after
    // them: emptying at the open would cut whatever a link leads to.
    requirePlainFileOrNothing(path);
#ifdef Q_OS_WIN
    // OPEN_ALWAYS creates a missing file. FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather
    // than its target, so requirePlainFile sees the reparse attribute and refuses it.
    HANDLE handle = CreateFileW(nativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) failAt(path, "open", lastError());
    NativeFile file(path, reinterpret_cast<qintptr>(handle));
    file.requirePlainFile();
    // Where Unix gets 0600, the file keeps the access list it inherits from its folder: the
    // user's documents folder is private to the user on Windows.
#else
    const int fd = openRetrying(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // O_NOFOLLOW makes a link at the name fail with ELOOP, and O_NONBLOCK keeps an open of a pipe
    // from waiting; each errno here maps to the refusal it signals.
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP) refuse(path, kLink);
        if (error == EISDIR) refuse(path, kFolder);
        if (error == ENXIO) refuse(path, kSpecialFile);
        failAt(path, "open", error);
    }
    NativeFile file(path, fd);
    file.requirePlainFile();
    // Blocking is restored only after the handle has proved to be a regular file, so later reads
    // and writes behave normally.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) file.fail("open");
    tightenToOwner(fd, path);
#endif
    if (mode == Mode::CreateEmpty) file.truncate(0);
    return file;
}

// Returns nullopt exactly when the name is already taken; every other failure throws. On Windows
// the share mode lets others only read while this handle is open.
std::optional<NativeFile> NativeFile::createNew(const QString& path)
{
#ifdef Q_OS_WIN
    HANDLE handle = CreateFileW(nativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const int error = lastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return std::nullopt;
        failAt(path, "create", error);
    }
    // The access list of the folder, as for every store file (see open).
    return NativeFile(path, reinterpret_cast<qintptr>(handle));
#else
    // O_EXCL refuses a link at the name as well, dangling or not.
    const int fd = openRetrying(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == EEXIST) return std::nullopt;
        failAt(path, "create", lastError());
    }
    NativeFile file(path, fd);
    tightenToOwner(fd, path);
    return file;
#endif
}

// Checks the open handle itself, which covers a swap made after requirePlainFileOrNothing looked
// at the path. On Unix the folder test comes before the regular-file test so a folder gets its own
// message.
void NativeFile::requirePlainFile() const
{
#ifdef Q_OS_WIN
    if (GetFileType(asHandle(handle_)) != FILE_TYPE_DISK) refuse(path_, kSpecialFile);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(asHandle(handle_), &information)) fail("inspect");
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) refuse(path_, kLink);
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) refuse(path_, kFolder);
    if (information.nNumberOfLinks > 1) refuse(path_, kManyNames);
#else
    struct stat status {};
    if (::fstat(int(handle_), &status) != 0) fail("inspect");
    if (S_ISDIR(status.st_mode)) refuse(path_, kFolder);
    if (!S_ISREG(status.st_mode)) refuse(path_, kSpecialFile);
    if (status.st_nlink > 1) refuse(path_, kManyNames);
#endif
}

// A missing file passes, so open can go on to create it; on Windows a missing folder on the path
// passes too and the open then fails. lstat looks at a link itself rather than its target.
void requirePlainFileOrNothing(const QString& path)
{
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(nativePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const int error = lastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
        failAt(path, "inspect", error);
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) refuse(path, kLink);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) refuse(path, kFolder);
    if (attributes & FILE_ATTRIBUTE_DEVICE) refuse(path, kSpecialFile);
#else
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT) return;
        failAt(path, "inspect", lastError());
    }
    if (S_ISLNK(status.st_mode)) refuse(path, kLink);
    if (S_ISDIR(status.st_mode)) refuse(path, kFolder);
    if (!S_ISREG(status.st_mode)) refuse(path, kSpecialFile);
    if (status.st_nlink > 1) refuse(path, kManyNames);
#endif
}

// Returns nullopt only when another holder already has the lock. The Windows lock spans the whole
// possible range (both length halves MAXDWORD). The file is emptied only once the lock is held.
std::optional<NativeFile> NativeFile::lockExclusive(const QString& path)
{
#ifdef Q_OS_WIN
    NativeFile file = open(path, Mode::OpenOrCreate);
    OVERLAPPED whole{};
    if (!LockFileEx(asHandle(file.handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                    &whole)) {
        if (GetLastError() == ERROR_LOCK_VIOLATION) return std::nullopt;
        file.fail("lock");
    }
    file.truncate(0);
    return file;
#else
    // A holder that closes deletes the lock file. If that happens between our open and our lock,
    // the file we locked is no longer the one at `path`, so the lock guards nothing: open again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        NativeFile file = open(path, Mode::OpenOrCreate);
        int result;
        do {
            result = ::flock(int(file.handle_), LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            if (errno == EWOULDBLOCK) return std::nullopt;
            file.fail("lock");
        }
        // Device and inode of the locked handle are compared with what the path names now. If
        // lstat fails because the file was deleted, or the pair differs, the loop opens again, at
        // most three times.
        struct stat locked {
        }, current{};
        if (::fstat(int(file.handle_), &locked) != 0) file.fail("inspect");
        if (::lstat(QFile::encodeName(path).constData(), &current) == 0 && locked.st_dev == current.st_dev &&
            locked.st_ino == current.st_ino) {
            file.truncate(0);
            return file;
        }
    }
    throw BoxError(
        QStringLiteral("Could not lock \"%1\": it keeps being replaced.").arg(QDir::toNativeSeparators(path)));
#endif
}

// Leaving -1 in the source means its destructor closes nothing.
NativeFile::NativeFile(NativeFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1))
{}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept
{
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

NativeFile::~NativeFile()
{
    close();
}

void NativeFile::fail(const char* action) const
{
    failAt(path_, action, lastError());
}

qint64 NativeFile::size() const
{
#ifdef Q_OS_WIN
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(asHandle(handle_), &size)) fail("measure");
    return size.QuadPart;
#else
    struct stat status {};
    if (::fstat(int(handle_), &status) != 0) fail("measure");
    return status.st_size;
#endif
}

// Reads in chunks of at most 2^30 bytes so each count fits a DWORD or size_t, and stops at end of
// file. For example, 100 bytes at offset 950 of a 1000-byte file returns 50.
qint64 NativeFile::readAt(qint64 offset, char* data, qint64 size) const
{
    qint64 done = 0;
    while (done < size) {
#ifdef Q_OS_WIN
        OVERLAPPED position = at(offset + done);
        DWORD read = 0;
        const DWORD chunk = DWORD(qMin<qint64>(size - done, 1 << 30));
        if (!ReadFile(asHandle(handle_), data + done, chunk, &read, &position)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            fail("read");
        }
#else
        const ssize_t read =
            ::pread(int(handle_), data + done, size_t(qMin<qint64>(size - done, 1 << 30)), off_t(offset + done));
        if (read < 0) {
            if (errno == EINTR) continue;
            fail("read");
        }
#endif
        if (read == 0) break;
        done += read;
    }
    return done;
}

// A short write is resumed at offset + done until every byte is written; there is no end-of-file
// case to stop on.
void NativeFile::writeAt(qint64 offset, QByteArrayView data)
{
    qint64 done = 0;
    while (done < data.size()) {
#ifdef Q_OS_WIN
        OVERLAPPED position = at(offset + done);
        DWORD written = 0;
        const DWORD chunk = DWORD(qMin<qint64>(data.size() - done, 1 << 30));
        if (!WriteFile(asHandle(handle_), data.data() + done, chunk, &written, &position)) fail("write");
#else
        const ssize_t written = ::pwrite(int(handle_), data.data() + done,
                                         size_t(qMin<qint64>(data.size() - done, 1 << 30)), off_t(offset + done));
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("write");
        }
#endif
        done += written;
    }
}

void NativeFile::truncate(qint64 size)
{
#ifdef Q_OS_WIN
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (!SetFileInformationByHandle(asHandle(handle_), FileEndOfFileInfo, &end, sizeof end)) fail("truncate");
#else
    if (::ftruncate(int(handle_), off_t(size)) != 0) fail("truncate");
#endif
}

// Each branch flushes file data to storage before returning; failure throws.
void NativeFile::sync()
{
#ifdef Q_OS_WIN
    if (!FlushFileBuffers(asHandle(handle_))) fail("sync");
#elif defined(Q_OS_MACOS)
    // fsync leaves the data in the drive's cache on macOS; F_FULLFSYNC flushes it.
    if (::fcntl(int(handle_), F_FULLFSYNC) != 0 && ::fsync(int(handle_)) != 0) fail("sync");
#elif defined(Q_OS_LINUX)
    // fdatasync flushes the data and the size but may skip timestamps, which the store does not
    // need.
    if (::fdatasync(int(handle_)) != 0) fail("sync");
#else
    if (::fsync(int(handle_)) != 0) fail("sync");
#endif
}

// -1 marks no handle, so a second close, or the destructor after an explicit close, is a no-op.
void NativeFile::close()
{
    if (handle_ == -1) return;
#ifdef Q_OS_WIN
    CloseHandle(asHandle(handle_));
#else
    ::close(int(handle_));
#endif
    handle_ = -1;
}

// On POSIX, rename replaces `to` in one step, so `to` always names either the old file or the new
// one. MOVEFILE_WRITE_THROUGH makes the Windows move return only after it has been flushed.
void replaceFile(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    if (!MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failAt(from, "rename", lastError());
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        failAt(from, "rename", lastError());
#endif
}

// Fsyncing the folder makes a rename or a creation inside it durable. errno is saved before close
// so closing cannot overwrite it. On Windows nothing is done.
void syncDirectory(const QString& directory)
{
#ifdef Q_OS_WIN
    Q_UNUSED(directory);
#else
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) failAt(directory, "open", lastError());
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0) failAt(directory, "sync", error);
#endif
}

} // namespace vandrel
