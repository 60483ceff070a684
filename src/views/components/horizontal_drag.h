#pragma once

#include <QMouseEvent>
#include <QPointF>

namespace vandrel {

// A mouse drag followed sideways: where it started, how far it went and how fast it moved last,
// in pixels a second (rightwards positive), from the events' own time stamps.
struct HorizontalDrag {
    bool active = false;
    QPointF start;
    QPointF last;
    quint64 lastTime = 0;
    qreal velocity = 0;

    void press(const QMouseEvent& e)
    {
        *this = {.active = true, .start = e.position(), .last = e.position(), .lastTime = e.timestamp()};
    }
    void move(const QMouseEvent& e)
    {
        if (e.timestamp() > lastTime)
            velocity = (e.position().x() - last.x()) * 1000.0 / qreal(e.timestamp() - lastTime);
        last = e.position();
        lastTime = e.timestamp();
    }
    qreal distance() const { return last.x() - start.x(); }
};

} // namespace vandrel
