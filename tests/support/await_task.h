#pragma once

#include "platform/task_outcome.h"

#include <QCoroTask>

#include <exception>
#include <optional>

namespace vandrel::test {

// Runs a task to its end in a local event loop and gives its result, re-raising its failure.
// (QCoro::waitFor never returns when the awaited task fails before its first suspension.)
template <typename T>
T awaitTask(QCoro::Task<T> task)
{
    TaskOutcome<T> outcome = QCoro::waitFor(outcomeOf(std::move(task)));
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<T>) return std::move(*outcome.value);
}

} // namespace vandrel::test
