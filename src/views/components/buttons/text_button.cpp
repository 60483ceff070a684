/*
 * Paints a flat button that is only its label. A rounded wash in the label's colour deepens when
 * the button is pressed, an outline appears only for keyboard focus, and the text turns to the
 * hint colour when the button is disabled. Its width follows the label plus padding.
 */
#include "views/components/buttons/text_button.h"

#include "platform/ui/theme.h"

#include <QPainter>

namespace vandrel {

TextButton::TextButton(const QString& label, QColor color, std::function<void()> onPressed, QWidget* parent)
    : PressableButton(std::move(onPressed), parent), color_(color)
{
    setText(label);
    QFont f = theme::textFont(14, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    setFont(f);
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {qMax(minimumWidth_, fm.horizontalAdvance(text()) + 2 * padding_), 40};
}

void TextButton::setPadding(int horizontal)
{
    padding_ = horizontal;
    // Clearing the 64-pixel floor lets a small padding really shrink the button. For example,
    // padding 0 makes it exactly the width of its text.
    minimumWidth_ = 0;
    updateGeometry();
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal wash = isDown() ? 0.22 : underMouse() ? 0.12 : 0;
    p.setBrush(wash > 0 ? QBrush(theme::withAlpha(color_.rgba(), wash)) : Qt::NoBrush);
    p.setPen(showsFocusRing() ? QPen(theme::withAlpha(color_.rgba(), 0.8), 1.5) : Qt::NoPen);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    p.setPen(isEnabled() ? color_ : theme::hintColor());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace vandrel
