/*
 * Provides the real clock, built on system time and Qt single-shot timers, and a fake clock whose
 * timers run only inside advance. Clock::delay suspends a coroutine on a timer from whichever
 * clock is in use and resumes it from that timer's callback. Each fake timer shares a Pending
 * record with the clock's list. Cancelling or destroying a timer marks that record inactive, and
 * advance then drops it.
 */
#include "platform/clock.h"

#include <QTimer>
#include <coroutine>

#include <algorithm>

namespace vandrel {

namespace {
// Writes the timer into a slot in the coroutine frame, so the timer lives until the coroutine
// ends.
struct DelayAwaiter {
    Clock& clock;
    std::chrono::milliseconds delay;
    std::unique_ptr<OneShotTimer>* timer;

    bool await_ready() const noexcept { return false; }
    // The timer's callback resumes the waiting coroutine; with FakeClock that happens inside
    // advance().
    void await_suspend(std::coroutine_handle<> waiting)
    {
        *timer = clock.singleShot(delay, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<> Clock::delay(std::chrono::milliseconds delay)
{
    // The timer lives in this frame, the awaiter holds nothing to destroy: GCC 12 destroys a
    // temporary made inside a co_await expression twice.
    std::unique_ptr<OneShotTimer> timer;
    co_await DelayAwaiter{*this, delay, &timer};
}

UtcTime SystemClock::now() const
{
    using namespace std::chrono;
    return {duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()};
}

namespace {
// Qt's own single-shot timer owns the call, so the callback may destroy this object (a
// coroutine resumed by it finishes and drops its timer) without deleting a running QTimer.
class QtTimer final : public OneShotTimer {
public:
    QtTimer(std::chrono::milliseconds delay, std::function<void()> callback)
        : receiver_(std::make_unique<QObject>()), fired_(std::make_shared<bool>(false))
    {
        // receiver_ is the context object, so deleting it stops Qt from calling the lambda. The
        // lambda holds its own share of fired_, so setting it stays valid even if the callback
        // destroys this timer.
        QTimer::singleShot(delay, receiver_.get(), [fired = fired_, callback = std::move(callback)] {
            *fired = true;
            callback();
        });
    }
    void cancel() override { receiver_.reset(); }
    // Active until the timer fires or is cancelled; after cancel receiver_ is null.
    bool isActive() const override { return receiver_ && !*fired_; }

private:
    std::unique_ptr<QObject> receiver_;
    std::shared_ptr<bool> fired_;
};
} // namespace

std::unique_ptr<OneShotTimer> SystemClock::singleShot(std::chrono::milliseconds delay, std::function<void()> callback)
{
    return std::make_unique<QtTimer>(delay, std::move(callback));
}

struct FakeClock::Pending {
    UtcTime due;
    std::function<void()> callback;
    bool active = true;
};

class FakeClock::Timer final : public OneShotTimer {
public:
    explicit Timer(std::shared_ptr<Pending> p) : pending_(std::move(p)) {}
    ~Timer() override { cancel(); }
    void cancel() override { pending_->active = false; }
    bool isActive() const override { return pending_->active; }

private:
    std::shared_ptr<Pending> pending_;
};

FakeClock::FakeClock(UtcTime start) : now_(start) {}

std::unique_ptr<OneShotTimer> FakeClock::singleShot(std::chrono::milliseconds delay, std::function<void()> callback)
{
    // The due time is in microseconds. For example, a now of 1,000,000 with a 250 ms delay gives a
    // due time of 1,250,000. The active flag starts true.
    auto p = std::make_shared<Pending>(Pending{{now_.microsSinceEpoch + delay.count() * 1000}, std::move(callback)});
    pending_.push_back(p);
    return std::make_unique<Timer>(p);
}

void FakeClock::advance(std::chrono::milliseconds by)
{
    const UtcTime target{now_.microsSinceEpoch + by.count() * 1000};
    for (;;) {
        // Timers cancelled since the last turn, including by a callback just run, are removed
        // before the next one is chosen.
        std::erase_if(pending_, [](const auto& p) { return !p->active; });
        auto next = std::min_element(pending_.begin(), pending_.end(),
                                     [](const auto& a, const auto& b) { return a->due < b->due; });
        // A timer due exactly at target still fires, and timers scheduled by callbacks within the
        // window fire in this same call.
        if (next == pending_.end() || (*next)->due > target) break;
        auto p = *next;
        pending_.erase(next);
        // max keeps time from going backwards for an overdue timer, for example one set before
        // setNow moved time forward.
        now_ = std::max(now_, p->due);
        // The timer is marked inactive before its callback runs, so isActive is false inside the
        // callback.
        p->active = false;
        p->callback();
    }
    // Time ends exactly at target even when no timer was due.
    now_ = target;
}

int FakeClock::pendingTimers() const
{
    // Counts only active entries, since timers cancelled after the last advance are still in the
    // list.
    return int(std::count_if(pending_.begin(), pending_.end(), [](const auto& p) { return p->active; }));
}

} // namespace vandrel
