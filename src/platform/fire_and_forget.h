#pragma once

#include <QCoroTask>
#include <QDebug>
#include <exception>

namespace vandrel {

namespace detail {
inline QCoro::Task<> runDetached(QCoro::Task<> task, const char* what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qWarning().noquote() << what << "failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << what << "failed with an unknown error";
    }
}
} // namespace detail

// Starts a task without waiting for it. The task runs to its end on its own; a failure it
// escapes with is written to the console instead of vanishing with the dropped task.
template <typename T>
void fireAndForget(QCoro::Task<T> task, const char* what = "Background task")
{
    if constexpr (std::is_void_v<T>) {
        detail::runDetached(std::move(task), what);
    } else {
        detail::runDetached([](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)), what);
    }
}

} // namespace vandrel
