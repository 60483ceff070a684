#pragma once

// Going back from the file details and the vault file systems with a gesture: a horizontal
// swipe towards the right that ends faster than 200 logical pixels per second. On a desktop
// the swipe is a mouse drag or a two-finger horizontal scroll; Alt+Left, Escape and the mouse's
// back button go back too.

#include "platform/clock.h"
#include "platform/provider.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QWidget;

namespace vandrel {

// The speed a swipe must pass (not reach) to go back.
inline constexpr double kSwipeBackVelocity = 200;

struct SwipeSample {
    UtcTime at;
    QPointF position;
};

// The horizontal speed at the last sample, in logical pixels per second (positive towards the
// right): over the last 100 ms before it, or from the sample before those when the last 100 ms
// hold no earlier one. 0 when no sample is earlier than the last.
double swipeVelocity(const QList<SwipeSample>& samples);
bool swipeGoesBack(double velocity);

class SwipeBack : public QObject {
    Q_OBJECT
public:
    // Makes screen go back in its window's history on the gestures above, for as long as it lives.
    static SwipeBack* install(QWidget* screen, Reader read);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SwipeBack(QWidget* screen, Reader read);
    bool concerns(QObject* watched) const;
    void goBack();
    void endGesture();

    QPointer<QWidget> screen_;
    Reader read_;
    QList<SwipeSample> samples_;
    bool dragging_ = false;
    // A scroll gesture that already went back: its remaining events are part of the same swipe.
    bool scrollSpent_ = false;
    const QEvent* lastWheel_ = nullptr;
    quint64 lastWheelStamp_ = 0;
};

} // namespace vandrel
