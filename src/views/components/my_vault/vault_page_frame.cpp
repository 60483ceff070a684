/*
 * Builds a vault screen's frame on page. It returns the stacked body and its spinner and empty
 * pages, so the screen can later pick which one is shown, for example with
 * FileViewSwitcher::pageFor.
 */
#include "views/components/my_vault/vault_page_frame.h"

#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/my_vault/file_view_switcher.h"
#include "views/components/spinner.h"
#include "views/components/swipe_back.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vandrel {

VaultPageFrame layOutVaultPage(QWidget* page, Reader read, const QString& backKey, QWidget* title,
                               const QList<QWidget*>& buttons, FileViewSwitcher* views)
{
    auto* back = new CustomBackButton([page] { goBack(page); }, page);
    back->setObjectName(backKey);
    back->setToolTip(QStringLiteral("Back (Alt+Left)"));
    auto* header = new QHBoxLayout;
    header->addWidget(back);
    header->addSpacing(theme::kGapSmall);
    header->addWidget(title, 1);
    for (QWidget* button : buttons) header->addWidget(button);
    // The list/grid switch always comes last in the header, after the screen's own buttons.
    header->addWidget(views->switchButton());

    const VaultPageFrame frame{.body = new QStackedLayout, .spinner = centredSpinnerPage(), .nothing = new QWidget};
    // The pages are added as spinner, nothing, then the switcher. The spinner is the first widget
    // in the empty stack, so it is shown first. Pages a screen adds later come after these three.
    for (QWidget* shown : {frame.spinner, frame.nothing, static_cast<QWidget*>(views)}) frame.body->addWidget(shown);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGapLarge, 0);
    column->setSpacing(theme::kGap);
    column->addLayout(header);
    column->addLayout(frame.body, 1);
    SwipeBack::install(page, read);
    return frame;
}

} // namespace vandrel
