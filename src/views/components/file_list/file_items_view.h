#pragma once

// What the file list and the file grid share: a FileListModel fed a vault's records, the
// place of a request id's row or cell, and the tap (or Enter) that opens a file's details,
// except for a file still being hashed or uploaded.

#include "platform/provider.h"
#include "state/ipfs_file_notifier.h"
#include "views/components/file_list/file_list_model.h"

#include <QListView>

namespace vandrel {

class FileItemsView : public QListView {
    Q_OBJECT
public:
    FileListModel* fileModel() const { return model_; }
    virtual void setFiles(const IpfsFileMap& files);

    // The row or cell of a request id in the viewport's coordinates; empty when none has it.
    QRect itemRect(const QString& reqId) const;

    // The opacity the items are painted with, for the fades of the screens. A graphics effect
    // would do it too, but Qt cannot paint one inside the router's own fade of the page.
    qreal contentOpacity() const { return contentOpacity_; }
    void setContentOpacity(qreal opacity);
    // For a delegate: the content opacity of the view an item is painted in (1 elsewhere).
    static qreal contentOpacityOf(const QStyleOptionViewItem& option);

protected:
    // trailingEmptyRows: places without a record after the last one.
    FileItemsView(Reader read, int trailingEmptyRows, QWidget* parent);

    Reader read() const { return read_; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(const QModelIndex& index);

    Reader read_;
    FileListModel* model_;
    QPoint pressedAt_;
    qreal contentOpacity_ = 1;
};

} // namespace vandrel
