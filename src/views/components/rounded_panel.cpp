/*
 * Draws an antialiased rounded rectangle with the edge pen and fill brush, and leaves those
 * settings on the painter.
 */
#include "views/components/rounded_panel.h"

#include <QPainter>

namespace vandrel {

void RoundedPanel::paint(QPainter& p, const QRectF& area) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(edge);
    p.setBrush(fill);
    p.drawRoundedRect(area, radius, radius);
}

} // namespace vandrel
