/*
 * Builds the frame of the tabbed screens. The given screen, wrapped in CustomUpgrader, fills the
 * whole widget, and the navigation menu and create button are raised above it and pinned near the
 * bottom-right corner. placeOverlays recomputes every position both when the scaffold resizes and
 * when the menu resizes on its own. bottomOffset_ is read once, from the system inset provider,
 * when the scaffold is built.
 */
#include "views/components/screen_scaffold.h"

#include "platform/ui/theme.h"
#include "views/components/bottom_navigation_menu.h"
#include "views/components/speed_dial_create_button.h"
#include "views/screens/custom_upgrader.h"

#include <QPainter>
#include <QResizeEvent>

namespace vandrel {

// The bottom offset is fixed here: an inset of 0 gives 15, any other inset gives 35. A later
// change of the inset is not picked up.
ScreenScaffold::ScreenScaffold(Reader read, QWidget* child, QWidget* parent)
    : QWidget(parent), child_(new CustomUpgrader(read, child, this)), menu_(new BottomNavigationMenu(read, this)),
      createButton_(new SpeedDialCreateButton(read, this)), bottomOffset_(bottomOffset(read(bottomSystemInsetProvider)))
{
    setObjectName(QStringLiteral("ScreenScaffold"));
    child_->show();
    // Both overlays are raised so they stay above the screen, which covers the same area.
    menu_->raise();
    createButton_->setFixedSize(kCreateButtonSize, kCreateButtonSize);
    createButton_->raise();
    // Lets the scaffold see the menu's own resizes, which placeOverlays must follow as well.
    menu_->installEventFilter(this);
}

bool ScreenScaffold::eventFilter(QObject* watched, QEvent* event)
{
    // The bar changes its width with the window's.
    if (watched == menu_ && event->type() == QEvent::Resize) placeOverlays();
    return QWidget::eventFilter(watched, event);
}

void ScreenScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void ScreenScaffold::placeOverlays()
{
    child_->setGeometry(rect());
    // The bar keeps its own width (it follows the window's); it sits left of the create button.
    menu_->move(width() - kMenuRight - menu_->width(), height() - bottomOffset_ - menu_->height());
    // For example, in a 400 × 800 scaffold with a 200 × 60 menu and an offset of 15, the menu goes
    // to (105, 725) and the button to (318, 718).
    createButton_->move(width() - kCreateButtonRight - kCreateButtonSize, height() - bottomOffset_ - kCreateButtonSize);
}

void ScreenScaffold::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Fills the background with the dark colour at 80% opacity.
    p.fillRect(rect(), theme::withAlpha(kDarkBlackberryBackgroundColor, 0.8));
}

} // namespace vandrel
