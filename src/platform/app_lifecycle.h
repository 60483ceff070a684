#pragma once

// The application's lifecycle notifications, as the screens and the root view hear them.
//
// Where they come from on Qt (QtAppLifecycle):
//   the application becoming active (Qt::ApplicationActive)          -> resumed
//   the application losing focus (Qt::ApplicationInactive)           -> inactive
//   a window minimised or hidden, the application hidden or suspended -> paused
//   the application quitting (QCoreApplication::aboutToQuit)         -> detached
// A window restored from minimised while the application is active is resumed again.

#include "platform/provider.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QWindow;

namespace vandrel {

enum class AppLifecycleState { resumed, inactive, paused, detached };

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    AppLifecycle() = default;

    // The last notification, or nothing before the first.
    std::optional<AppLifecycleState> state() const { return state_; }
    // Passes state on to the listeners, unless it repeats the last notification.
    void notify(AppLifecycleState state);

signals:
    void stateChanged(vandrel::AppLifecycleState state);

private:
    std::optional<AppLifecycleState> state_;
};

// What an application state of Qt means here; nothing for states with no meaning of their own.
std::optional<AppLifecycleState> lifecycleStateOf(Qt::ApplicationState state);
// What a window's state means here: paused while minimised or hidden, else nothing.
std::optional<AppLifecycleState> lifecycleStateOf(Qt::WindowStates states, bool visible);

// Follows the running application and, once watched, its main window.
class QtAppLifecycle final : public AppLifecycle {
    Q_OBJECT
public:
    QtAppLifecycle();
    void watchWindow(QWindow* window);

private:
    void windowChanged();
    QPointer<QWindow> window_;
};

// Tests give the container a plain AppLifecycle and call notify() themselves.
inline const Provider<AppLifecycle> appLifecycleProvider{
    [](Reader) -> std::unique_ptr<AppLifecycle> { return std::make_unique<QtAppLifecycle>(); }};

} // namespace vandrel
