#pragma once

#include "models/ipfs_file.h"
#include "models/user.h"
#include "platform/file_picker.h"
#include "platform/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vandrel {

// The largest file that may be stored; one of exactly this size is accepted.
inline constexpr qint64 kMaxUploadBytes = 100'000'000;

// Writes the bytes to the file (replacing it) and completes with the file's path.
using WriteAsBytes = std::function<QCoro::Task<QString>(QString file, QByteArray bytes)>;
// Creates the directory and completes with its path.
using CreateDirectory = std::function<QCoro::Task<QString>(QString directory)>;
// Completes with the platform's temporary directory.
using GetTemporaryDirectory = std::function<QCoro::Task<QString>()>;
// Completes with the folder of the user's own that holds the decrypted copies.
using GetPrivateCopiesDirectory = std::function<QCoro::Task<QString>()>;

// Why a download that does not decrypt to the content its record identifies is refused.
inline const QString kNotWhatWasUploadedMessage = QStringLiteral("This file does not match what was uploaded.");

// The one service through which the vault touches local files: the chooser, what may be
// published, downloads, local renames and removals. `context` is the screen that asked,
// handed on to alerts; it may be null. The file list's own edits (publishing, renaming an
// upload, unpinning) are IpfsFileNotifier's, which calls on this service for the files.
class FileService {
public:
    explicit FileService(Reader read) : read_(read) {}

    // Nothing while another chooser counts as busy, or when the chooser cannot be used (the
    // alert "File Selection Unavailable" then tells why).
    QCoro::Task<std::optional<QStringList>> selectFile(QObject* context, Reader read);
    QCoro::Task<std::optional<QStringList>> pickFile();

    // FileSystemError when the path is no file, ArgumentError when the file is larger than
    // kMaxUploadBytes.
    static void checkPublishable(const QString& path);
    // The phrase a file of this key is encrypted under: the account's own, or that of the shared
    // vault the key names (APIException when no vault held has it). Anything else would write a
    // name the vault's members cannot read.
    QString phraseForKey(const QString& key, const UnlockedUserAuth& account) const;
    QCoro::Task<QString> writeToFile(QString path, QByteArray bytes);

    // Downloads and decrypts the file into the private copies folder under `name` (made a single
    // safe file name there); gives the path of the decrypted copy. The content must be what the
    // record's salted hash identifies, else APIException kNotWhatWasUploadedMessage and nothing
    // is written; a record without hash or salt (from before they were kept) is not checked.
    QCoro::Task<QString> downloadAndDecryptFile(UploadedFile file, QString name);
    // The path renamed to `newName`, keeping the old extension; `newName` must be a single file
    // name (ArgumentError otherwise).
    static QString renamedPath(const QString& path, const QString& newName);
    static QString replaceBasename(const QString& path, const QString& name);
    // Moves the file's local copy, if there is one, to newPath; a failure is only logged (the
    // upload is renamed all the same).
    static void renameLocalFile(const UploadedFile& file, const QString& newPath);
    // Deletes the decrypted copy `name`, and every other decrypted copy of the file (one named
    // after its path before a rename).
    QCoro::Task<> removeDecryptedCopies(UploadedFile file, QString name);

    // The path of `name`, made a safe file name, in the temporary directory (created if missing).
    QCoro::Task<QString> temporaryPath(QString name);
    // The path of the decrypted copy `name`, made a safe file name, in the private copies folder
    // (created if missing; FileSystemError when the folder found is not private).
    QCoro::Task<QString> decryptedCopyPath(QString name);

private:
    Reader read_;
};

// A single file name whatever the text holds: separators, drive colons and control
// characters become "_", and so do trailing dots and spaces (which Windows drops, turning
// ".. " into ".."); Windows device names get a leading "_"; the empty text gives "_".
QString safeFileName(const QString& name);
// The last part of a path, after its last "/" or "\\" (paths from Windows keep theirs).
QString baseName(const QString& path);
// The name of a file's decrypted copy: its hash, "-" and its path's base name, as a safe
// file name, in the private copies folder. The download state writes it and removing the file
// deletes it.
QString decryptedCopyName(const UploadedFile& file);

// The content the record identifies, decrypted from what the gateway served. A record that
// carries its hash and salt is checked against them whichever form the bytes decrypt from: the
// older form has no digest of its own, so bytes that are not what was uploaded may still
// decrypt, to garbage, and a gateway may serve another file of the account that decrypts
// cleanly; either is APIException kNotWhatWasUploadedMessage. Records from before hashes were
// kept (no hash or no salt) are taken as they decrypt. Any thread.
QByteArray decryptDownload(QByteArray encrypted, const QString& phrase, const UploadedFile& file);

inline const Provider<FileService> fileServiceProvider{[](Reader read) { return std::make_unique<FileService>(read); }};

// True while a chooser that has been open for 500 ms is still open.
inline const StateProvider<bool> isFetchingFile{[](Reader) { return false; }};

extern const Provider<WriteAsBytes> writeAsBytesProvider;
extern const Provider<CreateDirectory> createDirectoryProvider;
extern const Provider<GetTemporaryDirectory> getTemporaryDirectoryProvider;
extern const Provider<GetPrivateCopiesDirectory> getPrivateCopiesDirectoryProvider;

} // namespace vandrel
