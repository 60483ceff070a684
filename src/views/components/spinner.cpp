#include "views/components/spinner.h"

#include "constants.h"
#include "platform/ui/theme.h"

#include <QPainter>

namespace vandrel {

Spinner::Spinner(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    turn_.setStartValue(0.0);
    turn_.setEndValue(360.0);
    turn_.setDuration(900);
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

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
    const qreal pen = qMax(2.0, diameter_ / 10.0);
    const QRectF r = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    p.setPen(QPen(theme::withAlpha(kRiceTextColor, 0.15), pen));
    p.drawEllipse(r);
    p.setPen(QPen(theme::color(kSeafoamAccentColor), pen, Qt::SolidLine, Qt::RoundCap));
    const int start = int(-turn_.currentValue().toReal() * 16);
    p.drawArc(r, start + 90 * 16, 100 * 16);
}

} // namespace vandrel
