#pragma once

// The one action behind "ADD FILES" and "STORE FILES": the checks before anything is chosen
// (review prompt, connectivity, version on a desktop), the chooser, then each chosen file
// handed to the file pipeline in turn, two seconds apart when there are several.

#include "platform/provider.h"

#include <QCoroTask>

#include <chrono>

class QWidget;

namespace vandrel {

inline constexpr std::chrono::milliseconds kUploadPause{2000};

// context: the screen that asked. Where the files go (the shared vault whose file system is
// shown, else the account's own vault) is read once, when the action starts, and holds for
// the whole choice, whatever the user opens meanwhile. A file that fails, refused, too large or
// unreadable, is shown and the next goes on.
QCoro::Task<> decidePressAction(Reader read, QWidget* context);

} // namespace vandrel
