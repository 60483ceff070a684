#include "views/components/buttons/image_button.h"

#include "constants.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"

#include <QPainter>

namespace vandrel {

ImageButton::ImageButton(const QString& asset, int size, std::function<void()> onPressed, QWidget* parent)
    : PressableButton(std::move(onPressed), parent), asset_(asset)
{
    setFixedSize(size, size);
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
    if (!isEnabled())
        p.setOpacity(0.35);
    else if (isDown())
        p.setOpacity(0.8);
    paintAsset(p, area, asset_);
    if (underMouse() && isEnabled() && !isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme::withAlpha(kRiceTextColor, 0.08));
        p.drawEllipse(area);
    }
    if (showsFocusRing()) {
        p.setOpacity(1);
        p.setPen(QPen(theme::color(kSeafoamAccentColor), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

} // namespace vandrel
