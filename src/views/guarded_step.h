#pragma once

// Runs a widget's asynchronous work so that an end coming after the widget has gone touches
// nothing: a screen, a sheet or a switch hands its task here and hears of its end only while
// it is still there.

#include "platform/fire_and_forget.h"
#include "platform/task_outcome.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <type_traits>

namespace vandrel {

namespace detail {
template <typename T, typename OnValue>
QCoro::Task<> runGuarded(QPointer<QWidget> guard, QCoro::Task<T> task, OnValue onValue,
                         std::function<void(std::exception_ptr)> onFailure)
{
    TaskOutcome<T> outcome = co_await outcomeOf(std::move(task));
    const std::exception_ptr failure = outcome.failure;
    if (!guard) {
        if (failure) std::rethrow_exception(failure); // written to the console, nothing else
        co_return;
    }
    if (failure) {
        if (!onFailure) std::rethrow_exception(failure);
        onFailure(failure);
    } else if constexpr (std::is_void_v<T>) {
        onValue();
    } else {
        onValue(std::move(*outcome.value));
    }
}
} // namespace detail

// Runs task without blocking widget. When it ends and widget is still there, onValue gets its
// value (nothing for a task without one), or onFailure its failure; when widget has gone,
// neither is called. A failure with no onFailure, or one that ends after widget went, goes to
// the console.
template <typename T, typename OnValue>
void guardedStep(QWidget* widget, QCoro::Task<T> task, OnValue onValue,
                 std::function<void(std::exception_ptr)> onFailure = {})
{
    fireAndForget(
        detail::runGuarded(QPointer<QWidget>(widget), std::move(task), std::move(onValue), std::move(onFailure)),
        "A widget's step");
}

} // namespace vandrel
