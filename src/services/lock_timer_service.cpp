#include "services/lock_timer_service.h"

#include "platform/fire_and_forget.h"
#include "state/ipfs_file_notifier.h"
#include "state/user_auth_notifier.h"

#include <QCoroSignal>
#include <QDebug>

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
    if (read_(userAuthProvider).isUnlocked() || locking_)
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
    Reader read = read_;
    UserAuthNotifier& auth = read(userAuthProvider);
    if (!auth.isUnlocked()) co_return;
    locking_ = true;
    bool locked = true;
    try {
        co_await auth.lock();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Locking failed:" << e.what() << "- closing the vault without it";
        locked = false;
    }
    if (!locked && auth.isUnlocked()) {
        try {
            co_await auth.leaveUnlocked();
        } catch (const std::exception& e) {
            qWarning().noquote() << "The saved accounts could not be read:" << e.what();
        }
    }
    if (auth.isUnlocked()) {
        // Not even the device's account list could be read: nothing to lock into, so the
        // account is signed out of this run instead of staying open.
        auth.setState(User::loggedOut());
        fireAndForget(read(ipfsFileProvider).disposeUnlocked(), "Stopping the file list");
    }
    locking_ = false;
    ++locks_;
    emit lockDone_.changed();
}

} // namespace vandrel
