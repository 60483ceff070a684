#include "views/components/buttons/pill_button.h"

#include "constants.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>

namespace vandrel {

QColor contrastingTextColor(const QColor& fill)
{
    const qreal luminance = 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF();
    return fill.alpha() < 128 || luminance < 0.55 ? QColor(Qt::white) : theme::color(kDarkBlackberryBackgroundColor);
}

PillButton::PillButton(PillButtonOptions options, QWidget* parent)
    : PressableButton(options.onTap, parent), options_(std::move(options))
{
    setText(options_.label);
    setFixedSize(options_.width, options_.height);
    setFont(theme::textFont(options_.labelStyle.pixelSize.value_or(15),
                            options_.labelStyle.weight.value_or(QFont::DemiBold)));
    if (options_.color.alpha() != 0) {
        const BoxShadow shadow = options_.shadow.value_or(BoxShadow{QColor(0, 0, 0, 90), QPointF(0, 4), 18});
        auto* effect = new QGraphicsDropShadowEffect(this);
        effect->setColor(shadow.color);
        effect->setOffset(shadow.offset);
        effect->setBlurRadius(shadow.blurRadius);
        setGraphicsEffect(effect);
    }
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = options_.radius.value_or(r.height() / 2);
    auto shade = [this](QColor c) { return isDown() ? c.darker(112) : underMouse() ? c.lighter(108) : c; };
    QLinearGradient fill(r.topLeft(), r.topRight());
    fill.setColorAt(0, shade(options_.color));
    fill.setColorAt(1, shade(options_.secondColor.value_or(options_.color)));
    p.setPen(showsFocusRing() ? QPen(Qt::white, 2) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(options_.labelStyle.color.value_or(contrastingTextColor(options_.color)));
    p.setFont(font());
    p.drawText(r.adjusted(radius / 2, 0, -radius / 2, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
}

} // namespace vandrel
