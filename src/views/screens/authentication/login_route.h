#pragma once

#include "state/user_auth_notifier.h"

#include <QString>

namespace vandrel {

// Where the account screens go after a login: the vault, the phrase screen or the SMS code page.
QString routeAfter(LoginOutcome outcome);

} // namespace vandrel
