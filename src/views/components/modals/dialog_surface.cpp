#include "views/components/modals/dialog_surface.h"

#include "platform/ui/theme.h"

#include <QPainter>
#include <QWidget>

namespace vandrel {

void paintDialogSurface(QWidget* dialog, qreal radius)
{
    QPainter p(dialog);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::withAlpha(kRiceTextColor, 0.08), 1));
    p.setBrush(theme::color(kBlackberryBackgroundColor));
    p.drawRoundedRect(QRectF(dialog->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace vandrel
