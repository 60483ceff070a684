/*
 * Builds the tour widgets: Page and layOutTourPage centre a title-and-text column on a page,
 * StatusDot animates its width between the active and inactive sizes, and Tour lays its pages side
 * by side inside a viewport and slides them. One real-valued position drives the pages. The page
 * animation and drags on the viewport both end in setPosition, and the arrow keys reach it through
 * changePage. setPosition places every page and moves current_ to the nearest page. refresh reads
 * disabledPagesProvider, and is re-run whenever that provider changes, to enable or disable Next.
 * isBlocked stops changePage and the start of a drag.
 */
#include "views/screens/tour/tour.h"

#include "platform/ui/theme.h"
#include "views/components/buttons/image_button.h"
#include "views/components/centred_column.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace vandrel {

namespace {
constexpr int kNextDiameter = 56;
// The widest the text column may grow; centredColumn keeps it in the middle of wider windows.
constexpr int kReadableWidth = 560;
// A drag starts once the pointer has moved this far sideways.
constexpr qreal kDragThreshold = 8;
// A release faster than this (pixels per second) turns the page in the drag's direction.
constexpr qreal kFlingVelocity = 300;
} // namespace

// ----- Page -------------------------------------------------------------------------------

Page::Page(const QString& title, const QString& body, const QString& key, QWidget* parent) : QWidget(parent)
{
    // The key becomes the object name, which is what object-name lookups such as findChild match.
    setObjectName(key);
    auto* column = new QWidget(this);
    auto* heading = new QLabel(title, column);
    theme::applyText(heading, theme::title().sized(40));
    heading->setWordWrap(true);
    auto* text = new QLabel(body, column);
    theme::applyText(text, theme::body().sized(18));
    text->setWordWrap(true);

    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(theme::kGap);
    rows->addWidget(heading);
    rows->addWidget(text);

    // Installs the page's own layout around the column, which already has the page as its parent.
    layOutTourPage(this, column);
}

void layOutTourPage(QWidget* page, QWidget* column)
{
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(48, theme::kGapLarge, 48, theme::kGapLarge);
    // Equal stretches above and below keep the column vertically centred whatever the page's
    // height.
    rows->addStretch(1);
    rows->addLayout(centredColumn(column, kReadableWidth));
    rows->addStretch(1);
}

// ----- StatusDot --------------------------------------------------------------------------

StatusDot::StatusDot(bool active, QWidget* parent) : QWidget(parent), active_(active)
{
    // The first size is set directly, with no animation, so a dot shows at its final width from
    // the start.
    setFixedSize(active ? kActiveWidth : kInactiveWidth, kHeight);
    widthAnimation_.setDuration(kAnimationMs);
    // A fixed width rather than a resize, so the dot row's layout moves the neighbouring dots as
    // this one grows or shrinks.
    connect(&widthAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& width) { setFixedWidth(width.toInt()); });
}

void StatusDot::setActive(bool active)
{
    // refresh calls this on every dot on every change, so without this early return each dot would
    // restart its animation from its current width.
    if (active == active_) return;
    active_ = active;
    // Stopping and then starting from width() lets an interrupted animation carry on from where it
    // stands instead of jumping.
    widthAnimation_.stop();
    widthAnimation_.setStartValue(width());
    widthAnimation_.setEndValue(active ? kActiveWidth : kInactiveWidth);
    widthAnimation_.start();
    update();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color(active_ ? kCanaryAccentColor : kSunsetAccentColor));
    // A radius of half the height rounds the ends fully: at a height of 6 the radius is 3, giving
    // a 20×6 pill when active and a 6×6 circle otherwise.
    p.drawRoundedRect(QRectF(rect()), kHeight / 2.0, kHeight / 2.0);
}

// ----- Tour -------------------------------------------------------------------------------

Tour::Tour(Reader read, QList<QWidget*> pages, std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent), read_(read), pages_(std::move(pages)), onFinish_(std::move(onFinish)),
      viewport_(new QWidget(this)), next_(new ImageButton(
                                        QStringLiteral("assets/icons/orangeNextButton.png"), kNextDiameter,
                                        [this] { changePage(current_ + 1); }, this))
{
    // Arrows step the pages once the tour has the focus (a click on it gives it), but Tab
    // passes it by: it draws no focus of its own, and Tab reaches the pages' controls and
    // Next.
    setFocusPolicy(Qt::ClickFocus);
    // Reparenting the pages into the viewport lets layOutPages place them by hand, and the
    // viewport clips the pages that stand outside it.
    for (QWidget* page : pages_) page->setParent(viewport_);
    // The viewport's resizes and mouse events come to eventFilter.
    viewport_->installEventFilter(this);

    next_->setObjectName(QStringLiteral("NextTourKey"));
    next_->setToolTip(QStringLiteral("Next"));

    auto* dots = new QHBoxLayout;
    dots->setContentsMargins(0, 0, 0, 0);
    dots->setSpacing(6);
    for (int i = 0; i < pages_.size(); ++i) {
        // Only the first dot starts active, matching current_ = 0.
        auto* dot = new StatusDot(i == 0, this);
        dot->setObjectName(QStringLiteral("TourDot%1").arg(i));
        dots_.append(dot);
        dots->addWidget(dot, 0, Qt::AlignVCenter);
    }

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(48, 0, 40, 32);
    bottom->addLayout(dots);
    bottom->addStretch(1);
    bottom->addWidget(next_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(viewport_, 1);
    column->addLayout(bottom);

    pageAnimation_.setDuration(kPageAnimationMs);
    pageAnimation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&pageAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& at) { setPosition(at.toReal()); });

    // Keeps Next and the dots in step with later changes to the set of blocked pages; the call
    // below covers the state at construction.
    watch(this, read_, disabledPagesProvider, [this] { refresh(); });
    refresh();
}

