/*
 * Draws the asset named by image_, inset by 2 pixels, dimmed while pressed and ringed in white
 * when focused. setReady switches between the green and grey assets.
 */
#include "views/screens/authentication/next_image_button.h"

#include "platform/ui/icon_provider.h"

#include <QPainter>

namespace vandrel {

NextImageButton::NextImageButton(const QString& key, std::function<void()> onPressed, QWidget* parent)
    : PressableButton(std::move(onPressed), parent)
{
    setObjectName(key);
    setFixedSize(75, 75);
    setToolTip(QStringLiteral("Next"));
}

void NextImageButton::setReady(bool ready)
{
    const QString& image = ready ? kGreen : kGrey;
    // It repaints only when the asset changes, so calling it on every keystroke costs nothing.
    if (image_ == image) return;
    image_ = image;
    update();
}

void NextImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) p.setOpacity(0.85);
    paintAsset(p, QRectF(rect()).adjusted(2, 2, -2, -2), image_);
    if (showsFocusRing()) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

} // namespace vandrel
