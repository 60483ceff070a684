/*
 * Assembles the application's route table and the widget that hosts a Router over it. Each route
 * gets a builder made from a Page, which constructs its screen anew on every visit and, for
 * screens marked to lock, wraps it in a TimerLockGuard; fade and slide differ only in transition
 * and duration. Before every move lockCheck runs, AccountGuard also runs for everything nested
 * under it, and FileGuard runs for the details route. AccountGuard and lockCheck end in
 * lockRedirect, while FileGuard sends an unknown file home. On phones each finished navigation is
 * reported to analytics under the names pathToAlias gives.
 */
#include "custom_router.h"

#include "platform/fire_and_forget.h"
#include "platform/host_platform.h"
#include "routes.h"
#include "services/analytics_service.h"
#include "services/hive_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/user_auth_notifier.h"
#include "views/components/screen_scaffold.h"
#include "views/components/timer_lock_guard.h"
#include "views/screens/authentication/enter_mnemonic_page.h"
#include "views/screens/authentication/landing_page.h"
#include "views/screens/authentication/lock_screen.h"
#include "views/screens/authentication/login_page.h"
#include "views/screens/authentication/mnemonic_pages.h"
#include "views/screens/authentication/register_pages.h"
#include "views/screens/authentication/reset_password_page.h"
#include "views/screens/authentication/sms_verification_pages.h"
#include "views/screens/details/file_details.h"
#include "views/screens/home/home_page.h"
#include "views/screens/my_vault/my_vault_filesystem_page.h"
#include "views/screens/post/post_pages.h"
#include "views/screens/search/search_page.h"
#include "views/screens/settings/settings_billing_page.h"
#include "views/screens/settings/settings_page.h"
#include "views/screens/settings/settings_profile_page.h"
#include "views/screens/shared_vaults/shared_vault_filesystem_page.h"
#include "views/screens/tour/onboarding_tour.h"
#include "views/screens/tour/tour_page.h"

#include <QVBoxLayout>

