#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace vandrel {

// How a task ended: its value (true for a task without one), or the failure it raised.
template <typename T>
struct TaskOutcome {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::exception_ptr failure;
};

// Waits for task and gives how it ended; never raises.
template <typename T>
QCoro::Task<TaskOutcome<T>> outcomeOf(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.value = true;
        } else {
            outcome.value = co_await std::move(task);
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

} // namespace vandrel
