/*
 * SubpageHeader is a row with a round back button and the page title. layOutSubpage turns a page
 * into a scroll area that fills it. Inside, content inset by kGapLarge holds a 640 px centred
 * column headed by SubpageHeader, and SwipeBack is installed on the page. The caller adds its rows
 * to the layout this returns.
 */
#include "views/components/settings/subpage_header.h"

#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "views/components/buttons/image_button.h"
#include "views/components/centred_column.h"
#include "views/components/swipe_back.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vandrel {

SubpageHeader::SubpageHeader(const QString& title, const QString& backKey, QWidget* parent) : QWidget(parent)
{
    // The back button navigates from the header's own place in the widget tree.
    auto* back = new ImageButton(
        QStringLiteral("assets/icons/backButtonRound.png"), 44, [this] { goBack(this); }, this);
    back->setObjectName(backKey);
    back->setToolTip(QStringLiteral("Back"));
    auto* heading = new QLabel(title, this);
    theme::applyText(heading, theme::title().sized(26));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::kGap);
    row->addWidget(back, 0, Qt::AlignVCenter);
    row->addWidget(heading, 1, Qt::AlignVCenter);
}

QVBoxLayout* layOutSubpage(QWidget* page, Reader read, const QString& title, const QString& backKey)
{
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(theme::kGapSmall);
    rows->addWidget(new SubpageHeader(title, backKey));
    // A kGap space separates the header from the caller's rows.
    rows->addSpacing(theme::kGap);

    auto* content = new QWidget;
    auto* centred = new QVBoxLayout(content);
    centred->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapLarge);
    centred->addLayout(centredColumn(column, 640));
    auto* scroll = new QScrollArea(page);
    scroll->setWidget(content);
    // Resizable, so the content follows the viewport's width and the column can centre itself.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    SwipeBack::install(page, read);
    // The rows layout belongs to the column, so widgets added to it appear below the header.
    return rows;
}

} // namespace vandrel
