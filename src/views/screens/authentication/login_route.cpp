/*
 * Maps each login outcome to the route shown next; a value outside the three cases reaches
 * Q_UNREACHABLE.
 */
#include "views/screens/authentication/login_route.h"

#include "routes.h"

namespace vandrel {

QString routeAfter(LoginOutcome outcome)
{
    switch (outcome) {
    case LoginOutcome::unlocked:
        return routes::home;
    case LoginOutcome::needsPhrase:
        return routes::enterMnemonic;
    case LoginOutcome::needsSmsCode:
        return routes::loginSmsVerify;
    }
    Q_UNREACHABLE();
}

} // namespace vandrel
