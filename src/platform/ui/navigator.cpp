#include "platform/ui/navigator.h"

#include <QWidget>

namespace vandrel {

Navigator::Navigator(QWidget* window) : QObject(window) {}

Navigator* Navigator::of(const QWidget* context)
{
    if (!context) return nullptr;
    return context->window()->findChild<Navigator*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace vandrel
