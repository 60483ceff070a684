/*
 * Paints the filled pill button over its own shadow and picks a label colour for the fill. The
 * options set the size, colours, shadow and label style. The shadow's margins make the widget
 * larger than the pill, so pillRect marks where the pill lies and hitButton keeps taps on it.
 */
#include "views/components/buttons/pill_button.h"

#include "platform/ui/theme.h"

#include <QLinearGradient>
#include <QPainter>

namespace vandrel {

QColor contrastingTextColor(const QColor& fill)
{
    // Weighted luminance: yellow (1, 1, 0) gives 0.886 and takes the dark text. Pure blue gives
    // 0.114 and takes white, as does any fill less than half opaque.
    const qreal luminance = 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF();
    return fill.alpha() < 128 || luminance < 0.55 ? QColor(Qt::white) : theme::color(kDarkBlackberryBackgroundColor);
}

PillButton::PillButton(PillButtonOptions options, QWidget* parent)
    : PressableButton(options.onTap, parent), options_(std::move(options))
{
    setText(options_.label);
    if (options_.color.alpha() != 0)
        shadow_ = options_.shadow.value_or(BoxShadow{QColor(0, 0, 0, 90), QPointF(0, 4), 18});
    // Comes after shadow_ is set, because sizeHint adds the shadow's margins.
    setFixedSize(sizeHint());
    setFont(theme::textFont(options_.labelStyle.pixelSize.value_or(15),
                            options_.labelStyle.weight.value_or(QFont::DemiBold)));
}

QSize PillButton::sizeHint() const
{
    return QRect(0, 0, options_.width, options_.height).marginsAdded(shadowMargins(shadow_)).size();
}

bool PillButton::hitButton(const QPoint& pos) const
{
    return pillRect().contains(pos);
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF r = QRectF(pillRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = options_.radius.value_or(r.height() / 2);
    // The shadow is painted first, so the pill covers it.
    paintShadow(p, r, radius, shadow_);
    auto shade = [this](QColor c) { return isDown() ? c.darker(112) : underMouse() ? c.lighter(108) : c; };
    QLinearGradient fill(r.topLeft(), r.topRight());
    fill.setColorAt(0, shade(options_.color));
    // Without a second colour both stops match and the pill is flat.
    fill.setColorAt(1, shade(options_.secondColor.value_or(options_.color)));
    p.setPen(showsFocusRing() ? QPen(Qt::white, 2) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(options_.labelStyle.color.value_or(contrastingTextColor(options_.color)));
    p.setFont(font());
    // The label is inset by half the radius on each side (11.75 for a 48-high pill, whose inset
    // rect is 47 high) to keep clear of the rounded ends.
    p.drawText(r.adjusted(radius / 2, 0, -radius / 2, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
}

} // namespace vandrel
