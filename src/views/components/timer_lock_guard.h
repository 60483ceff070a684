#pragma once

#include "platform/app_lifecycle.h"
#include "platform/provider.h"
#include "services/lock_timer_service.h"

#include <QWidget>

#include <optional>

namespace vandrel {

// Wraps a vault or settings screen: while it is shown, the application going to the background
// starts a lock after kBackgroundLockDelay, and coming back cancels it. The count itself is
// kept by the LockTimerService, so it goes on if this screen goes; the lock then still
// happens, but only a guard still on screen moves the window to the lock screen.
class TimerLockGuard : public QWidget {
    Q_OBJECT
public:
    TimerLockGuard(Reader read, QWidget* child, QWidget* parent = nullptr);
    ~TimerLockGuard() override;

    QWidget* child() const { return child_; }
    bool hasPendingTimer() const;

    // Starts this guard's count anew (a count under way is dropped).
    void startNewTimer(Reader read, QWidget* context);

private:
    void lifecycleChanged(AppLifecycleState state);
    void cancelTimer();

    Reader read_;
    QWidget* child_;
    std::optional<LockTimerService::TimerId> timer_;
};

} // namespace vandrel
