/*
 * Builds a tappable settings row from IconRowOptions. It lays out an icon, a title, an optional
 * subtitle under the title and an optional trailing icon, and PressableButton turns the whole row
 * into one target that runs onTap. paintEvent draws the background through RoundedPanel. The fill
 * changes with hover and press, and a focus edge is added when the row has focus. HorizontalTile,
 * SettingsRowItem and Links only fix the options they pass.
 */
#include "views/components/settings/icon_row.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"
#include "views/components/rounded_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vandrel {

namespace {
constexpr int kPanelRadius = 20;
constexpr int kIconSize = 28;
} // namespace

IconRow::IconRow(IconRowOptions options, std::function<void()> onTap, QWidget* parent)
    : PressableButton(std::move(onTap), parent), panel_(options.panel), title_(new QLabel(options.title, this))
{
    // An empty key leaves the object name unchanged.
    if (!options.key.isEmpty()) setObjectName(options.key);
    // Panel rows are taller: at least 84 px, against 56 px for plain rows.
    setMinimumHeight(options.panel ? 84 : 56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* icon = new AssetImage(options.icon, QSize(kIconSize, kIconSize), this);
    icon->setTint(theme::color(kRiceTextColor));
    // With a subtitle, the title becomes a 17 px heading. Without one, it is medium-weight body
    // text.
    theme::applyText(title_, options.subtitle ? theme::heading().sized(17) : theme::body().weighted(QFont::Medium));
    title_->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    // The stretches above and below the texts centre them vertically in the row.
    texts->addStretch(1);
    texts->addWidget(title_);
    if (options.subtitle) {
        auto* subtitle = new QLabel(*options.subtitle, this);
        theme::applyText(subtitle, theme::hint().sized(14));
        subtitle->setWordWrap(true);
        texts->addWidget(subtitle);
    }
    texts->addStretch(1);

    auto* row = new QHBoxLayout(this);
    // Panel rows get 20 px side margins, plain rows 12 px.
    row->setContentsMargins(options.panel ? 20 : 12, 12, options.panel ? 20 : 12, 12);
    row->setSpacing(theme::kGap);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    if (!options.trailingIcon.isEmpty()) {
        auto* trailing = new AssetImage(options.trailingIcon, QSize(20, 20), this);
        trailing->setTint(theme::hintColor());
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    // The whole row is the button: its parts take no clicks of their own.
    for (QWidget* part : findChildren<QWidget*>()) part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString IconRow::title() const
{
    return title_->text();
}

void IconRow::setTitle(const QString& title)
{
    title_->setText(title);
}

void IconRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A plain row is transparent at rest and gets a 6% wash of the text colour on hover or press.
    // A panel row lightens by 15% on hover and by 5% while pressed.
    QColor fill = panel_ ? theme::color(kBlackberryBackgroundColor) : QColor(Qt::transparent);
    if (underMouse() || isDown())
        fill = panel_ ? fill.lighter(isDown() ? 105 : 115) : theme::withAlpha(kRiceTextColor, 0.06);
    // The rect is inset by 1 px on each side, so the 2 px focus pen, which is centred on the
    // outline, ends exactly at the widget's edge.
    RoundedPanel{.fill = fill,
                 .radius = qreal(panel_ ? kPanelRadius : 12),
                 .edge = showsFocusRing() ? QPen(theme::color(kSeafoamAccentColor), 2) : QPen(Qt::NoPen)}
        .paint(p, QRectF(rect()).adjusted(1, 1, -1, -1));
}

// A panel row with a subtitle and no trailing icon.
HorizontalTile::HorizontalTile(const QString& title, const QString& subtitle, const QString& icon,
                               std::function<void()> onTap, const QString& key, QWidget* parent)
    : IconRow({.icon = icon, .title = title, .subtitle = subtitle, .panel = true, .key = key}, std::move(onTap), parent)
{}

// A plain row showing the value, with the edit icon at its right end.
SettingsRowItem::SettingsRowItem(const QString& icon, const QString& value, std::function<void()> onTap,
                                 const QString& key, QWidget* parent)
    : IconRow({.icon = icon, .title = value, .trailingIcon = QStringLiteral("edit"), .key = key}, std::move(onTap),
              parent)
{}

// A plain row with the open_in_new icon; it is given no key, so its object name is left as it is.
Links::Links(const QString& title, const QString& icon, std::function<void()> onTap, QWidget* parent)
    : IconRow({.icon = icon, .title = title, .trailingIcon = QStringLiteral("open_in_new")}, std::move(onTap), parent)
{}

} // namespace vandrel
