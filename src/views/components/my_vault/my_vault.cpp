/*
 * Draws the background that the vault overview's entries share, and the private vault's row. The
 * row is a pressable button that opens my vault's filesystem route and paints its label over that
 * background.
 */
#include "views/components/my_vault/my_vault.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "views/components/rounded_panel.h"

#include <QPainter>

namespace vandrel {

void paintVaultEntry(QPainter& p, const QRect& rect, bool hovered, bool focusRing)
{
    constexpr int kIcon = 26;
    RoundedPanel{.fill = theme::color(kBlackberryBackgroundColor).lighter(hovered ? 115 : 100),
                 .radius = 14,
                 .edge = focusRing ? QPen(theme::color(kSeafoamAccentColor), 1.5) : QPen(Qt::NoPen)}
        .paint(p, QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
    // The 26 px folder icon sits kGap from the left and is centred vertically. In a 64 px row its
    // top is 19 px down, from (64 − 26) / 2.
    paintAsset(p, QRectF(rect.left() + theme::kGap, rect.top() + (rect.height() - kIcon) / 2.0, kIcon, kIcon),
               QStringLiteral("assets/icons/folderInactiveIcon.png"), theme::color(kSeafoamAccentColor));
}

MyVault::MyVault(QWidget* parent) : PressableButton([this] { goTo(this, routes::myVaultFilesystem); }, parent)
{
    setObjectName(kKey);
    setText(QStringLiteral("Private Vault"));
    setFont(theme::body().weighted(QFont::Medium).font());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kVaultEntryHeight);
}

void MyVault::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintVaultEntry(p, rect(), underMouse(), showsFocusRing());
    const int left = kVaultEntryTextLeft;
    p.setPen(theme::color(kRiceTextColor));
    p.setFont(font());
    // The label starts at kVaultEntryTextLeft, to the right of the icon. It is elided to leave
    // kGap at the right edge, so a long name ends in an ellipsis.
    p.drawText(QRect(left, 0, width() - left - theme::kGap, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, width() - left - theme::kGap));
}

} // namespace vandrel
