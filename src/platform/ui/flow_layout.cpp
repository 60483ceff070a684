/*
 * Places items left to right in rows and starts a new row when the next item would cross the right
 * edge. Hidden widgets take no room. A single pass, arrange, serves both measuring
 * (heightForWidth) and placing (setGeometry), so the height reported to the parent always matches
 * the rows that are actually laid out.
 */
#include "platform/ui/flow_layout.h"

#include <QWidget>

namespace vandrel {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    int widestRow = 0;
    QList<std::pair<QLayoutItem*, QRect>> places;
    for (QLayoutItem* item : items_) {
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize hint = item->sizeHint();
        // An item wraps only when its row already holds one, so an item wider than the area sits
        // alone on its own row. area.right() + 1 is the first pixel past the edge.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + gap_;
            rowHeight = 0;
        }
        places.append({item, QRect(QPoint(x, y), hint)});
        widestRow = qMax(widestRow, x + hint.width() - area.x());
        x += hint.width() + gap_;
        rowHeight = qMax(rowHeight, hint.height());
    }
    if (apply) {
        // Example: an area 400 wide with a widest row of 310 gives a shift of 45. A row wider than
        // the area gives 0, so the rows are never moved left.
        const int shift = centred_ ? qMax(0, (area.width() - widestRow) / 2) : 0;
        for (const auto& [item, place] : std::as_const(places)) item->setGeometry(place.translated(shift, 0));
    }
    // Measured from the top of rect, with the bottom margin added.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

} // namespace vandrel
