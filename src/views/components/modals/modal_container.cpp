/*
 * Frames a bottom sheet. Its layout holds the child, leaving 28 px on top for the grab handle, and
 * forwards focus to it. paintEvent draws the panel and the handle.
 */
#include "views/components/modals/modal_container.h"

#include "platform/ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vandrel {

namespace {
constexpr int kRadius = 24;
}

ModalContainer::ModalContainer(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(theme::kGapLarge, 28, theme::kGapLarge, theme::kGapLarge);
    layout->addWidget(child_);
    setFocusProxy(child_);
}

void ModalContainer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath panel;
    // The path runs from the bottom-left up the side, rounds the top-left corner with a kRadius
    // quadratic curve, crosses the top, rounds the top-right corner and comes down. Only the top
    // corners are rounded.
    panel.moveTo(r.bottomLeft());
    panel.lineTo(r.left(), r.top() + kRadius);
    panel.quadTo(r.topLeft(), QPointF(r.left() + kRadius, r.top()));
    panel.lineTo(r.right() - kRadius, r.top());
    panel.quadTo(r.topRight(), QPointF(r.right(), r.top() + kRadius));
    panel.lineTo(r.bottomRight());
    panel.closeSubpath();
    p.fillPath(panel, theme::color(kBlackberryBackgroundColor));
    p.setPen(Qt::NoPen);
    p.setBrush(theme::withAlpha(kRiceTextColor, 0.25));
    // The grab handle is a 40 by 4 bar, 10 px from the top and centred across the width.
    p.drawRoundedRect(QRectF(r.center().x() - 20, 10, 40, 4), 2, 2);
}

} // namespace vandrel
