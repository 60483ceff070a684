#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent>

#include <exception>
#include <optional>
#include <type_traits>

namespace vandrel {

// Runs fn on a one-shot worker of the thread pool and gives its result back on the loop, or
// rethrows the very exception it threw (QtConcurrent alone would wrap it). The result is
// moved out, never left in the future: a QFuture keeps a copy of a returned value until it
// is released, which would make the next step copy a large buffer instead of reusing it.
// fn runs while the caller waits, so it may hold references to the caller's locals. Let it
// capture only references: GCC 12 frees the captures of a lambda temporary handed to a
// coroutine inside a co_await while the coroutine still uses them (move out of a referenced
// local instead of capturing by value).
template <typename F>
QCoro::Task<std::invoke_result_t<F&>> runOnWorker(F fn)
{
    using R = std::invoke_result_t<F&>;
    std::exception_ptr failure;
    if constexpr (std::is_void_v<R>) {
        co_await QtConcurrent::run([&fn, &failure] {
            try {
                fn();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<R> result;
        co_await QtConcurrent::run([&fn, &failure, &result] {
            try {
                result.emplace(fn());
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure) std::rethrow_exception(failure);
        co_return std::move(*result);
    }
}

} // namespace vandrel
