/*
 * Builds the register prompt and the function that opens it. The constructor stacks three parts: a
 * header with the title and close button, a scrollable block with the caller's body and the fixed
 * footer, and a row with LOGIN and REGISTER. LOGIN and REGISTER both go through closeAndGo, which
 * closes the overlay holding the prompt and then navigates. showModalAuthPrompt wraps the prompt
 * in a ModalContainer and pushes it onto the window's OverlayHost as a bottom sheet.
 */
#include "views/components/modals/modal_auth_prompt.h"

#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/buttons/text_button.h"
#include "views/components/fitting_scroll_area.h"
#include "views/components/modals/modal_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

const QString ModalAuthPrompt::title = QStringLiteral("Create a Free \nAccount");
const QString ModalAuthPrompt::footer = QStringLiteral("Up to 1GB of storage free");

ModalAuthPrompt::ModalAuthPrompt(const QString& body, QWidget* parent) : QWidget(parent)
{
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("RegisterModalTitle"));
    theme::applyText(heading, theme::title().sized(28));

    // Closing hands the prompt itself to OverlayRoute::closeHolding. closeAndGo makes the same
    // call before it navigates.
    auto* close = new RoundedIconButton(
        QStringLiteral("close"), [this] { OverlayRoute::closeHolding(this); }, Qt::transparent, 40, this);
    close->setObjectName(QStringLiteral("CloseModalKey"));
    close->setToolTip(QStringLiteral("Close"));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(heading, 1);
    top->addWidget(close, 0, Qt::AlignTop);

    // Body and footer get their own widget so the FittingScrollArea can scroll them while the
    // header and buttons stay in place.
    auto* text = new QWidget;
    auto* textColumn = new QVBoxLayout(text);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(theme::kGapSmall + 4);
    auto* bodyLabel = new QLabel(body, text);
    bodyLabel->setObjectName(QStringLiteral("RegisterModalBody"));
    bodyLabel->setWordWrap(true);
    theme::applyText(bodyLabel, theme::body());
    auto* footerLabel = new QLabel(footer, text);
    theme::applyText(footerLabel, theme::link());
    textColumn->addWidget(bodyLabel);
    textColumn->addWidget(footerLabel);

    auto* login = new TextButton(
        QStringLiteral("LOGIN"), theme::color(kSeafoamAccentColor), [this] { closeAndGo(routes::login); }, this);
    login->setObjectName(QStringLiteral("LoginKey"));
    auto* registerButton = new PillButton({.color = theme::color(kSeafoamAccentColor),
                                           .secondColor = theme::color(kMintAccentColor),
                                           .label = QStringLiteral("REGISTER"),
                                           .height = 50,
                                           .width = 180,
                                           .onTap = [this] { closeAndGo(routes::registerPage); }},
                                          this);
    registerButton->setObjectName(QStringLiteral("CreateAccountKey"));

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(login, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    bottom->addWidget(registerButton);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, theme::kGapSmall);
    column->setSpacing(0);
    column->addLayout(top);
    column->addSpacing(theme::kGap);
    // Stretch 1 gives the scrollable text all spare height, and the button row keeps its natural
    // height below it.
    column->addWidget(new FittingScrollArea(text, this), 1);
    column->addSpacing(theme::kGapLarge + 4);
    column->addLayout(bottom);
    // Focus that reaches the prompt, including focus forwarded by its ModalContainer, lands on
    // REGISTER.
    setFocusProxy(registerButton);
}

void ModalAuthPrompt::closeAndGo(const QString& path)
{
    // The navigator is looked up while the prompt is still in its window, before the overlay that
    // holds it is closed.
    Navigator* navigator = Navigator::of(this);
    OverlayRoute::closeHolding(this);
    // With no navigator the prompt still closes; only the navigation is skipped, and a warning is
    // logged.
    if (!navigator) {
        qWarning().noquote() << "No navigator on this window to go to" << path;
        return;
    }
    navigator->go(path);
}

OverlayRoute* showModalAuthPrompt(QWidget* context, const QString& body)
{
    // A null context has no window to find an OverlayHost on, so nothing is created and null is
    // returned.
    if (!context) {
        qWarning() << "The register prompt needs a window to show on";
        return nullptr;
    }
    // The prompt is created without a parent; the ModalContainer's layout reparents it into the
    // sheet.
    auto* sheet = new ModalContainer(new ModalAuthPrompt(body));
    sheet->setObjectName(QStringLiteral("RegisterModal"));
    return OverlayHost::of(context).push(sheet, OverlayRoute::Placement::bottom);
}

} // namespace vandrel
