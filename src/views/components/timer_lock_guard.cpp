#include "views/components/timer_lock_guard.h"

#include "platform/ui/navigator.h"
#include "platform/ui/router.h"
#include "routes.h"

#include <QPointer>
#include <QVBoxLayout>

namespace vandrel {

TimerLockGuard::TimerLockGuard(Reader read, QWidget* child, QWidget* parent)
    : QWidget(parent), read_(read), child_(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
    setFocusProxy(child_);
    connect(&read_(appLifecycleProvider), &AppLifecycle::stateChanged, this, &TimerLockGuard::lifecycleChanged);
}

// The count that has begun is left to run: see the class comment.
TimerLockGuard::~TimerLockGuard() = default;

bool TimerLockGuard::hasPendingTimer() const
{
    return timer_ && read_(lockTimerServiceProvider).isPending(*timer_);
}

void TimerLockGuard::lifecycleChanged(AppLifecycleState state)
{
    // A screen on its way out of the router's stack no longer counts.
    if (Router* router = Router::of(this); router && !router->isShowing(this)) return;
    switch (state) {
    case AppLifecycleState::resumed:
        cancelTimer();
        return;
    case AppLifecycleState::inactive:
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
        startNewTimer(read_, this);
        return;
    }
}

void TimerLockGuard::cancelTimer()
{
    if (timer_) read_(lockTimerServiceProvider).cancelTimer(*timer_);
    timer_.reset();
}

void TimerLockGuard::startNewTimer(Reader read, QWidget* context)
{
    cancelTimer();
    QPointer<QWidget> screen(context);
    timer_ = read(lockTimerServiceProvider).startTimer([screen] {
        // Only a screen still in the router's stack moves the window on.
        Router* router = screen ? Router::of(screen) : nullptr;
        if (router && router->isShowing(screen)) router->go(routes::lockScreen);
    });
}

} // namespace vandrel
