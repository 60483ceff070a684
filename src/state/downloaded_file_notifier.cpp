#include "state/downloaded_file_notifier.h"

#include "platform/fire_and_forget.h"
#include "platform/private_files.h"
#include "services/file_service.h"
#include "state/ipfs_file_notifier.h"
#include "utils/exceptions.h"

#include <QDebug>
#include <QPointer>

namespace vandrel {

namespace {

UploadedFile uploadedFileWithCid(Reader read, const QString& cid)
{
    std::optional<UploadedFile> file = read(singleIpfsFileByCid(cid));
    if (!file) throw StateError(QStringLiteral("No uploaded file with cid ") + cid);
    return std::move(*file);
}

} // namespace

const NotifierProviderFamily<DownloadedFileNotifier, QString> downloadedFileProvider{
    [](Reader read, const QString& cid) {
        return std::make_unique<DownloadedFileNotifier>(uploadedFileWithCid(read, cid), read);
    }};

DownloadedFileNotifier::DownloadedFileNotifier(UploadedFile file, Reader read)
    : StateNotifier<DownloadedFile>(DownloadedFile::loading()), file_(std::move(file)), read_(read)
{
    fireAndForget(init(), "Looking for a decrypted copy");
}

QCoro::Task<> DownloadedFileNotifier::init()
{
    QPointer<DownloadedFileNotifier> self(this);
    std::optional<QString> copy;
    try {
        copy = co_await read_(fileServiceProvider).decryptedCopyPath(decryptedCopyName(file_));
    } catch (const FileSystemError& e) {
        // The download offered instead tells the user why when it is asked for.
        qWarning().noquote() << "No folder for decrypted copies:" << e.message();
    }
    // A download started meanwhile knows better.
    if (!self || !std::holds_alternative<Loading>(self->state().variant())) co_return;
    // Only a file this client could have written there counts: anything else at the name (a
    // link, a folder, a file of another user's or with a wider mode) is not a copy to open.
    setState(copy && isPrivateFile(*copy) ? DownloadedFile(DownloadedCopy(*copy)) : DownloadedFile::notDownloaded());
}

QCoro::Task<QString> DownloadedFileNotifier::downloadAndDecrypt()
{
    if (file_.fullpath().isEmpty()) throw ArgumentError(QStringLiteral("Indecipherable file"));
    QPointer<DownloadedFileNotifier> self(this);
    setState(DownloadedFile::downloading());
    QString copy;
    try {
        copy = co_await read_(fileServiceProvider).downloadAndDecryptFile(file_, decryptedCopyName(file_));
    } catch (...) {
        if (self) setState(DownloadedFile::notDownloaded());
        throw;
    }
    if (self) setState(DownloadedCopy(copy));
    co_return copy;
}

} // namespace vandrel
