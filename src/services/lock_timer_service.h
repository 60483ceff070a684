#pragma once

// The timers of the background lock. They live here, in the root scope, rather than in the
// screens' guards: a count that has begun goes on when its screen leaves the view, and the
// lock it ends in happens all the same (only the move to the lock screen needs the screen).

#include "platform/change_notifier.h"
#include "platform/clock.h"
#include "platform/provider.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace vandrel {

inline constexpr std::chrono::seconds kBackgroundLockDelay{900};

class LockTimerService {
public:
    using TimerId = quint64;

    // Locks the unlocked account, whichever way it can; never fails.
    using BackgroundLock = std::function<QCoro::Task<>()>;

    LockTimerService(Reader read, BackgroundLock lock) : read_(read), lock_(std::move(lock)) {}

    // Counts kBackgroundLockDelay on the injectable clock. When the count ends with an account
    // unlocked, the account is locked and then afterLock runs; afterLock also runs when another
    // count has locked the account meanwhile (counts of one trip to the background end
    // together, and the screen still shown must move to the lock screen whichever ended first).
    TimerId startTimer(std::function<void()> afterLock);
    void cancelTimer(TimerId id);
    bool isPending(TimerId id) const;
    int pendingTimers() const { return int(timers_.size()); }

    // Locks the unlocked account through the lock it was given; a lock already under way is
    // waited for instead of being started twice.
    QCoro::Task<> lockAccount();

private:
    QCoro::Task<> timerFired(std::function<void()> afterLock, quint64 locksAtStart);

    Reader read_;
    BackgroundLock lock_;
    TimerId nextId_ = 0;
    std::map<TimerId, std::unique_ptr<OneShotTimer>> timers_;
    bool locking_ = false;
    quint64 locks_ = 0; // background locks completed
    ChangeNotifier lockDone_;
};

// Supplied by the state layer, which knows how the account locks.
extern const Provider<LockTimerService> lockTimerServiceProvider;

} // namespace vandrel
