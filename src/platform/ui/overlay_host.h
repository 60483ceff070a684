#pragma once

// The host of dialogs, bottom sheets and snack bars on a top-level window. They are laid over
// the window itself (not opened as windows of their own), each on a dimming barrier that
// closes it when tapped, so they work the same on every platform and under test.

#include "platform/clock.h"
#include "platform/provider.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

namespace vandrel {

class OverlayHost;

// One open dialog or sheet: the barrier over the whole window, holding the content.
class OverlayRoute : public QWidget {
    Q_OBJECT
public:
    enum class Placement { centre, bottom };

    // The route that holds widget, or nullptr when it is not inside one.
    static OverlayRoute* of(const QWidget* widget);
    // Closes the route that holds widget; nothing when none does or it has closed already.
    static void closeHolding(const QWidget* widget);

    QWidget* content() const { return content_; }
    Placement placement() const { return placement_; }
    bool isOpen() const { return open_; }
    // A tap outside the content closes the route unless this is turned off (Escape still does).
    void setClosesOnTapOutside(bool closes) { closesOnTapOutside_ = closes; }
    void setBarrierColor(const QColor& color);
    // Takes the route off the window; the content is deleted on a later turn of the loop, so
    // a button of the content may close its own route.
    void close();
    // Closes the route when owner goes (the screen that asked for it). What owner connected to
    // closed() is not called then: its destructor has run, so it is no longer what it was.
    void closeWith(QObject* owner);

signals:
    // Once, when the route leaves the window.
    void closed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class OverlayHost;
    OverlayRoute(QWidget* window, QWidget* content, Placement placement);
    void layoutContent(bool animate);

    QWidget* content_;
    Placement placement_;
    bool open_ = true;
    bool pressedOutside_ = false;
    bool closesOnTapOutside_ = true;
    QColor barrier_{10, 8, 14, 150};
    QPointer<QWidget> focusBefore_;
};

// Completes once route has closed: at once when it is already closed or gone, and also when it
// is deleted with its window without closing, so that nobody waits for ever.
QCoro::Task<> untilClosed(QPointer<OverlayRoute> route);

class OverlayHost : public QObject {
    Q_OBJECT
public:
    // Installs the host on window, over the container whose clock times its snack bars and
    // whose alert answers its dialogs take.
    static OverlayHost& install(QWidget* window, Reader read);
    // The host of context's top-level window; installed over a default container (the system
    // clock, no alert answers) on first use.
    static OverlayHost& of(const QWidget* context);

    Reader read() const { return read_; }

    // Lays content over the window behind a barrier (centred for a dialog, along the bottom
    // edge for a sheet), takes ownership of it and gives it the keyboard focus.
    OverlayRoute* push(QWidget* content, OverlayRoute::Placement placement);
    // Closes the topmost route; nothing when none is open.
    void pop();
    QList<OverlayRoute*> routes() const;
    OverlayRoute* top() const;

    // A short message along the bottom edge for the given time; a new one replaces it.
    void showSnackBar(const QString& text, std::chrono::milliseconds duration);
    QWidget* snackBar() const { return snackBar_; }

signals:
    void routesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OverlayHost(QWidget* window, Reader read);
    void layoutAll();
    void forget(OverlayRoute* route);

    QWidget* window_;
    Reader read_;
    QList<QPointer<OverlayRoute>> routes_;
    QPointer<QWidget> snackBar_;
    std::unique_ptr<OneShotTimer> snackTimer_;
};

} // namespace vandrel
