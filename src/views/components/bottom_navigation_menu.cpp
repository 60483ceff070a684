/*
 * A floating bar of three animated tab buttons that tracks the window's navigator. Each
 * NavigationButton animates its icon between 24 and 30 when setActive flips it, and navigates when
 * tapped. On each show, follow finds the bar's window, navigator and shadow. refresh then marks a
 * tab active when isTabActive matches it to the navigator's location. locationChanged and window
 * resizes keep the active tab and the width current afterwards.
 */
#include "views/components/bottom_navigation_menu.h"

#include "platform/haptics.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/navigator.h"
#include "platform/ui/surface_effects.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "views/components/rounded_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace vandrel {

namespace {
constexpr qreal kActiveIcon = 30;
constexpr qreal kInactiveIcon = 24;
constexpr int kBarHeight = 64;
} // namespace

NavigationButton::NavigationButton(Reader read, const QString& routePath, const QString& iconPath, QWidget* parent)
    : PressableButton({}, parent), routePath_(routePath), iconPath_(iconPath)
{
    size_.setDuration(200);
    size_.setEasingCurve(QEasingCurve::OutCubic);
    // Start and end are both 24, so the icon holds the inactive size until setActive first
    // retargets the animation.
    size_.setStartValue(kInactiveIcon);
    size_.setEndValue(kInactiveIcon);
    connect(&size_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setOnPressed([this, read] {
        read(hapticsProvider).selectionClick();
        // Also when already on the tab: going there again is what a tap means.
        if (Navigator* navigator = Navigator::of(this))
            navigator->go(routePath_);
        else
            qWarning().noquote() << "No navigator on this window to go to" << routePath_;
    });
}

qreal NavigationButton::targetIconSize() const
{
    return active_ ? kActiveIcon : kInactiveIcon;
}

void NavigationButton::setActive(bool active)
{
    if (active == active_) return;
    // Read before active_ changes, so targetIconSize still gives the old state's size. A change
    // that reverses a running one starts from where the icon is (say 27 going back to 24) with no
    // jump.
    const qreal from = size_.state() == QAbstractAnimation::Running ? size_.currentValue().toReal() : targetIconSize();
    active_ = active;
    size_.stop();
    size_.setStartValue(from);
    size_.setEndValue(targetIconSize());
    size_.start();
    update();
}

void NavigationButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (underMouse() || showsFocusRing())
        RoundedPanel{.fill = theme::withAlpha(kRiceTextColor, 0.07),
                     .radius = 20,
                     .edge = showsFocusRing() ? QPen(theme::color(kSeafoamAccentColor), 1.5) : QPen(Qt::NoPen)}
            .paint(p, r.adjusted(6, 4, -6, -4));
    const qreal side = size_.state() == QAbstractAnimation::Running ? size_.currentValue().toReal() : targetIconSize();
    const QColor tint = active_ ? QColor(Qt::white) : theme::withAlpha(kRiceTextColor, 0.45);
    paintAsset(p, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), iconPath_, tint);
}

BottomNavigationMenu::BottomNavigationMenu(Reader read, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BottomNavigationMenu"));
    setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(0);
    const std::pair<QString, QString> entries[] = {
        {routes::home, QStringLiteral("assets/icons/home.png")},
        {routes::search, QStringLiteral("assets/icons/folderInactiveIcon.png")},
        {routes::settings, QStringLiteral("assets/icons/settings.png")}};
    for (const auto& [path, icon] : entries) {
        auto* tab = new NavigationButton(read, path, icon, this);
        // Named before append, so the tabs are NavigationButton0, 1 and 2 in bar order.
        tab->setObjectName(QStringLiteral("NavigationButton%1").arg(tabs_.size()));
        row->addWidget(tab, 1);
        tabs_.append(tab);
    }
    // Until the bar finds its window, it takes the width for a 450-wide window: 335.
    setFixedWidth(barWidthFor(450));
}

int BottomNavigationMenu::barWidthFor(int windowWidth)
{
    return windowWidth >= 450 ? 335 : windowWidth - 115;
}

bool BottomNavigationMenu::isTabActive(const QString& tabPath, const QString& currentPath,
                                       const QStringList& routeNames)
{
    if (currentPath == tabPath) return true;
    // routeNames.value(0) is an empty string when the list is empty, so an empty list can match
    // only by path.
    return tabPath == routes::search &&
           (routeNames.value(0) == routes::vaultFilesystemName || currentPath == routes::myVaultFilesystem);
}

void BottomNavigationMenu::showEvent(QShowEvent*)
{
    // Runs on every show, because the bar may have moved to another parent, window or navigator
    // since the last one.
    follow();
}

// The navigator and the window are found once the bar sits in its window.
void BottomNavigationMenu::follow()
{
    // The bar keeps its size, so its shadow lies beside it, on the widget it floats over.
    if (parentWidget() && (!shadow_ || shadow_->parentWidget() != parentWidget())) {
        // shadow_ is a QPointer, so it is null once its widget is gone, and deleting null does
        // nothing.
        delete shadow_;
        shadow_ = new ShadowUnder(this, BoxShadow{QColor(0, 0, 0, 110), QPointF(0, 6), 24});
    }
    if (window_ != window()) {
        // The old window's filter comes off first, so resizes of a window the bar has left no
        // longer set its width.
        if (window_) window_->removeEventFilter(this);
        window_ = window();
        window_->installEventFilter(this);
        setFixedWidth(barWidthFor(window_->width()));
    }
    if (Navigator* navigator = Navigator::of(this); navigator != navigator_) {
        // Drops every connection from the old navigator to this bar, so refresh is never driven by
        // a navigator the bar has left.
        if (navigator_) disconnect(navigator_, nullptr, this, nullptr);
        navigator_ = navigator;
        if (navigator_) connect(navigator_, &Navigator::locationChanged, this, &BottomNavigationMenu::refresh);
    }
    // Runs even when nothing changed, so each show brings the tabs into line with the current
    // location.
    refresh();
}

void BottomNavigationMenu::refresh()
{
    // Without a navigator, tabs are matched against an empty path and no route names.
    const QString path = navigator_ ? navigator_->currentPath() : QString();
    const QStringList names = navigator_ ? navigator_->currentRouteNames() : QStringList();
    for (NavigationButton* tab : tabs_) tab->setActive(isTabActive(tab->routePath(), path, names));
}

bool BottomNavigationMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize) setFixedWidth(barWidthFor(window_->width()));
    // The resize is only observed; passing the event on keeps the default handling.
    return QWidget::eventFilter(watched, event);
}

void BottomNavigationMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The half-pixel inset puts the 1-pixel edge on whole pixels. At the bar's height of 64 the
    // radius is 31.5, which gives round ends.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    RoundedPanel{.fill = theme::color(kBlackberryBackgroundColor),
                 .radius = r.height() / 2,
                 .edge = QPen(theme::withAlpha(kRiceTextColor, 0.08), 1)}
        .paint(p, r);
}

} // namespace vandrel
