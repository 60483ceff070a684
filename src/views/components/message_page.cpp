#include "views/components/message_page.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

QLabel* layOutMessagePage(QWidget* page, const MessagePage& message, const QList<MessageLine>& lines)
{
    auto* content = new QWidget(page);
    content->setMaximumWidth(520);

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
        line.widget->setParent(content);
        if (line.spaceBefore > 0) column->addSpacing(line.spaceBefore);
        column->addWidget(line.widget, 0, line.centred ? Qt::AlignHCenter : Qt::Alignment());
    }

    auto* rows = new QVBoxLayout;
    rows->addStretch(1);
    rows->addWidget(content);
    rows->addStretch(1);
    auto* centred = new QHBoxLayout(page);
    centred->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, message.bottomMargin);
    centred->addStretch(1);
    centred->addLayout(rows, 4);
    centred->addStretch(1);
    return title;
}

} // namespace vandrel
