#pragma once

// One file: its quick actions (download, or share and open a decrypted copy), the link to the
// stored copy, its name (which an uploaded file can change), size and hash, and DELETE.

#include "models/downloaded_file.h"
#include "models/ipfs_file.h"
#include "platform/ui/router.h"
#include "views/screen.h"

#include <optional>

class QLabel;

namespace vandrel {

class ActionTile;
class InputField;
class LinkPanel;

class FileDetails : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("TransactionDetailKey");

    FileDetails(Reader read, const RouteMatch& match, QWidget* parent = nullptr);

    static QString pathParam(const QString& reqId);
    // "Could not decrypt file " and the cid, for a record whose path could not be decrypted.
    static QString shownName(const IpfsFile& file);

private:
    void render();
    void renderActions(const DownloadedFile& state);
    void renderLink(const IpfsFile& file, const DownloadedFile& state);
    DownloadedFile downloadState(const IpfsFile& file);

    void download();
    void openCopy(const QString& path);
    void shareCopy(const QString& path);
    void rename(const QString& typed);
    void confirmDelete();
    void deleteFile(const IpfsFile& file);
    bool promptIfLoggedOut(const QString& body);

    QString reqId_;
    std::optional<QString> watchedCid_;
    QWidget* body_;
    QWidget* spinner_;
    ActionTile* leftTile_;
    ActionTile* rightTile_;
    LinkPanel* link_;
    InputField* name_;
    QLabel* size_;
    QLabel* hash_;
};

} // namespace vandrel
