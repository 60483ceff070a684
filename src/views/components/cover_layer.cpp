#include "views/components/cover_layer.h"

#include <QEvent>

namespace vandrel {

CoverLayer::CoverLayer(QWidget* covered) : QWidget(covered)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(covered->rect());
    covered->installEventFilter(this);
}

bool CoverLayer::eventFilter(QObject* watched, QEvent* event)
{
    // Children the parent gains after the layer would lie over it: the first resize comes once
    // the parent's layout has placed them.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vandrel
