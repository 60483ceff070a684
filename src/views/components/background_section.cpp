/*
 * A fixed-height widget that paints one rounded panel inset by a side margin, and lays its child
 * over that panel with the same margins.
 */
#include "views/components/background_section.h"

#include "views/components/rounded_panel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vandrel {

BackgroundSection::BackgroundSection(BackgroundSectionOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), margin_(options_.horizontalMargin.value_or(15))
{
    setFixedHeight(options_.height);
    // The width given is the panel's, and both margins are added: 300 with the default margin
    // makes the widget 330 wide.
    if (options_.width) setFixedWidth(*options_.width + 2 * margin_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin_, 0, margin_, 0);
    if (options_.child) layout->addWidget(options_.child);
}

QRect BackgroundSection::panelRect() const
{
    return rect().adjusted(margin_, 0, -margin_, 0);
}

void BackgroundSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    RoundedPanel{.fill = options_.color, .radius = options_.radius}.paint(p, QRectF(panelRect()));
}

} // namespace vandrel
