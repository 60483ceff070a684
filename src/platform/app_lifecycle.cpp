/*
 * Turns Qt's application states, the watched window's state and the quit signal into lifecycle
 * notifications, and drops repeats. QtAppLifecycle listens to the application from construction
 * and to one window once watchWindow is called. Both paths end in notify, which keeps the last
 * state. After detached, window changes are ignored.
 */
#include "platform/app_lifecycle.h"

#include <QGuiApplication>
#include <QWindow>

namespace vandrel {

void AppLifecycle::notify(AppLifecycleState state)
{
    // A repeat is dropped, so listeners hear paused once even when both the window and the
    // application report it.
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

std::optional<AppLifecycleState> lifecycleStateOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    // A value the switch does not name yields nothing, so no notification is sent for it.
    return std::nullopt;
}

std::optional<AppLifecycleState> lifecycleStateOf(Qt::WindowStates states, bool visible)
{
    // A visible, unminimised window gives nothing here; whether that means resumed depends on the
    // application state, which the callers check.
    if (!visible || states.testFlag(Qt::WindowMinimized)) return AppLifecycleState::paused;
    return std::nullopt;
}

QtAppLifecycle::QtAppLifecycle()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return; // a program without a user interface has no lifecycle to follow
    // An active application whose window is minimised or hidden stays paused, because the window
    // check returns paused and the active state is then dropped instead of reported as resumed.
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Back from the background only counts while the window is on screen.
        if (window_ && state == Qt::ApplicationActive &&
            lifecycleStateOf(window_->windowStates(), window_->isVisible()))
            return;
        if (auto mapped = lifecycleStateOf(state)) notify(*mapped);
    });
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { notify(AppLifecycleState::detached); });
}

void QtAppLifecycle::watchWindow(QWindow* window)
{
    // Cuts every connection from the previous window to this object, so only one window drives
    // notifications; passing null just stops watching.
    if (window_) disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (!window_) return;
    connect(window_, &QWindow::windowStateChanged, this, &QtAppLifecycle::windowChanged);
    connect(window_, &QWindow::visibleChanged, this, &QtAppLifecycle::windowChanged);
}

void QtAppLifecycle::windowChanged()
{
    // Once quitting, a window hiding must not turn detached back into paused.
    if (state() == AppLifecycleState::detached) return;
    if (auto mapped = lifecycleStateOf(window_->windowStates(), window_->isVisible())) {
        notify(*mapped);
        return;
    }
    // Restored and shown again: resumed, if the application has the focus.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) notify(AppLifecycleState::resumed);
}

} // namespace vandrel