bool Tour::isBlocked() const
{
    // Checks only the page nearest the position, so a drag that has already crossed into a blocked
    // page stops further moves from there.
    return read_(disabledPagesProvider)->value().contains(current_);
}

void Tour::changePage(int n)
{
    // Returns before the finishing action too, so a blocked last page also holds back onFinish.
    if (isBlocked()) return;
    // The action leaves the tour, and only once: a double click on Next must not log and
    // navigate twice.
    if (n > pageCount() - 1 && onFinish_) std::exchange(onFinish_, nullptr)();
    // The animation starts from position_, which may be mid-drag or mid-animation. The target is
    // clamped: with 3 pages, n = 3 runs onFinish and then animates to page 2.
    pageAnimation_.stop();
    pageAnimation_.setStartValue(position_);
    pageAnimation_.setEndValue(qreal(qBound(0, n, pageCount() - 1)));
    pageAnimation_.start();
}

void Tour::setPosition(qreal position)
{
    position_ = position;
    layOutPages();
    // The dots follow the page nearest the middle, so they change half-way through a move.
    const int nearest = qBound(0, int(std::lround(position_)), pageCount() - 1);
    if (nearest == current_) return;
    current_ = nearest;
    refresh();
}

void Tour::refresh()
{
    for (int i = 0; i < dots_.size(); ++i) dots_[i]->setActive(i == current_);
    const bool blocked = isBlocked();
    next_->setEnabled(!blocked);
    next_->setToolTip(blocked ? QStringLiteral("Complete this page first") : QStringLiteral("Next"));
}

void Tour::layOutPages()
{
    // Page i stands at x = (i − position) × width: with a width of 900 and a position of 0.25,
    // page 0 is at −225 and page 1 at 675.
    const int w = viewport_->width();
    for (int i = 0; i < pages_.size(); ++i)
        pages_[i]->setGeometry(int(std::lround((i - position_) * w)), 0, w, viewport_->height());
}

void Tour::keyPressEvent(QKeyEvent* event)
{
    // The keyboard's form of a swipe: one page either way, never past the ends.
    const int step = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int target = current_ + step;
    // Unlike Next, Right on the last page does nothing, so the keyboard never runs the finishing
    // action.
    if (target >= 0 && target < pageCount()) changePage(target);
}

bool Tour::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes still fall through to the default branch below, so the viewport handles them as
    // usual.
    if (watched == viewport_ && event->type() == QEvent::Resize) layOutPages();
    if (watched != viewport_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A non-left press, or any press on a blocked page, is left unfiltered. A left press is
        // consumed and records where the drag began.
        if (e->button() != Qt::LeftButton || isBlocked()) return false;
        drag_.press(*e);
        dragMoving_ = false;
        dragStartPosition_ = position_;
        return true;
    }
    case QEvent::MouseMove: {
        if (!drag_.active) return false;
        drag_.move(*static_cast<QMouseEvent*>(event));
        // Below 8 px the move is swallowed but the pages stay put, so a click with a small wobble
        // does not nudge them.
        if (!dragMoving_ && std::abs(drag_.distance()) < kDragThreshold) return true;
        // On the first real move, a running page animation stops so it does not fight the pointer.
        if (!dragMoving_) pageAnimation_.stop();
        dragMoving_ = true;
        // qMax guards the division against a viewport that has no width yet.
        const qreal width = qMax(1, viewport_->width());
        // Dragging 450 px to the left from page 1 in a 900-px viewport gives 1 − (−450/900) = 1.5.
        // The clamp keeps drags from going past the first or last page.
        setPosition(qBound(0.0, dragStartPosition_ - drag_.distance() / width, qreal(pageCount() - 1)));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!drag_.active) return false;
        drag_.active = false;
        // A press that never crossed the threshold leaves the pages where they are.
        if (!dragMoving_) return true;
        dragMoving_ = false;
        // By default the nearest page wins. A fast release picks the page in the drag's direction
        // instead: at 1.2 with a velocity of −500, ceil gives 2, where rounding would give 1.
        int target = int(std::lround(position_));
        if (drag_.velocity < -kFlingVelocity) target = int(std::ceil(position_));
        if (drag_.velocity > kFlingVelocity) target = int(std::floor(position_));
        // The clamp keeps a fling from ever reaching past the last page, so a drag never runs
        // onFinish.
        changePage(qBound(0, target, pageCount() - 1));
        return true;
    }
    default:
        return false;
    }
}

} // namespace vandrel
