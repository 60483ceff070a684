/*
 * Sets up the shared list view over a FileListModel, with no selection, per-pixel scrolling and a
 * see-through viewport, and opens an item's details route on a tap or on Enter. A tap counts only
 * when the left button is released within the drag distance of where it was pressed, over the same
 * index it was pressed on.
 */
#include "views/components/file_list/file_items_view.h"

#include "platform/ui/navigator.h"
#include "routes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vandrel {

FileItemsView::FileItemsView(Reader read, int trailingEmptyRows, QWidget* parent)
    : QListView(parent), read_(read), model_(new FileListModel(read, trailingEmptyRows, this))
{
    setModel(model_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}

void FileItemsView::setFiles(const IpfsFileMap& files)
{
    model_->setRecords(files);
}

QRect FileItemsView::itemRect(const QString& reqId) const
{
    return visualRect(model_->index(model_->rowOf(reqId)));
}

void FileItemsView::setContentOpacity(qreal opacity)
{
    contentOpacity_ = opacity;
    viewport()->update();
}

qreal FileItemsView::contentOpacityOf(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const FileItemsView*>(option.widget);
    // Delegates find their view through option.widget. Any other widget, or none, paints at full
    // opacity.
    return view ? view->contentOpacity() : 1;
}

void FileItemsView::mousePressEvent(QMouseEvent* event)
{
    pressedAt_ = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void FileItemsView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // A drag (a swipe back, a pull) is not a tap on the item it ends on.
    if (event->button() != Qt::LeftButton || (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance())
        return;
    const QModelIndex pressed = indexAt(pressedAt_);
    // Press and release must land on the same valid index. A release over a different row or over
    // empty space opens nothing.
    if (pressed.isValid() && pressed == indexAt(at)) open(pressed);
}

void FileItemsView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        open(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void FileItemsView::open(const QModelIndex& index)
{
    const IpfsFile* file = model_->recordAt(index.row());
    // Trailing empty places have no record, and records still hashing or uploading are not opened.
    if (!file || isIpfsFileLoading(*file)) return;
    goTo(this, routes::details(file->reqId()));
}

} // namespace vandrel
