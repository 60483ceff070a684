/*
 * Implements the chooser that always fails and the scripted chooser, which uses up its queued
 * answers in order.
 */
#include "platform/file_picker.h"

#include "utils/exceptions.h"

#include <QCoroSignal>

namespace vandrel {

QCoro::Task<std::optional<PickedPaths>> UnavailableFilePicker::pickFiles()
{
    throw PlatformException(QStringLiteral("This build has no file chooser."));
    // co_return makes this a coroutine, so the exception is delivered through the task when it is
    // awaited.
    co_return std::nullopt;
}

QCoro::Task<std::optional<PickedPaths>> ScriptedFilePicker::pickFiles()
{
    ++openCount_;
    open_ = true;
    if (held_) co_await qCoro(this, &ScriptedFilePicker::released);
    open_ = false;
    // With no answer queued, the chooser counts as closed without a choice.
    const Answer answer = answers_.isEmpty() ? Answer{} : answers_.takeFirst();
    if (answer.failure) std::rethrow_exception(answer.failure);
    co_return answer.files;
}

} // namespace vandrel
