#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

namespace vandrel::test {

// Runs a task to its end in a local event loop and gives its result, re-raising its failure.
// (QCoro::waitFor never returns when the awaited task fails before its first suspension.)
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    }());
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

} // namespace vandrel::test
