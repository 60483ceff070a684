/*
 * Shows dialogs and bottom sheets over a window's page. Each one is an OverlayRoute: a full-window
 * barrier widget that holds the content. OverlayHost keeps the routes stacked in push order,
 * watches the window's resizes, and lays out every route and its single snack bar again. A route
 * closes once: it hands focus back, emits closed so the host forgets it, then deletes itself.
 * untilClosed lets a coroutine wait for that.
 */
#include "platform/ui/overlay_host.h"

#include "platform/change_notifier.h"
#include "platform/ui/theme.h"

#include <QCoroSignal>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vandrel {

namespace {
constexpr int kDialogMargin = 24;
constexpr int kSheetMaxWidth = 640;
constexpr int kSnackMargin = 24;
// Snack bars float above the navigation bar and the create button of the tabbed screens.
constexpr int kSnackBottom = 104;

int preferredHeight(QWidget* w, int width)
{
    const int wanted = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    // The content's minimum height wins over its size hint or height-for-width.
    return qMax(wanted, w->minimumHeight());
}

QList<QWidget*> focusableIn(QWidget* root)
{
    QList<QWidget*> out;
    // Goes once round the focus chain from root. It keeps descendants that are visible, enabled
    // and reachable by Tab and that do not pass focus on to a proxy.
    for (QWidget* w = root->nextInFocusChain(); w != root; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && w->isVisibleTo(root) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy())
            out.append(w);
    }
    return out;
}
} // namespace

// ----- route ------------------------------------------------------------------------------

OverlayRoute::OverlayRoute(QWidget* window, QWidget* content, Placement placement)
    : QWidget(window), content_(content), placement_(placement), focusBefore_(window->focusWidget())
{
    setObjectName(QStringLiteral("ModalBarrier"));
    // Click focus lets the barrier itself hold focus, so Escape reaches keyPressEvent even when
    // the content has nothing focusable.
    setFocusPolicy(Qt::ClickFocus);
    content_->setParent(this);
    content_->show();
}

OverlayRoute* OverlayRoute::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* route = qobject_cast<OverlayRoute*>(w)) return route;
    return nullptr;
}

void OverlayRoute::closeHolding(const QWidget* widget)
{
    if (OverlayRoute* route = of(widget)) route->close();
}

void OverlayRoute::close()
{
    // A second close does nothing, so closed is emitted, and deletion queued, only once.
    if (!open_) return;
    open_ = false;
    hide();
    if (focusBefore_) focusBefore_->setFocus(Qt::OtherFocusReason);
    emit closed();
    deleteLater();
}

void OverlayRoute::closeWith(QObject* owner)
{
    connect(owner, &QObject::destroyed, this, [this, owner] {
        // The route's signals to owner are cut before closing, so closed is not delivered to an
        // object that is being destroyed.
        disconnect(this, nullptr, owner, nullptr);
        close();
    });
}

void OverlayRoute::layoutContent(bool animate)
{
    const QSize area = parentWidget()->size();
    setGeometry(QRect(QPoint(), area));
    if (placement_ == Placement::centre) {
        // The content gets its hinted width, at most the window less 24 on each side, and a height
        // that follows from that width. For example, a 500-wide hint in a 400-wide window gets
        // 352.
        const int w = qMin(content_->sizeHint().width(), area.width() - 2 * kDialogMargin);
        const int h = qMin(preferredHeight(content_, w), area.height() - 2 * kDialogMargin);
        content_->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);
        return;
    }
    // A sheet is at most 640 wide, centred at the bottom, and at most nine tenths of the window's
    // height.
    const int w = qMin(kSheetMaxWidth, area.width());
    const int h = qMin(preferredHeight(content_, w), area.height() * 9 / 10);
    const QRect target((area.width() - w) / 2, area.height() - h, w, h);
    if (!animate) {
        content_->setGeometry(target);
        return;
    }
    // The sheet starts just below the window's bottom edge and slides up over 200 ms. Only its y
    // changes.
    content_->setGeometry(target.translated(0, h));
    auto* slide = new QVariantAnimation(this);
    slide->setDuration(200);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(area.height());
    slide->setEndValue(target.y());
    connect(slide, &QVariantAnimation::valueChanged, content_,
            [c = content_](const QVariant& y) { c->move(c->x(), y.toInt()); });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void OverlayRoute::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), barrier_);
}

void OverlayRoute::setBarrierColor(const QColor& color)
{
    barrier_ = color;
    update();
}

void OverlayRoute::mousePressEvent(QMouseEvent* e)
{
    // Closing on a tap outside needs both the press and the release outside the content, so a drag
    // that starts inside the content does not close it.
    pressedOutside_ = !content_->geometry().contains(e->position().toPoint());
    e->accept();
}

void OverlayRoute::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (closesOnTapOutside_ && pressedOutside_ && !content_->geometry().contains(e->position().toPoint())) close();
    pressedOutside_ = false;
}

