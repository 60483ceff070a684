/*
 * Shows the home page for a vault with no files: a spotlight image, a curved arrow and a dark
 * welcome panel with a title, the welcome text, a LOGIN link and a STORE FILES button. The
 * constructor builds these widgets. The spotlight, the arrow and the panel are direct children
 * that no layout manages, so resizeEvent places them by hand each time the size changes.
 * setUnlocked only hides or shows the LOGIN link.
 */
#include "views/screens/home/empty_home.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/text_button.h"
#include "views/components/rounded_panel.h"
#include "views/components/upload_action.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace vandrel {

namespace {

// The dark panel across the lower part of the window.
class WelcomePanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Rounded at the top only: the lower corners lie below the widget, out of sight.
        RoundedPanel{.fill = theme::color(kBlackberryBackgroundColor), .radius = 32}.paint(
            p, QRectF(rect()).adjusted(0, 0, 0, 40));
    }
};

// Caps the width of the panel's text-and-buttons column so that it stops widening on wide windows.
constexpr int kPanelWidth = 640;

} // namespace

// welcome_ is created without a parent and is adopted when the column layout takes it; login_
// starts null and is set once the link exists.
EmptyHome::EmptyHome(Reader read, QWidget* parent)
    : QWidget(parent), read_(read),
      spotlight_(new AssetImage(QStringLiteral("assets/images/spotlight.png"), QSize(240, 240), this)),
      arrow_(new AssetImage(QStringLiteral("assets/images/curvedArrow.png"), QSize(90, 105), this)),
      panel_(new WelcomePanel(this)), welcome_(new QLabel), login_(nullptr)
{
    setObjectName(QStringLiteral("EmptyHomeKey"));
    spotlight_->setObjectName(QStringLiteral("EmptyHomeSpotlight"));

    auto* title = new QLabel(QStringLiteral("Secure File Storage"));
    theme::applyText(title, theme::title().sized(28));
    welcome_->setText(
        QStringLiteral("Store your files securely on IPFS with end to end encryption. Your Private Key, Your Files."));
    welcome_->setObjectName(QStringLiteral("EmptyHomeWelcomeText"));
    welcome_->setWordWrap(true);

    auto* loginLink = new TextButton(QStringLiteral("LOGIN"), theme::color(kSeafoamAccentColor),
                                     [this] { goTo(this, routes::login); });
    loginLink->setObjectName(QStringLiteral("EmptyHomeLoginKey"));
    loginLink->setPadding(0);
    // Kept so setUnlocked can toggle it later; STORE FILES is never hidden.
    login_ = loginLink;
    // The tap hands the task from decidePressAction to fireAndForget, labelled "Storing files", so
    // the button never waits for the upload flow.
    auto* store = new PillButton({.color = theme::color(kSeafoamAccentColor),
                                  .label = QStringLiteral("STORE FILES"),
                                  .width = 180,
                                  .onTap = [this] { fireAndForget(decidePressAction(read_, this), "Storing files"); }});
    store->setObjectName(QStringLiteral("StoreFilesButtonKey"));

    auto* actions = new QHBoxLayout;
    actions->addWidget(login_);
    actions->addStretch();
    actions->addWidget(store);

    // The panel's size hint and heightForWidth come from this layout, its margins and the wrapped
    // text, and resizeEvent relies on them.
    auto* centred = new QHBoxLayout(panel_);
    centred->setContentsMargins(32, 36, 32, 40);
    auto* content = new QWidget;
    content->setMaximumWidth(kPanelWidth);
    centred->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    column->addWidget(title);
    column->addWidget(welcome_);
    column->addSpacing(theme::kGapSmall);
    column->addLayout(actions);
    // Room for the navigation bar and the create button below the panel's content.
    column->addSpacing(72);
}

void EmptyHome::setUnlocked(bool unlocked)
{
    login_->setVisible(!unlocked);
}

// For example, at a width of 400 the spotlight shows at x = 400 - 240 = 160 and the text is 15. At
// 520 the spotlight is hidden and the text is still 15. At 600 the text is 20.
void EmptyHome::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    spotlight_->setVisible(w <= kSpotlightMaxWidth);
    spotlight_->move(w - spotlight_->width(), 0);
    // The font is set before the panel's height is read, so the height already accounts for the
    // new text size.
    theme::applyText(welcome_, w >= kLargeTextWidth ? theme::body().sized(20) : theme::body().sized(15));
    // heightForWidth is non-positive when the layout has no width-dependent height, so sizeHint is
    // used then.
    const int panelHeight = panel_->heightForWidth(w) > 0 ? panel_->heightForWidth(w) : panel_->sizeHint().height();
    panel_->setGeometry(0, height() - panelHeight, w, panelHeight);
    // Towards the create button, which floats in the bottom right corner.
    arrow_->move(w - arrow_->width() - 40, height() - arrow_->height() - 90);
    // The panel was created after the arrow and would otherwise be drawn over it.
    arrow_->raise();
}

} // namespace vandrel
