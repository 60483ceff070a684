#pragma once

#include <QColor>
#include <QPen>

class QPainter;
class QRectF;

namespace vandrel {

// The rounded panel the client draws its sections, dialogs, cards, rows and menu on: a fill
// and, when given, an edge, antialiased. The caller gives the area the outline runs along (half
// a 1 px edge inside a widget's rect, so that the edge stays sharp).
struct RoundedPanel {
    QColor fill;
    qreal radius = 0;
    QPen edge = QPen(Qt::NoPen);

    // The painter keeps the panel's pen and brush afterwards.
    void paint(QPainter& p, const QRectF& area) const;
};

} // namespace vandrel
