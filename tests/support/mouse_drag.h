#pragma once

#include "platform/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QPointingDevice>
#include <QWidget>

namespace vandrel::test {

// A left-button drag across widget, from `from` to `to` (in widget's coordinates) in `steps`
// moves that take `durationMs` in all, as the events' own time stamps tell it and, when given,
// the client's clock moved along: the speed is set without waiting. Every event goes to the widget under the start point, as a real mouse's
// would once pressed, and goes up to its parents when it ignores them. release = false leaves
// the button down.
class MouseDrag {
public:
    MouseDrag(QWidget* widget, QPointF from, FakeClock* clock = nullptr)
        : root_(widget), target_(widget->childAt(from.toPoint())), clock_(clock)
    {
        if (!target_) target_ = widget;
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        at_ = from;
    }

    void moveTo(QPointF to, int durationMs, int steps = 8)
    {
        const QPointF start = at_;
        for (int i = 1; i <= steps; ++i) {
            time_ += ulong(durationMs / steps);
            if (clock_) clock_->advance(std::chrono::milliseconds(durationMs / steps));
            at_ = start + (to - start) * (qreal(i) / steps);
            send(QEvent::MouseMove, at_, Qt::LeftButton);
        }
    }

    void release()
    {
        time_ += 1;
        send(QEvent::MouseButtonRelease, at_, Qt::NoButton);
    }

private:
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        const QPointF local = target_->mapFrom(root_, at);
        QMouseEvent event(type, local, target_->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier,
                          QPointingDevice::primaryPointingDevice());
        event.setTimestamp(time_);
        QApplication::sendEvent(target_, &event);
    }

    QWidget* root_;
    QWidget* target_;
    FakeClock* clock_;
    QPointF at_;
    ulong time_ = 1000;
};

// A whole drag in a straight line, released at its end.
inline void dragAcross(QWidget* widget, QPointF from, QPointF to, int durationMs, FakeClock* clock = nullptr)
{
    MouseDrag drag(widget, from, clock);
    drag.moveTo(to, durationMs);
    drag.release();
}

} // namespace vandrel::test
