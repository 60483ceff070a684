#pragma once

// The grid of a vault's files (my vault and the shared vaults): square cells, one per record,
// then two empty ones, in as many columns as the width allows. Painted by one delegate over a
// FileListModel, like the file list.

#include "platform/provider.h"
#include "state/ipfs_file_notifier.h"
#include "views/components/file_list/file_items_view.h"

#include <QStyledItemDelegate>

namespace vandrel {

// The columns of the grid in a screen of the given width: 1 below 325, 2 below 500, 3 below
// 750, 4 below 1080, 5 below 1600, else 6.
int folderColumnCount(int screenWidth);

// Paints one cell: the icon of the file's type and its name under it, on at most two lines.
class FolderItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Every cell fills its place in the grid.
    void setCellSize(QSize size) { cellSize_ = size; }

private:
    QSize cellSize_;
};

// The grid itself, in the columns of its window's width; its cells open their files' details
// as the list's rows do.
class FolderGridView : public FileItemsView {
    Q_OBJECT
public:
    // The empty cells after the last record.
    static constexpr int kEmptyCells = 2;

    explicit FolderGridView(Reader read, QWidget* parent = nullptr);

    int columnCount() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutCells();

    FolderItem* delegate_;
    int columns_ = 1;
};

} // namespace vandrel
