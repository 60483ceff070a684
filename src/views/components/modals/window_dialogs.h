#pragma once

#include "platform/ui/window_hooks.h"

namespace vandrel {

// What the window hooks open: the client's alert dialog and the register prompt.
WindowDialogs windowDialogs();

} // namespace vandrel
