#include "views/screens/placeholder_page.h"

#include "constants.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

PlaceholderPage::PlaceholderPage(const QString& title, const QString& key, const QString& path, QWidget* parent)
    : QWidget(parent), path_(path)
{
    setObjectName(key);

    auto* icon = new AssetImage(QStringLiteral("construction"), QSize(40, 40), this);
    icon->setTint(theme::color(kSeafoamAccentColor));

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("PlaceholderTitle"));
    heading->setFont(theme::displayFont(30, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color: white;"));
    heading->setAlignment(Qt::AlignCenter);

    auto* where = new QLabel(path, this);
    where->setObjectName(QStringLiteral("PlaceholderPath"));
    QFont pathFont = theme::textFont(15, QFont::Medium);
    pathFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    where->setFont(pathFont);
    where->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 6px 14px;")
            .arg(theme::color(kMintAccentColor).name(), theme::withAlpha(kBlackberryBackgroundColor, 1.0).name()));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* note = new QLabel(QStringLiteral("This screen is on its way."), this);
    note->setFont(theme::textFont(15));
    note->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hintColor().name(QColor::HexArgb)));
    note->setAlignment(Qt::AlignCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, 96);
    column->setSpacing(theme::kGap);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(theme::kGapSmall);
    column->addWidget(heading);
    column->addWidget(where, 0, Qt::AlignHCenter);
    column->addWidget(note);
    column->addStretch(1);
}

} // namespace vandrel
