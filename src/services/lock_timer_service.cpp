/*
 * Runs background-lock countdowns, each kept in timers_ under a fresh id until it fires or is
 * cancelled; a firing timer removes itself and starts timerFired unawaited. lockAccount runs one
 * lock at a time, and locks_ counts finished locks.
 */
#include "services/lock_timer_service.h"

#include "platform/fire_and_forget.h"
#include "services/service_bindings.h"

#include <QCoroSignal>

namespace vandrel {

LockTimerService::TimerId LockTimerService::startTimer(std::function<void()> afterLock)
{
    const TimerId id = ++nextId_;
    const quint64 locksAtStart = locks_;
    timers_[id] = read_(clockProvider)
                      .singleShot(kBackgroundLockDelay, [this, id, locksAtStart, afterLock = std::move(afterLock)] {
                          std::function<void()> then = afterLock; // the timer, and this closure with it, goes next
                          timers_.erase(id);
                          fireAndForget(timerFired(std::move(then), locksAtStart), "The background lock");
                      });
    return id;
}

void LockTimerService::cancelTimer(TimerId id)
{
    timers_.erase(id);
}

bool LockTimerService::isPending(TimerId id) const
{
    return timers_.contains(id);
}

QCoro::Task<> LockTimerService::timerFired(std::function<void()> afterLock, quint64 locksAtStart)
{
    // Example: two timers start with locks_ at 0. The first locks and makes it 1. The second finds
    // no unlocked account, but 1 differs from 0, so its afterLock still runs.
    if (read_(unlockedAccountProvider)() || locking_)
        co_await lockAccount();
    else if (locks_ == locksAtStart)
        co_return; // locked or logged out by somebody else
    afterLock();
}

QCoro::Task<> LockTimerService::lockAccount()
{
    if (locking_) {
        co_await qCoro(&lockDone_, &ChangeNotifier::changed);
        co_return;
    }
    if (!read_(unlockedAccountProvider)()) co_return;
    locking_ = true;
    co_await lock_();
    locking_ = false;
    ++locks_;
    emit lockDone_.changed();
}

} // namespace vandrel
