#include "views/components/my_vault/my_vault.h"

#include "constants.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "routes.h"

#include <QPainter>

namespace vandrel {

MyVault::MyVault(QWidget* parent)
    : PressableButton(
          [this] {
              if (Navigator* navigator = Navigator::of(this)) navigator->go(routes::myVaultFilesystem);
          },
          parent)
{
    setObjectName(kKey);
    setText(QStringLiteral("Private Vault"));
    setFont(theme::body().weighted(QFont::Medium).font());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(64);
}

void MyVault::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(showsFocusRing() ? QPen(theme::color(kSeafoamAccentColor), 1.5) : Qt::NoPen);
    p.setBrush(theme::color(kBlackberryBackgroundColor).lighter(underMouse() ? 115 : 100));
    p.drawRoundedRect(r, 14, 14);
    paintAsset(p, QRectF(theme::kGap, (height() - 26) / 2.0, 26, 26),
               QStringLiteral("assets/icons/folderInactiveIcon.png"), theme::color(kSeafoamAccentColor));
    const int left = theme::kGap + 26 + 14;
    p.setPen(theme::color(kRiceTextColor));
    p.setFont(font());
    p.drawText(QRect(left, 0, width() - left - theme::kGap, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, width() - left - theme::kGap));
}

} // namespace vandrel
