/*
 * A pressable button that draws an icon centred above a one-line label. A rounded backing appears
 * under the pointer, while pressed, or with the keyboard focus ring.
 */
#include "views/components/buttons/detail_action_button.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"
#include "views/components/rounded_panel.h"

#include <QPainter>

namespace vandrel {

namespace {
constexpr int kIcon = 30;
}

DetailActionButton::DetailActionButton(const QString& label, const QString& iconPath, std::function<void()> onTap,
                                       QWidget* parent)
    : PressableButton(std::move(onTap), parent), iconPath_(iconPath)
{
    setText(label);
    QFont f = theme::textFont(12, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    setFont(f);
}

void DetailActionButton::setIconPath(const QString& iconPath)
{
    iconPath_ = iconPath;
    update();
}

QSize DetailActionButton::sizeHint() const
{
    // The label's width plus 24, never below 84, so a 100-wide label gives 124. The height is the
    // 30-pixel icon, one text line and 30 more.
    return {qMax(84, fontMetrics().horizontalAdvance(text()) + 24), kIcon + fontMetrics().height() + 30};
}

void DetailActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (underMouse() || isDown() || showsFocusRing())
        RoundedPanel{.fill = theme::withAlpha(kRiceTextColor, isDown() ? 0.14 : 0.07),
                     .radius = 14,
                     .edge = showsFocusRing() ? QPen(theme::color(kSeafoamAccentColor), 1.5) : QPen(Qt::NoPen)}
            .paint(p, r);
    // The icon, an 8-pixel gap and one text line are centred as one block in the inset rectangle.
    // The label is then drawn below the icon from this top.
    const qreal top = (r.height() - kIcon - 8 - fontMetrics().height()) / 2 + r.top();
    paintAsset(p, QRectF(r.center().x() - kIcon / 2.0, top, kIcon, kIcon), iconPath_);
    p.setPen(theme::color(kRiceTextColor));
    p.setFont(font());
    p.drawText(QRectF(r.left(), top + kIcon + 8, r.width(), fontMetrics().height()), Qt::AlignHCenter | Qt::AlignTop,
               text());
}

} // namespace vandrel
