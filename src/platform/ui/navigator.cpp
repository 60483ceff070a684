/*
 * Finds the navigator attached directly to a widget's top-level window and forwards go and back to
 * it. A null widget, or a window without a navigator, does nothing.
 */
#include "platform/ui/navigator.h"

#include <QWidget>

namespace vandrel {

Navigator::Navigator(QWidget* window) : QObject(window) {}

Navigator* Navigator::of(const QWidget* context)
{
    if (!context) return nullptr;
    return context->window()->findChild<Navigator*>(QString(), Qt::FindDirectChildrenOnly);
}

void goTo(const QWidget* context, const QString& path)
{
    if (Navigator* navigator = Navigator::of(context)) navigator->go(path);
}

void goBack(const QWidget* context)
{
    if (Navigator* navigator = Navigator::of(context)) navigator->back();
}

} // namespace vandrel
