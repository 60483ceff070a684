/*
 * Paints the common dialog background: one RoundedPanel over the dialog's full rectangle.
 */
#include "views/components/modals/dialog_surface.h"

#include "platform/ui/theme.h"
#include "views/components/rounded_panel.h"

#include <QPainter>
#include <QWidget>

namespace vandrel {

void paintDialogSurface(QWidget* dialog, qreal radius)
{
    QPainter p(dialog);
    // The half-pixel inset keeps the 1 px edge inside the widget instead of being cut off at its
    // border.
    RoundedPanel{.fill = theme::color(kBlackberryBackgroundColor),
                 .radius = radius,
                 .edge = QPen(theme::withAlpha(kRiceTextColor, 0.08), 1)}
        .paint(p, QRectF(dialog->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace vandrel
