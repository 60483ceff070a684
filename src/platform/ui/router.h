#pragma once

// The router engine: a table of routes (screens with path patterns, guards over groups of
// routes, shells that frame nested routes), a history with back, guards that may redirect,
// and the transitions of the pages it shows.
//
// Paths: "/details/:reqId" has a parameter; a path that does not begin with "/" is relative
// to the route it is stacked on ("register2" on "/register" is "/register/register2").
// Stacked routes are shown over their parent, which stays alive below them.
//
// A screen navigates through the Navigator of its window (Navigator::of(this)->go("/search"),
// ->back()); its path parameters come to its builder in the RouteMatch.

#include "platform/ui/navigator.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace vandrel {

enum class RouteTransition { fade, slideLeft };

// Where a navigation goes, as guards and screen builders see it.
struct RouteMatch {
    QString url;  // as navigated to, query included
    QString path; // the url without its query
    QMap<QString, QString> pathParameters;
    QStringList names; // the names of the named routes on the way, outermost first
};

// A guard's answer: nothing lets the navigation go on, a url sends it there instead.
using Redirect = std::optional<QString>;
using GuardHook = std::function<QCoro::Task<Redirect>(RouteMatch to)>;

struct RouteDef {
    enum class Kind { screen, guard, shell };
    Kind kind = Kind::screen;

    // screen
    QString path;
    QString name;
    std::function<QWidget*(const RouteMatch&)> build;
    RouteTransition transition = RouteTransition::fade;
    int durationMs = 150;

    // guard: runs before a navigation enters its routes from outside them, and with
    // guardsChanges also before every move between places inside them
    QString label;
    GuardHook beforeEnter;
    bool guardsChanges = false;

    // shell: frames the page stack of its routes (the widget it is given)
    std::function<QWidget*(QWidget* pages)> buildShell;

    // guard and shell: the routes inside; screen: the routes stacked on it
    std::vector<RouteDef> children;
};

RouteDef screenRoute(QString path, std::function<QWidget*(const RouteMatch&)> build, RouteTransition transition,
                     int durationMs, std::vector<RouteDef> stacked = {}, QString name = {});
// When a guard runs: only as a navigation enters its routes, or also on every move between
// places inside them (another request id on the same details route).
enum class GuardRuns { onEnter, onEveryMove };
RouteDef guardRoute(QString label, GuardHook beforeEnter, std::vector<RouteDef> children,
                    GuardRuns runs = GuardRuns::onEnter);
RouteDef shellRoute(std::function<QWidget*(QWidget* pages)> buildShell, std::vector<RouteDef> children);

struct RouterConfig {
    std::vector<RouteDef> routes;
    QString initialUrl = QStringLiteral("/");
    // Runs before every navigation, before the guards of the routes.
    GuardHook beforeEveryNavigation;
    // After every navigation, with the url left (none on the first) and the new one.
    std::function<void(const std::optional<QString>& from, const QString& to)> afterNavigation;
};

class PageStack;

class Router : public QWidget {
    Q_OBJECT
public:
    explicit Router(RouterConfig config, QWidget* parent = nullptr);
    ~Router() override;

    // The router of the window context sits in, or nullptr.
    static Router* of(const QWidget* context);

    // Navigates to an absolute url or one relative to the current path; guards and
    // redirects apply. Going to the url already shown does nothing.
    void go(const QString& url);
    // One entry back in the history (guards apply); nothing when there is none.
    void back();
    bool canGoBack() const { return history_.size() > 1; }
    // The platform's back request: closes an open dialog or sheet first, else goes back.
    void systemBack();

    QString currentUrl() const;
    QString currentPath() const;
    QStringList currentRouteNames() const;
    const QStringList& history() const { return history_; }

    // What is shown, for tests and diagnostics: the patterns of the pages from the bottom of
    // the stack to its top, a shell as "<shell>" followed by its own pages; the labels of the
    // guards the current route lies under.
    QStringList pageStack() const;
    QStringList currentGuards() const;
    // The innermost page on top and how it came in.
    QWidget* topScreen() const;
    RouteTransition topTransition() const;
    int topDurationMs() const;
    // Whether widget lies on a page of the current stack (not on one that is leaving).
    bool isShowing(const QWidget* widget) const;

signals:
    void locationChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Chain;
    enum class Kind { push, back };

    QString resolve(const QString& url) const;
    std::optional<Chain> matchUrl(const QString& url) const;
    QCoro::Task<> navigate(QString url, Kind kind);
    void commit(const Chain& chain, Kind kind);
    void attachToWindow();

    RouterConfig config_;
    QStringList history_;
    std::unique_ptr<Chain> current_;
    quint64 generation_ = 0;
    PageStack* pages_;
    QPointer<Navigator> navigator_;
    QPointer<QWidget> window_;
};

} // namespace vandrel
