#pragma once

// The row of every file list (home, search results, my vault, a shared vault) and the list
// that shows them. The rows are painted by one delegate over a FileListModel, never a widget
// per record: a vault of ten thousand files opens and scrolls like a plain list.
//
//     auto* list = new FileListView(read);
//     watch(vaultFilesProvider(key), [list, read] { list->setFiles(...); });
//     list->itemRect(reqId); // where the row of a request id lies, for tests

#include "models/ipfs_file.h"
#include "platform/provider.h"
#include "state/ipfs_file_notifier.h"
#include "views/components/file_list/file_items_view.h"

#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <optional>

namespace vandrel {

// The icon of a file's type, by the base name of its path.
QString fileTypeIconPath(const QString& fullpath);

// The text part of a row: the date line, the name and, while hashing, the progress bar.
struct FileListItemMiddle {
    // An uploaded file's request date, month/day/year without leading zeros ("3/7/2024");
    // "Pending" while it is hashed; nothing while uploading or after a failed upload.
    static std::optional<QString> dateLine(const IpfsFile& file);
    // progress: the hash progress, or nothing when the file is not being hashed.
    static void paint(QPainter& painter, const QRect& rect, const IpfsFile& file, std::optional<double> progress);
};

// Paints one row: a spinner while the file is loading, else its type icon, then the middle.
class FileListItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the spinners of loading rows stand in their turn, 0 to 1.
    void setSpinnerPhase(qreal phase) { spinnerPhase_ = phase; }

private:
    qreal spinnerPhase_ = 0;
};

// A list of file rows. A tap or Enter on a row opens its file's details, unless the file is
// still being hashed or uploaded. When the application comes back to the foreground it asks
// the file list once for each record still loading, so an upload that ended meanwhile shows.
class FileListView : public FileItemsView {
    Q_OBJECT
public:
    explicit FileListView(Reader read, QWidget* parent = nullptr);

    void setFiles(const IpfsFileMap& files) override;

    // As tall as its rows and without a scroll bar of its own, for a list inside a page that
    // scrolls as a whole (the home page).
    void setFitsContents(bool fits);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void askForLoadingRecords();
    void fitHeight();
    void turnSpinners();
    void updateSpinning();

    FileListItem* delegate_;
    QVariantAnimation spin_;
    bool fitsContents_ = false;
};

} // namespace vandrel
