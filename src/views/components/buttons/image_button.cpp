/*
 * A pressable button drawn from one asset, in a round or a card shape. paintEvent fades the image
 * when disabled or pressed and draws the cached pixmap. It then adds the hover and focus marks of
 * the shape.
 */
#include "views/components/buttons/image_button.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"

#include <QPainter>

namespace vandrel {

ImageButton::ImageButton(const QString& asset, QSize size, Shape shape, std::function<void()> onPressed,
                         QWidget* parent)
    : PressableButton(std::move(onPressed), parent), asset_(asset), shape_(shape)
{
    setFixedSize(size);
}

ImageButton::ImageButton(const QString& asset, int size, std::function<void()> onPressed, QWidget* parent)
    : ImageButton(asset, QSize(size, size), Shape::round, std::move(onPressed), parent)
{}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool round = shape_ == Shape::round;
    // A round image is inset 3 pixels, which leaves room for the focus ring drawn 1 pixel in from
    // the edge.
    const QRectF area = round ? QRectF(rect()).adjusted(3, 3, -3, -3) : QRectF(rect());
    // The opacity set here also fades the hover disc drawn later.
    if (!isEnabled())
        p.setOpacity(0.35);
    else if (isDown())
        p.setOpacity(round ? 0.8 : 0.85);
    const qreal scale = devicePixelRatioF();
    // Redrawn only when there is no pixmap yet, the area's size changed, or the device pixel ratio
    // changed, as when the window moves to a screen of another scale.
    if (drawn_.isNull() || drawn_.deviceIndependentSize() != area.size() || drawn_.devicePixelRatio() != scale)
        drawn_ = assetPixmap(asset_, area.size().toSize(), scale);
    p.drawPixmap(area.topLeft(), drawn_);
    if (!round) {
        if (underMouse() || showsFocusRing()) {
            p.setPen(QPen(theme::withAlpha(kSeafoamAccentColor, showsFocusRing() ? 0.9 : 0.5), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(area.adjusted(1, 1, -1, -1), 18, 18);
        }
        return;
    }
    // No hover disc while pressed or disabled.
    if (underMouse() && isEnabled() && !isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme::withAlpha(kRiceTextColor, 0.08));
        p.drawEllipse(area);
    }
    if (showsFocusRing()) {
        // Back to full opacity, so the focus ring is not faded along with a pressed or disabled
        // image.
        p.setOpacity(1);
        p.setPen(QPen(theme::color(kSeafoamAccentColor), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

} // namespace vandrel
