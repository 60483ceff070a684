#include "views/components/swipe_back.h"

#include "platform/ui/navigator.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWidget>

namespace vandrel {

namespace {

constexpr qint64 kWindowMicros = 100'000;
// A scroll event further than this after the last one starts a new gesture.
constexpr qint64 kScrollGapMicros = 150'000;

// Selecting text and moving a slider or a scroll bar are fast drags to the right too; taken
// for a swipe they would leave the screen and lose what was typed. A text view's page is a
// child of the view.
bool dragsItself(const QObject* pressed)
{
    for (auto* widget = qobject_cast<const QWidget*>(pressed); widget; widget = widget->parentWidget())
        if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
            qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSlider*>(widget))
            return true;
    return false;
}

} // namespace

double swipeVelocity(const QList<SwipeSample>& samples)
{
    if (samples.size() < 2) return 0;
    const SwipeSample& last = samples.last();
    // The first sample inside the window, or the newest one before it.
    const SwipeSample* from = nullptr;
    for (const SwipeSample& sample : samples) {
        if (sample.at >= last.at) break;
        from = &sample;
        if (last.at.microsSinceEpoch - sample.at.microsSinceEpoch <= kWindowMicros) break;
    }
    if (!from) return 0;
    const double seconds = double(last.at.microsSinceEpoch - from->at.microsSinceEpoch) / 1e6;
    return (last.position.x() - from->position.x()) / seconds;
}

bool swipeGoesBack(double velocity)
{
    return velocity > kSwipeBackVelocity;
}

SwipeBack* SwipeBack::install(QWidget* screen, Reader read)
{
    return new SwipeBack(screen, read);
}

SwipeBack::SwipeBack(QWidget* screen, Reader read) : QObject(screen), screen_(screen), read_(read)
{
    // The gestures start on the screen's children (a list's viewport above all), and Alt+Left
    // comes to whichever of them has the focus (a list would take it for its own Left).
    qApp->installEventFilter(this);
}

bool SwipeBack::concerns(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && screen_ && screen_->isVisible() && (widget == screen_ || screen_->isAncestorOf(widget));
}

bool SwipeBack::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::Wheel && type != QEvent::KeyPress)
        return false;
    // With no widget holding the focus (the one that had it went with a closed dialog), the
    // window itself receives the keys: they are the shown page's as well.
    const bool toTheWindow =
        type == QEvent::KeyPress && screen_ && screen_->isVisible() && watched == screen_->window();
    if (!toTheWindow && !concerns(watched)) return false;
    if (type == QEvent::KeyPress) {
        // Alt+Left, and Escape as a desktop user expects of a page opened over another; a
        // dialog or sheet above the page takes its own Escape, being no child of the page.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool altLeft = key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier;
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        if (!altLeft && !escape) return false;
        goBack();
        return true;
    }
    const UtcTime now = read_(clockProvider).now();

    if (type == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // An event the child did not take goes on to its parents: count it once.
        if (wheel == lastWheel_ && wheel->timestamp() == lastWheelStamp_) return false;
        lastWheel_ = wheel;
        lastWheelStamp_ = wheel->timestamp();
        const QPoint delta = wheel->pixelDelta();
        if (wheel->phase() == Qt::ScrollBegin) endGesture();
        if (!samples_.isEmpty() && now.microsSinceEpoch - samples_.last().at.microsSinceEpoch > kScrollGapMicros)
            endGesture();
        if (std::abs(delta.x()) > std::abs(delta.y())) {
            const QPointF reached = (samples_.isEmpty() ? QPointF() : samples_.last().position) + QPointF(delta);
            samples_.append({now, reached});
            // Without phases (most mice and some touchpads) every event may be the last one.
            if (!scrollSpent_ && swipeGoesBack(swipeVelocity(samples_))) {
                scrollSpent_ = true;
                goBack();
            }
        }
        if (wheel->phase() == Qt::ScrollEnd) endGesture();
        return false;
    }

    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::BackButton) {
        goBack();
        return true;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        samples_ = {{now, mouse->globalPosition()}};
        // A press such a control leaves unaccepted goes on to its parents and comes here
        // again for them: then it may be a swipe.
        dragging_ = !dragsItself(watched);
    } else if (type == QEvent::MouseMove && dragging_ && (mouse->buttons() & Qt::LeftButton)) {
        samples_.append({now, mouse->globalPosition()});
    } else if (type == QEvent::MouseButtonRelease && dragging_ && mouse->button() == Qt::LeftButton) {
        samples_.append({now, mouse->globalPosition()});
        const QPointF travel = samples_.last().position - samples_.first().position;
        const bool horizontal =
            std::abs(travel.x()) >= QApplication::startDragDistance() && std::abs(travel.x()) > std::abs(travel.y());
        if (horizontal && swipeGoesBack(swipeVelocity(samples_))) goBack();
        endGesture();
    }
    return false;
}

void SwipeBack::endGesture()
{
    samples_.clear();
    dragging_ = false;
    scrollSpent_ = false;
}

void SwipeBack::goBack()
{
    // After the event that asked for it has been delivered: going back removes the screen.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (screen_) vandrel::goBack(screen_);
        },
        Qt::QueuedConnection);
}

} // namespace vandrel
