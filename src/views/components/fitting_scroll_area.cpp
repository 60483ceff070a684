#include "views/components/fitting_scroll_area.h"

#include <QScrollBar>

namespace vandrel {

FittingScrollArea::FittingScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setWidget(content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A frame around a dialog's fields, not a control: the first field is where the focus
    // starts and Tab goes, and the wheel scrolls without it.
    setFocusPolicy(Qt::NoFocus);
}

int FittingScrollArea::heightForWidth(int w) const
{
    const int inner = w - verticalScrollBar()->sizeHint().width();
    return widget()->hasHeightForWidth() ? widget()->heightForWidth(inner) : widget()->sizeHint().height();
}

QSize FittingScrollArea::sizeHint() const
{
    return widget()->sizeHint();
}

} // namespace vandrel