namespace vandrel {

namespace {

// What a route shows, built anew for each visit. Vault and settings screens are wrapped in
// the background lock.
struct Page {
    // Takes both the reader and the match, so screens with path parameters can read them; the
    // others never see the match.
    std::function<QWidget*(Reader, const RouteMatch&)> make;
    // With yes, build wraps the new screen in a TimerLockGuard.
    LockWhenBackgrounded lock;
};

// A screen: it carries its own key and is built from the reader, and from the route's match
// when it takes one (the path parameters "reqId" and "publicKey").
template <typename S>
Page screen(LockWhenBackgrounded lock)
{
    // The lambda captures nothing because S is fixed at compile time, so the Page can be copied
    // freely into each builder.
    return {[](Reader read, const RouteMatch& match) -> QWidget* {
                // A constructor taking (Reader, const RouteMatch&) is chosen whenever S has one;
                // otherwise S(read) is built and the match is dropped.
                if constexpr (std::is_constructible_v<S, Reader, const RouteMatch&>)
                    return new S(read, match);
                else
                    return new S(read);
            },
            lock};
}

std::function<QWidget*(const RouteMatch&)> build(Reader read, Page page)
{
    // read and page are copied into the builder, so the route keeps them after routes() returns.
    return [read, page](const RouteMatch& match) -> QWidget* {
        QWidget* screen = page.make(read, match);
        if (page.lock == LockWhenBackgrounded::no) return screen;
        // The guard takes the screen it wraps, and the route then shows the guard instead of the
        // bare screen.
        return new TimerLockGuard(read, screen);
    };
}

RouteDef fade(Reader read, QString path, Page page, std::vector<RouteDef> stacked = {})
{
    // Fades last kFadeDurationMs (150 ms), and the stacked routes nest below this path.
    return screenRoute(std::move(path), build(read, std::move(page)), fadeTransition, kFadeDurationMs,
                       std::move(stacked));
}

RouteDef slide(Reader read, QString path, Page page, std::vector<RouteDef> stacked = {}, QString name = {})
{
    // Slides last defaultDuration (200 ms) and may carry a route name, as the shared-vault pattern
    // does.
    return screenRoute(std::move(path), build(read, std::move(page)), slideLeftTransition, defaultDuration,
                       std::move(stacked), std::move(name));
}

QCoro::Task<Redirect> accountGuard(Reader read, RouteMatch to)
{
    // Started without awaiting, so the settings listener never holds up navigation; its failures
    // go to fireAndForget under this label.
    fireAndForget(read(hiveServiceProvider).listenToGlobalSettings(), "Listening to the device settings");
    // The account state is refreshed from the cache before the lock check, so isLocked inside
    // lockRedirect sees the restored state.
    co_await read(userAuthProvider).updateBasedOnCacheState();
    co_return CustomRouter::lockRedirect(read, to.url);
}

QCoro::Task<Redirect> fileGuard(Reader read, RouteMatch to)
{
    // A missing "reqId" reads as an empty string, which is looked up like any other id.
    const std::optional<IpfsFile> file = read(singleIpfsFile(to.pathParameters.value(QStringLiteral("reqId"))));
    // An unknown file sends the user home instead of opening a details screen with nothing to
    // show.
    if (!file) co_return routes::home;
    co_return std::nullopt;
}

QCoro::Task<Redirect> lockCheck(Reader read, RouteMatch to)
{
    // Runs before every navigation, including the login and registration routes outside
    // AccountGuard, so a locked account reaches only the allowed paths.
    co_return CustomRouter::lockRedirect(read, to.url);
}

} // namespace

std::vector<RouteDef> CustomRouter::routes(Reader read)
{
    auto scaffold = [read](QWidget* pages) -> QWidget* { return new ScreenScaffold(read, pages); };
    auto account = [read](RouteMatch to) { return accountGuard(read, std::move(to)); };
    auto files = [read](RouteMatch to) { return fileGuard(read, std::move(to)); };
    // Short names for the two lock settings keep the table below readable.
    constexpr auto locks = LockWhenBackgrounded::yes;
    constexpr auto stays = LockWhenBackgrounded::no;
    // Home, search and settings share the scaffold shell, and the search route stacks the two
    // filesystem screens. The login, mnemonic, SMS, registration and password-reset routes sit
    // outside AccountGuard, so opening them skips the cache refresh it does.
    return {
        guardRoute(QStringLiteral("AccountGuard"), account,
                   {
                       shellRoute(scaffold,
                                  {
                                      fade(read, routes::home, vandrel::screen<HomePage>(locks)),
                                      fade(read, routes::search, vandrel::screen<SearchPage>(locks),
                                           {
                                               fade(read, routes::myVaultFilesystem,
                                                    vandrel::screen<MyVaultFilesystemPage>(locks)),
                                               slide(read, routes::vaultFilesystemPattern,
                                                     vandrel::screen<SharedVaultFilesystemPage>(locks), {},
                                                     routes::vaultFilesystemName),
                                           }),
                                      fade(read, routes::settings, vandrel::screen<SettingsPage>(locks)),
                                  }),
                       fade(read, routes::lockScreen, vandrel::screen<LockScreen>(stays)),
                       guardRoute(QStringLiteral("FileGuard"), files,
                                  {slide(read, routes::detailsPattern, vandrel::screen<FileDetails>(locks))},
                                  GuardRuns::onEveryMove),
                       slide(read, routes::landing, vandrel::screen<LandingPage>(stays)),
                       fade(read, routes::onboarding, vandrel::screen<OnboardingTour>(stays)),
                       slide(read, routes::confirmationPage, vandrel::screen<ConfirmationPage>(stays),
                             {
                                 slide(read, routes::postSuccess, vandrel::screen<PostSuccessPage>(locks)),
                                 slide(read, routes::tour, vandrel::screen<TourPage>(stays)),
                             }),
                       slide(read, routes::settingsProfile, vandrel::screen<SettingsProfilePage>(locks)),
                       slide(read, routes::settingsBilling, vandrel::screen<SettingsBillingPage>(locks)),
                   }),
        slide(read, routes::login, vandrel::screen<LoginPage>(stays)),
        slide(read, routes::enterMnemonic, vandrel::screen<EnterMnemonicPage>(stays)),
        slide(read, routes::forgotMnemonic, vandrel::screen<ForgotMnemonicPage>(stays)),
        slide(read, routes::key, vandrel::screen<ViewMnemonicPage>(stays)),
        slide(read, routes::loginSmsVerify, vandrel::screen<LoginVerificationPage>(stays)),
        slide(read, routes::registerSmsVerify, vandrel::screen<RegisterVerificationPage>(stays)),
        slide(read, routes::registerPage, vandrel::screen<RegisterPage>(stays),
              {slide(read, routes::registerTwo, vandrel::screen<RegisterTwoPage>(stays))}),
        slide(read, routes::passwordReset, vandrel::screen<ResetPasswordPage>(stays)),
    };
}

Redirect CustomRouter::lockRedirect(Reader read, const QString& url)
{
    // The url is compared whole against routes::allowedWhileLocked, so it must equal an entry
    // exactly. An unlocked account is never redirected.
    if (read(userAuthProvider).isLocked() && !routes::allowedWhileLocked.contains(url)) return routes::lockScreen;
    return std::nullopt;
}

CustomRouter::CustomRouter(Reader read, QWidget* parent) : QWidget(parent)
{
    RouterConfig config;
    config.routes = routes(read);
    // Opening at home means the first navigation passes through AccountGuard and lockCheck.
    config.initialUrl = routes::home;
    config.beforeEveryNavigation = [read](RouteMatch to) { return lockCheck(read, std::move(to)); };
    // Page events are a phone's only; elsewhere nothing follows a navigation.
    if (isPhone(read(platformProvider)))
        config.afterNavigation = [read](const std::optional<QString>& from, const QString& to) {
            // Installed only on phones, and logAnalytics checks isPhone again itself.
            logAnalytics(read, from, to);
        };
    router_ = new Router(std::move(config), this);
    // Gives the inner router a fixed object name, so it can be looked up by name.
    router_->setObjectName(QStringLiteral("VRouterKey"));
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the router fill this widget entirely.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router_);
}

