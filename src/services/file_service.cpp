#include "services/file_service.h"

#include "platform/alert_presenter.h"
#include "platform/clock.h"
#include "platform/private_files.h"
#include "platform/worker.h"
#include "services/networking/api_service.h"
#include "services/service_bindings.h"
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/exceptions.h"
#include "utils/file_hash.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vandrel {

namespace {

// Written beside its place and renamed into it once complete, so a failed write never leaves
// a truncated copy that a later run would take for a whole one. (No sync to disk: a copy lost
// with the machine is made again; QSaveFile's sync made each write several times slower.)
// Decrypted copies go to a temporary directory that other users share: the
// partial file is made anew, readable by its owner only from the start, never one found there.
void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    QFile file(partial);
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        file.write(bytes) == bytes.size() && file.flush();
    const QString error = file.errorString();
    file.close();
    if (!written || (QFileInfo::exists(path) && !QFile::remove(path)) || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw FileSystemError(QStringLiteral("Cannot write %1: %2").arg(path, error));
    }
}

bool isSingleFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
           !name.contains(u'\\');
}

// A salted double hash: Base58 of 32 bytes, so never under 32 characters. Only a text like
// that is specific enough to pick out one file's copies in a temporary directory that other
// programs share.
bool isDoubleHashText(const QString& hash)
{
    static const QRegularExpression kBase58(QStringLiteral("^[1-9A-HJ-NP-Za-km-z]{32,}\\z"));
    return kBase58.match(hash).hasMatch();
}

// Every decrypted copy of the file, whatever path it was named after: a rename gives the copy
// a new name, while the download state made before the rename keeps writing under the old one.
void removeCopiesNamedAfterHash(const QString& directory, const UploadedFile& file)
{
    if (!isDoubleHashText(file.hash())) return;
    const QString prefix = file.hash() + u'-';
    const QDir dir(directory);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.startsWith(prefix) && !QFile::remove(dir.filePath(entry)))
            qWarning().noquote() << "Could not delete a decrypted copy of" << file.reqId();
}

} // namespace

const Provider<WriteAsBytes> writeAsBytesProvider{[](Reader) {
    return WriteAsBytes([](QString file, QByteArray bytes) -> QCoro::Task<QString> {
        co_await runOnWorker([&file, &bytes] {
            const QByteArray content = std::move(bytes);
            writeWholeFile(file, content);
        });
        co_return file;
    });
}};

const Provider<CreateDirectory> createDirectoryProvider{[](Reader) {
    return CreateDirectory([](QString directory) -> QCoro::Task<QString> {
        if (!QDir().mkpath(directory)) throw FileSystemError(QStringLiteral("Cannot create %1").arg(directory));
        co_return directory;
    });
}};

const Provider<GetTemporaryDirectory> getTemporaryDirectoryProvider{
    [](Reader) { return GetTemporaryDirectory([]() -> QCoro::Task<QString> { co_return QDir::tempPath(); }); }};

const Provider<GetPrivateCopiesDirectory> getPrivateCopiesDirectoryProvider{[](Reader) {
    return GetPrivateCopiesDirectory([]() -> QCoro::Task<QString> { co_return privateCopiesLocation(); });
}};

QString safeFileName(const QString& name)
{
    static const QString kForbidden = QStringLiteral("/\\:<>\"|?*");
    QString safe = name;
    for (QChar& c : safe)
        if (c.unicode() < 0x20 || kForbidden.contains(c)) c = u'_';
    for (qsizetype i = safe.size() - 1; i >= 0 && (safe[i] == u'.' || safe[i] == u' '); --i) safe[i] = u'_';
    if (safe.isEmpty()) return QStringLiteral("_");
    static const QRegularExpression kDeviceName(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?\\z"),
                                                QRegularExpression::CaseInsensitiveOption);
    if (kDeviceName.match(safe).hasMatch()) safe.prepend(u'_');
    return safe;
}

