/*
 * Paints a round button with an icon in its middle, on top of PressableButton. The circle's fill
 * is the background colour, shaded on hover and press. The icon takes about half the circle's
 * width, is turned by a stored angle and is tinted to contrast with the fill. CustomBackButton
 * reuses it as a transparent 44-pixel circle showing the forward arrow turned 180 degrees.
 */
#include "views/components/buttons/rounded_icon_button.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"
#include "views/components/buttons/pill_button.h"

#include <QPainter>

namespace vandrel {

RoundedIconButton::RoundedIconButton(const QString& icon, std::function<void()> onPressed, QColor background,
                                     int diameter, QWidget* parent)
    : PressableButton(std::move(onPressed), parent), icon_(icon), background_(background)
{
    setFixedSize(diameter, diameter);
}

void RoundedIconButton::setIcon(const QString& icon)
{
    icon_ = icon;
    update();
}

void RoundedIconButton::setIconRotation(qreal degrees)
{
    rotation_ = degrees;
    update();
}

void RoundedIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = background_;
    // A transparent background has nothing to darken or lighten, so hover and press wash it with
    // the text colour instead, at 8% and 16% alpha.
    if (fill.alpha() == 0 && (underMouse() || isDown()))
        fill = theme::withAlpha(kRiceTextColor, isDown() ? 0.16 : 0.08);
    else if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(110);
    p.setPen(showsFocusRing() ? QPen(theme::color(kSeafoamAccentColor), 2) : Qt::NoPen);
    p.setBrush(fill);
    // The one-pixel inset keeps the 2-pixel focus pen inside the widget, since a pen is centred on
    // the edge it strokes.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.drawEllipse(r);
    // The icon square is 52% of the circle. On the default 44 diameter the inset circle is 42
    // wide, so the icon is about 21.8 pixels a side.
    const qreal side = r.width() * 0.52;
    p.translate(r.center());
    p.rotate(rotation_);
    const QColor tint = background_.alpha() == 0 ? theme::color(kRiceTextColor) : contrastingTextColor(background_);
    paintAsset(p, QRectF(-side / 2, -side / 2, side, side), icon_, tint);
}

CustomBackButton::CustomBackButton(std::function<void()> onPressed, QWidget* parent)
    : RoundedIconButton(QStringLiteral("assets/icons/nextArrow.png"), std::move(onPressed), Qt::transparent, 44, parent)
{
    setIconRotation(180);
    setToolTip(QStringLiteral("Back"));
}

} // namespace vandrel
