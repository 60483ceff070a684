#pragma once

#include "models/downloaded_file.h"
#include "models/ipfs_file.h"
#include "platform/provider.h"

#include <QCoroTask>
#include <QString>

namespace vandrel {

// Whether a decrypted copy of one stored file lies in the private copies folder, and making it.
class DownloadedFileNotifier : public StateNotifier<DownloadedFile> {
public:
    // Starts looking for an earlier copy at once.
    DownloadedFileNotifier(UploadedFile file, Reader read);

    // Loading -> DownloadedFile when the copy is a private file of the user's, else NotDownloaded.
    QCoro::Task<> init();
    // ArgumentError "Indecipherable file" for a file whose path could not be decrypted. A
    // failed download or decryption leaves NotDownloaded, so the user can try again.
    QCoro::Task<QString> downloadAndDecrypt();

    const UploadedFile& file() const { return file_; }

private:
    UploadedFile file_;
    Reader read_;
};

// One holder per cid, for the uploaded file the list holds under that cid when it is first
// read; StateError when the list holds none.
extern const NotifierProviderFamily<DownloadedFileNotifier, QString> downloadedFileProvider;

} // namespace vandrel