QString baseName(const QString& path)
{
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

QByteArray decryptDownload(QByteArray encrypted, const QString& phrase, const UploadedFile& file)
{
    if (file.hash().isEmpty() || file.salt().isEmpty()) return decryptFile({std::move(encrypted), phrase, file.hash()});
    const std::optional<QByteArray> salt = fromBase58(file.salt());
    QByteArray content;
    try {
        content = decryptFile({std::move(encrypted), phrase, file.hash()});
    } catch (const ArgumentError&) {
        throw APIException(kNotWhatWasUploadedMessage);
    }
    if (!salt || doubleHashBase58(content, *salt) != file.hash()) throw APIException(kNotWhatWasUploadedMessage);
    return content;
}

QString decryptedCopyName(const UploadedFile& file)
{
    return safeFileName(file.hash() + u'-' + baseName(file.fullpath()));
}

QCoro::Task<std::optional<QStringList>> FileService::selectFile(QObject* context, Reader read)
{
    if (read(isFetchingFile).value()) co_return std::nullopt;
    std::optional<QString> unavailable;
    try {
        co_return co_await pickFile();
    } catch (const FileSystemError& e) {
        unavailable = e.message();
    } catch (const PlatformException& e) {
        unavailable = e.message();
    }
    read(alertPresenterProvider).showAlert(context, QStringLiteral("File Selection Unavailable"), *unavailable);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QStringList>> FileService::pickFile()
{
    StateController<bool>& busy = read_(isFetchingFile);
    // A chooser that closes within 500 ms never counts as busy.
    std::unique_ptr<OneShotTimer> busySoon =
        read_(clockProvider).singleShot(std::chrono::milliseconds(500), [&busy] { busy.set(true); });
    std::optional<PickedPaths> picked;
    try {
        picked = co_await read_(filePickerPackageProvider).pickFiles();
    } catch (...) {
        busySoon.reset();
        busy.set(false);
        throw;
    }
    busySoon.reset();
    busy.set(false);
    if (!picked) co_return std::nullopt;
    QStringList paths;
    for (const std::optional<QString>& path : *picked)
        if (path && !path->isEmpty()) paths.append(*path);
    co_return paths;
}

void FileService::checkPublishable(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) throw FileSystemError(QStringLiteral("Cannot find file %1").arg(path));
    if (info.size() > kMaxUploadBytes) throw ArgumentError(QStringLiteral("File too large, maximum of 100MB allowed."));
}

QString FileService::phraseForKey(const QString& key, const UnlockedUserAuth& account) const
{
    if (key == account.publicKey()) return account.dek();
    const std::optional<QString> phrase = read_(sharedVaultPhraseProvider)(key);
    if (!phrase) throw APIException(QStringLiteral("Cannot decrypt the file, shared key not found"));
    return *phrase;
}

QCoro::Task<QString> FileService::writeToFile(QString path, QByteArray bytes)
{
    co_return co_await read_(writeAsBytesProvider)(path, std::move(bytes));
}

QCoro::Task<QString> FileService::downloadAndDecryptFile(UploadedFile file, QString name)
{
    const QString target = co_await decryptedCopyPath(name);
    const UnlockedUserAuth account = requireUnlockedAccount(read_);
    const QString phrase = phraseForKey(file.encryptionCorrespondingPubkey().value_or(QString()), account);
    QByteArray encrypted = co_await read_(apiServiceProvider).downloadFile(file.cid());
    co_await runOnWorker([&encrypted, &phrase, &file, &target] {
        writePrivateFile(target, decryptDownload(std::move(encrypted), phrase, file));
    });
    co_return target;
}

QString FileService::renamedPath(const QString& path, const QString& newName)
{
    if (!isSingleFileName(newName)) throw ArgumentError(QStringLiteral("A file name cannot hold a path"));
    return replaceBasename(path, newName);
}

void FileService::renameLocalFile(const UploadedFile& file, const QString& newPath)
{
    if (QFileInfo::exists(file.fullpath()) && !QFile::rename(file.fullpath(), newPath))
        qWarning().noquote() << "Could not rename the local file of" << file.reqId();
}

QString FileService::replaceBasename(const QString& path, const QString& name)
{
    const QString oldBase = baseName(path);
    const qsizetype dot = oldBase.lastIndexOf(u'.');
    const QString extension = dot > 0 ? oldBase.mid(dot) : QString();
    QString renamed = path.left(path.size() - oldBase.size()) + name;
    if (!renamed.endsWith(extension)) renamed += extension;
    return renamed;
}

QCoro::Task<> FileService::removeDecryptedCopies(UploadedFile file, QString name)
{
    // Not made nor checked here: removing a name never follows a link, and a folder that is
    // missing or refused holds no copy this client wrote.
    const QString directory = co_await read_(getPrivateCopiesDirectoryProvider)();
    const QString copy = directory + u'/' + safeFileName(name);
    if (QFileInfo::exists(copy) && !QFile::remove(copy))
        qWarning().noquote() << "Could not delete the decrypted copy of" << file.reqId();
    removeCopiesNamedAfterHash(directory, file);
}

QCoro::Task<QString> FileService::temporaryPath(QString name)
{
    QString directory = co_await read_(getTemporaryDirectoryProvider)();
    if (!QFileInfo(directory).isDir()) directory = co_await read_(createDirectoryProvider)(directory);
    co_return directory + u'/' + safeFileName(name);
}

QCoro::Task<QString> FileService::decryptedCopyPath(QString name)
{
    const QString directory = co_await read_(getPrivateCopiesDirectoryProvider)();
    ensurePrivateDirectory(directory);
    co_return directory + u'/' + safeFileName(name);
}

} // namespace vandrel
