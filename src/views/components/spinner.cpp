/*
 * Paints the two waiting indicators, a turning arc and three bouncing dots, into any rectangle for
 * a phase from 0 to 1. Spinner drives that phase with a looping animation from 0 to 1 that
 * repaints on each step. The animation runs only while the widget is shown.
 */
#include "views/components/spinner.h"

#include "platform/ui/theme.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

namespace vandrel {

void paintSpinner(QPainter& painter, const QRectF& rect, qreal phase, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(rect.width(), rect.height());
    // The stroke is a tenth of the side but at least 2. The box is inset by half a stroke, so the
    // pen stays inside: a side of 36 gives a 3.6 stroke and a 32.4 box.
    const qreal stroke = std::max(2.0, side / 10);
    const QRectF box(rect.center().x() - side / 2 + stroke / 2, rect.center().y() - side / 2 + stroke / 2,
                     side - stroke, side - stroke);
    QColor track = color;
    track.setAlphaF(0.2);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(box);
    // The head starts at twelve o'clock and moves clockwise as the phase grows. Phase 0.25 starts
    // the arc at three o'clock, and it spans 100° clockwise from there.
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(box, int(-phase * 360 * 16) + 90 * 16, -100 * 16);
    painter.restore();
}

void paintBouncingDots(QPainter& painter, const QRectF& rect, qreal phase, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Each dot gets a third of the width. The 0.32 radius leaves a gap between neighbouring dots.
    const qreal side = std::min(rect.width() / 3, rect.height());
    const qreal radius = side * 0.32;
    for (int dot = 0; dot < 3; ++dot) {
        // Each dot grows and shrinks in turn, a third of a cycle after the one before it.
        const qreal local = phase - dot * 0.16;
        // The sine's negative half is clamped to 0, so each dot rests at 0.35 of its radius for
        // half a cycle. It peaks at local 0.25, which for dot 1 means phase 0.41.
        const qreal scale = 0.35 + 0.65 * std::max(0.0, qSin(local * 2 * M_PI));
        const QPointF centre(rect.center().x() + (dot - 1) * side, rect.center().y());
        painter.drawEllipse(centre, radius * scale, radius * scale);
    }
    painter.restore();
}

Spinner::Spinner(int size, QColor color, Kind kind, QWidget* parent)
    : QWidget(parent), size_(size), color_(color), kind_(kind)
{
    setFixedSize(sizeHint());
    turn_.setStartValue(0.0);
    turn_.setEndValue(1.0);
    turn_.setDuration(kind == Kind::arc ? kSpinnerTurnMs : kBouncingDotsCycleMs);
    // A loop count of −1 repeats the turn for as long as the animation runs.
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize Spinner::sizeHint() const
{
    return kind_ == Kind::arc ? QSize(size_, size_) : QSize(size_ * 3, size_);
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qreal phase = turn_.currentValue().toReal();
    if (kind_ == Kind::arc)
        paintSpinner(p, rect(), phase, color_);
    else
        paintBouncingDots(p, rect(), phase, color_);
}

void Spinner::showEvent(QShowEvent*)
{
    // Each show starts the turn from phase 0; a hidden spinner stops animating and repainting.
    turn_.start();
}

void Spinner::hideEvent(QHideEvent*)
{
    turn_.stop();
}

QWidget* centredSpinnerPage(int size, int cycleMs)
{
    // The page has no parent, so it belongs to whoever puts it in a layout. cycleMs overrides the
    // duration chosen by kind.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* spinner = new Spinner(size, theme::color(kSeafoamAccentColor));
    spinner->setCycleMs(cycleMs);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

} // namespace vandrel
