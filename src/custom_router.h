#pragma once

// The application's routes: every path with its screen and key, how they nest and stack,
// their transitions, the guards (the lock redirect above all) and the analytics event after
// each navigation on phones.
//
// Screens navigate through their window's Navigator: Navigator::of(this)->go("/search"),
// go("register2") (relative to the current path), back(). A screen's path parameters are
// handed to its builder below (RouteMatch::pathParameters, "reqId" and "publicKey").

#include "platform/provider.h"
#include "platform/ui/router.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace vandrel {

inline constexpr RouteTransition fadeTransition = RouteTransition::fade;
inline constexpr RouteTransition slideLeftTransition = RouteTransition::slideLeft;
inline constexpr int kFadeDurationMs = 150;
// Every slide, in both directions.
inline constexpr int defaultDuration = 200;

// Whether a route's screen locks the account once the application has been in the
// background for the lock delay (the vault and settings screens do).
enum class LockWhenBackgrounded { no, yes };

class CustomRouter : public QWidget {
    Q_OBJECT
public:
    explicit CustomRouter(Reader read, QWidget* parent = nullptr);

    Router* router() const { return router_; }

    // The route table over the given reader.
    static std::vector<RouteDef> routes(Reader read);
    // "/lock_screen" when the account is locked and url is not one of the allowed paths.
    static Redirect lockRedirect(Reader read, const QString& url);
    // The event after a navigation on Android and iOS: named after where it went.
    static void logAnalytics(Reader read, const std::optional<QString>& from, const QString& to);

private:
    Router* router_;
};

// The analytics name of a url.
QString pathToAlias(const std::optional<QString>& path);

} // namespace vandrel
