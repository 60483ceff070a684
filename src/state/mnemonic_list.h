#pragma once

#include "platform/provider.h"

#include <QStringList>

namespace vandrel {

// The twelve words typed on the phrase screen. They outlive the screen, so a user who steps
// away and comes back during the same sign-in (to the SMS code page, say) finds them again;
// they are emptied once that sign-in has ended: signed in, the saved user removed, or left.
extern const StateProvider<QStringList> mnemonicList;

} // namespace vandrel
