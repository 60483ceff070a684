#include "views/components/buttons/text_button.h"

#include "constants.h"
#include "platform/ui/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace vandrel {

TextButton::TextButton(const QString& label, QColor color, QWidget* parent) : QPushButton(label, parent), color_(color)
{
    setAutoDefault(false);
    setDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = theme::textFont(14, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    setFont(f);
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {qMax(64, fm.horizontalAdvance(text()) + 32), 40};
}

void TextButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void TextButton::focusInEvent(QFocusEvent* e)
{
    focusRing_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QPushButton::focusInEvent(e);
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isDown()) p.setBrush(theme::withAlpha(color_.rgba(), 0.22));
    else if (underMouse()) p.setBrush(theme::withAlpha(color_.rgba(), 0.12));
    else p.setBrush(Qt::NoBrush);
    p.setPen(hasFocus() && focusRing_ ? QPen(theme::withAlpha(color_.rgba(), 0.8), 1.5) : Qt::NoPen);
    p.drawRoundedRect(r, 8, 8);
    p.setPen(isEnabled() ? color_ : theme::hintColor());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace vandrel
