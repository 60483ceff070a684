#pragma once

#include "platform/provider.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vandrel {

// A UTC time with microseconds (QDateTime stops at milliseconds; signed times print micros).
struct UtcTime {
    qint64 microsSinceEpoch = 0;

    QDateTime toDateTime() const { return QDateTime::fromMSecsSinceEpoch(microsSinceEpoch / 1000, Qt::UTC); }
    static UtcTime fromDateTime(const QDateTime& t) { return {t.toMSecsSinceEpoch() * 1000}; }
    auto operator<=>(const UtcTime&) const = default;
};

class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // After cancel() the callback never runs; destroying the timer cancels it too.
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Every time and timer of the client comes from here, so tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual UtcTime now() const = 0;
    virtual std::unique_ptr<OneShotTimer> singleShot(std::chrono::milliseconds delay,
                                                     std::function<void()> callback) = 0;
    // Completes after the delay.
    QCoro::Task<> delay(std::chrono::milliseconds delay);
};

class SystemClock final : public Clock {
public:
    UtcTime now() const override;
    std::unique_ptr<OneShotTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override;
};

// A clock that stands still until advance() is called; due timers fire inside advance(),
// in the order of their due times.
class FakeClock final : public Clock {
public:
    explicit FakeClock(UtcTime start = {1767225600LL * 1000000}); // 2026-01-01T00:00:00Z
    UtcTime now() const override { return now_; }
    std::unique_ptr<OneShotTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override;

    void setNow(UtcTime t) { now_ = t; }
    void advance(std::chrono::milliseconds by);
    int pendingTimers() const;

private:
    struct Pending;
    class Timer;
    UtcTime now_;
    std::vector<std::shared_ptr<Pending>> pending_;
};

inline const Provider<Clock> clockProvider{
    [](Reader) -> std::unique_ptr<Clock> { return std::make_unique<SystemClock>(); }};

} // namespace vandrel
