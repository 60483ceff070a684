#include "platform/store/native_file.h"

#include "platform/store/box_error.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#define NOMINMAX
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

[[noreturn]] void failAt(const QString& path, const char* action, int error)
{
    throw BoxError(QStringLiteral("Could not %1 \"%2\": %3")
                       .arg(QLatin1String(action), QDir::toNativeSeparators(path), qt_error_string(error)));
}

void warnNotOwnerOnly(const QString& path, const QString& reason)
{
    qWarning().noquote() << "Could not make" << QDir::toNativeSeparators(path)
                         << "readable by its owner only:" << reason;
}

#ifndef Q_OS_WIN
// Only the user may read or write a store file: the cached phrases are encrypted under a single
// hash of the password, which a right guess confirms. Files made before were readable by all.
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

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
#ifdef Q_OS_WIN
    HANDLE handle = CreateFileW(
        nativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, mode == Mode::CreateEmpty ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) failAt(path, "open", lastError());
    // On Windows Qt sets no access list here, it only clears the read-only attribute: the file
    // keeps the one it inherits from its folder.
    QFile file(path);
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        warnNotOwnerOnly(path, file.errorString());
    return NativeFile(path, reinterpret_cast<qintptr>(handle));
#else
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (mode == Mode::CreateEmpty ? O_TRUNC : 0);
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), flags, kOwnerOnly);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) failAt(path, "open", lastError());
    tightenToOwner(fd, path);
    return NativeFile(path, fd);
#endif
}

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
        struct stat locked {
        }, current{};
        if (::fstat(int(file.handle_), &locked) != 0) file.fail("inspect");
        if (::stat(QFile::encodeName(path).constData(), &current) == 0 && locked.st_dev == current.st_dev &&
            locked.st_ino == current.st_ino) {
            file.truncate(0);
            return file;
        }
    }
    throw BoxError(
        QStringLiteral("Could not lock \"%1\": it keeps being replaced.").arg(QDir::toNativeSeparators(path)));
#endif
}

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

void NativeFile::sync()
{
#ifdef Q_OS_WIN
    if (!FlushFileBuffers(asHandle(handle_))) fail("sync");
#elif defined(Q_OS_MACOS)
    // fsync leaves the data in the drive's cache on macOS; F_FULLFSYNC flushes it.
    if (::fcntl(int(handle_), F_FULLFSYNC) != 0 && ::fsync(int(handle_)) != 0) fail("sync");
#elif defined(Q_OS_LINUX)
    if (::fdatasync(int(handle_)) != 0) fail("sync");
#else
    if (::fsync(int(handle_)) != 0) fail("sync");
#endif
}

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