void CustomRouter::logAnalytics(Reader read, const std::optional<QString>& from, const QString& to)
{
    // Checked again here, so a direct call on any other platform does nothing.
    if (!isPhone(read(platformProvider))) return;
    // Slashes are stripped from both names; for example, an unlisted "/a/b" becomes "Unknown: ab".
    const QString fromAlias = pathToAlias(from).remove(u'/');
    const QString toAlias = pathToAlias(to).remove(u'/');
    // Nothing is sent when no analytics client is available. The event takes its name from the
    // destination's alias.
    if (AnalyticsClient* client = availableAnalytics(read))
        fireAndForget(client->logEvent(toAlias, {{QStringLiteral("from"), fromAlias}, {QStringLiteral("to"), toAlias}}),
                      "Analytics");
}

QString pathToAlias(const std::optional<QString>& path)
{
    // A navigation with no origin is reported as coming from "Unknown".
    if (!path) return QStringLiteral("Unknown");
    const QString& p = *path;
    if (p == routes::home) return QStringLiteral("home");
    if (p == routes::landing) return QStringLiteral("landing");
    // Details paths carry the request id after the prefix, so a prefix match is used.
    if (p.startsWith(routes::detailsPrefix)) return QStringLiteral("fileDetails");
    if (p == routes::confirmationPage) return QStringLiteral("confirmationPage");
    if (p == routes::passwordReset) return QStringLiteral("passwordResetPage");
    if (p == routes::login) return QStringLiteral("loginPage");
    // Order matters here: a path that contains routes::registerPage and any '2' falls through to
    // the routes::registerTwo check below.
    if (p.contains(routes::registerPage) && !p.contains(u'2')) return QStringLiteral("registerPage");
    if (p.contains(routes::registerTwo)) return QStringLiteral("register2Page");
    if (p == routes::settingsBilling) return QStringLiteral("settingsBillingPage");
    if (p == routes::settingsProfile) return QStringLiteral("settingsProfilePage");
    if (p == routes::tour) return QStringLiteral("tourPage");
    if (p == routes::enterMnemonic) return QStringLiteral("enter_mnemonic");
    if (p == routes::forgotMnemonic) return QStringLiteral("forgot_mnemonic");
    if (p == routes::key) return QStringLiteral("show_key");
    if (p == routes::settings) return QStringLiteral("settings");
    if (p == routes::search) return QStringLiteral("search");
    // Shared-vault paths carry a parameter after the prefix, so they too are matched by prefix.
    if (p.startsWith(routes::vaultFilesystemPrefix)) return QStringLiteral("vaultFilesystem");
    // Unlisted paths keep their full text after the label.
    return QStringLiteral("Unknown: ") + p;
}

} // namespace vandrel
