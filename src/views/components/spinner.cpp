#include "views/components/spinner.h"

#include "constants.h"
#include "platform/ui/theme.h"

#include <QPainter>

namespace vandrel {

Spinner::Spinner(int size, int cycleMs, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Spinner"));
    setFixedSize(size, size);
    turn_.setStartValue(0.0);
    turn_.setEndValue(360.0);
    turn_.setDuration(cycleMs);
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// Turning only while visible, so a hidden spinner costs nothing.
void Spinner::showEvent(QShowEvent*)
{
    turn_.start();
}

void Spinner::hideEvent(QHideEvent*)
{
    turn_.stop();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = qMax(3.0, width() / 12.0);
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    p.setPen(QPen(theme::withAlpha(kRiceTextColor, 0.12), stroke));
    p.drawEllipse(ring);
    QPen arc(theme::color(kSeafoamAccentColor), stroke);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    const qreal angle = turn_.currentValue().toReal();
    p.drawArc(ring, int(-angle * 16), 100 * 16);
}

} // namespace vandrel
