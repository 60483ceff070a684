#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vandrel {

// A file of the store engine, on the operating system's own handles: positioned reads and
// writes that either complete or raise, truncation, syncing to the device and an exclusive lock
// that is never waited for. Failures raise BoxError with the system's reason. Only plain files
// are opened: a link is never followed and nothing else at the path (a folder, a pipe or device,
// a file with other names) is opened for writing; those raise BoxFileRefusedError with the file
// left as it was. On Unix, files are made readable and writable by their owner only, and an
// existing file is tightened when opened; on Windows they keep the access list inherited from
// their folder.
class NativeFile {
public:
    enum class Mode {
        OpenOrCreate, // keep what the file holds
        CreateEmpty,  // create it, or empty it if it exists
    };

    static NativeFile open(const QString& path, Mode mode);
    // Creates the file at `path`; nullopt when something, a link included, already has that name.
    static std::optional<NativeFile> createNew(const QString& path);
    // Opens (creating) the file at `path` and locks all of it; nullopt when another process holds
    // the lock. The locked file is emptied.
    static std::optional<NativeFile> lockExclusive(const QString& path);

    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;
    ~NativeFile();

    const QString& path() const { return path_; }
    qint64 size() const;
    // Reads up to `size` bytes at `offset`; fewer only at the end of the file.
    qint64 readAt(qint64 offset, char* data, qint64 size) const;
    void writeAt(qint64 offset, QByteArrayView data);
    void truncate(qint64 size);
    // Returns once what was written is on the device.
    void sync();
    void close();

private:
    NativeFile(QString path, qintptr handle) : path_(std::move(path)), handle_(handle) {}
    [[noreturn]] void fail(const char* action) const;
    // Raises BoxFileRefusedError unless the open handle is a plain file with this one name.
    void requirePlainFile() const;

    QString path_;
    qintptr handle_ = -1;
};

// Raises BoxFileRefusedError when something other than a plain file is at `path`, without
// opening or following it; nothing there is fine.
void requirePlainFileOrNothing(const QString& path);
// Renames `from` to `to`, replacing `to` in one step if it exists.
void replaceFile(const QString& from, const QString& to);
// Makes the creation, removal and renaming of files in `directory` durable (no-op on Windows,
// where the file system does it with the rename).
void syncDirectory(const QString& directory);

} // namespace vandrel
