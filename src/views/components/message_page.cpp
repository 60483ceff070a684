/*
 * Lays out a message page. An inner content widget stacks the icon, the title and each MessageLine
 * widget. That column is placed through centredColumn with a width of 520, between two equal
 * stretches, so it sits in the vertical middle of the page.
 */
#include "views/components/message_page.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"
#include "views/components/centred_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

QLabel* layOutMessagePage(QWidget* page, const MessagePage& message, const QList<MessageLine>& lines)
{
    auto* content = new QWidget(page);

    auto* icon = new AssetImage(message.icon, QSize(message.iconSize, message.iconSize), content);
    icon->setTint(message.tint);
    auto* title = new QLabel(message.title, content);
    title->setObjectName(message.titleKey);
    theme::applyText(title, theme::title());
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(theme::kGapSmall);
    column->addWidget(title);
    for (const MessageLine& line : lines) {
        // Each line's widget is reparented to content, so it is deleted along with the page.
        line.widget->setParent(content);
        if (line.spaceBefore > 0) column->addSpacing(line.spaceBefore);
        column->addWidget(line.widget, 0, line.centred ? Qt::AlignHCenter : Qt::Alignment());
    }

    auto* rows = new QVBoxLayout(page);
    // Only the bottom margin comes from the message; the other three sides use kGapLarge.
    rows->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, message.bottomMargin);
    rows->addStretch(1);
    rows->addLayout(centredColumn(content, 520));
    rows->addStretch(1);
    // The title label is returned so the caller can reach it after layout.
    return title;
}

} // namespace vandrel