void OverlayRoute::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Tab stays inside the open dialog or sheet; the page below is out of reach until it closes.
bool OverlayRoute::focusNextPrevChild(bool next)
{
    const QList<QWidget*> chain = focusableIn(this);
    // Returning true with nothing focusable keeps focus from leaving for the page below.
    if (chain.isEmpty()) return true;
    const int at = chain.indexOf(window()->focusWidget());
    const int count = int(chain.size());
    // Tab wraps both ways: going back from index 0 of 5 gives (0 + 4) % 5 = 4. When focus is
    // outside the chain, Tab enters at the first widget and Backtab at the last.
    const int to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QCoro::Task<> untilClosed(QPointer<OverlayRoute> route)
{
    // A route that is already gone or closed ends the wait at once.
    if (!route || !route->isOpen()) co_return;
    // Waited for here rather than on the route: a route deleted with its window before the
    // wait is resumed would otherwise leave the caller waiting for ever.
    ChangeNotifier gone;
    QObject::connect(route, &OverlayRoute::closed, &gone, &ChangeNotifier::changed);
    QObject::connect(route, &QObject::destroyed, &gone, &ChangeNotifier::changed);
    co_await qCoro(&gone, &ChangeNotifier::changed);
}

// ----- host -------------------------------------------------------------------------------

OverlayHost::OverlayHost(QWidget* window, Reader read) : QObject(window), window_(window), read_(read)
{
    window_->installEventFilter(this);
}

OverlayHost& OverlayHost::install(QWidget* window, Reader read)
{
    window = window->window();
    // Any earlier host on the window is deleted, so the new one is the host that of finds.
    if (auto* existing = window->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) delete existing;
    return *new OverlayHost(window, read);
}

OverlayHost& OverlayHost::of(const QWidget* context)
{
    QWidget* window = context->window();
    if (auto* host = window->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) return *host;
    // Without an installed host, one is made on first use with a reader of a default container
    // that lives for the process.
    static ProviderContainer defaults;
    return *new OverlayHost(window, defaults.reader());
}

OverlayRoute* OverlayHost::push(QWidget* content, OverlayRoute::Placement placement)
{
    auto* route = new OverlayRoute(window_, content, placement);
    routes_.append(route);
    connect(route, &OverlayRoute::closed, this, [this, route] { forget(route); });
    route->layoutContent(true);
    route->show();
    route->raise();
    // The snack bar is raised again so it stays above the new barrier.
    if (snackBar_) snackBar_->raise();
    // The content's own choice (a focus proxy) first, else its first field or button, else
    // the barrier itself, so that Escape always reaches the route.
    if (content->focusPolicy() != Qt::NoFocus || content->focusProxy()) content->setFocus(Qt::PopupFocusReason);
    if (!route->isAncestorOf(window_->focusWidget())) {
        const auto chain = focusableIn(route);
        (chain.isEmpty() ? static_cast<QWidget*>(route) : chain.first())->setFocus(Qt::PopupFocusReason);
    }
    emit routesChanged();
    return route;
}

void OverlayHost::pop()
{
    // Closes the topmost open route. With none open, nothing happens.
    if (OverlayRoute* route = top()) route->close();
}

QList<OverlayRoute*> OverlayHost::routes() const
{
    QList<OverlayRoute*> open;
    // Skips null entries and routes that are closed but not yet forgotten.
    for (const auto& r : routes_)
        if (r && r->isOpen()) open.append(r);
    return open;
}

OverlayRoute* OverlayHost::top() const
{
    const auto open = routes();
    return open.isEmpty() ? nullptr : open.last();
}

void OverlayHost::forget(OverlayRoute* route)
{
    routes_.removeAll(route);
    emit routesChanged();
}

void OverlayHost::showSnackBar(const QString& text, std::chrono::milliseconds duration)
{
    // Only one snack bar is shown at a time: a new one replaces the old.
    if (snackBar_) snackBar_->deleteLater();
    auto* bar = new QLabel(text, window_);
    bar->setObjectName(QStringLiteral("SnackBar"));
    // Its colours and padding come from the application's style sheet.
    bar->setFont(theme::textFont(14, QFont::Medium));
    bar->adjustSize();
    snackBar_ = bar;
    layoutAll();
    bar->show();
    bar->raise();
    // The timer holds a guarded pointer, so a bar already replaced and deleted is not touched
    // again.
    snackTimer_ = read_(clockProvider).singleShot(duration, [bar = QPointer<QWidget>(bar)] {
        if (bar) bar->deleteLater();
    });
}

void OverlayHost::layoutAll()
{
    for (const auto& r : routes_)
        if (r) r->layoutContent(false);
    if (snackBar_) {
        // At most the window's width less 24 on each side, centred, with its bottom edge 104 above
        // the window's bottom.
        const QSize s = snackBar_->sizeHint().boundedTo(window_->size() - QSize(2 * kSnackMargin, 0));
        snackBar_->setGeometry((window_->width() - s.width()) / 2, window_->height() - s.height() - kSnackBottom,
                               s.width(), s.height());
    }
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event)
{
    // Returning the base result lets the window handle its resize as usual.
    if (watched == window_ && event->type() == QEvent::Resize) layoutAll();
    return QObject::eventFilter(watched, event);
}

} // namespace vandrel
