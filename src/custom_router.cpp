#include "custom_router.h"

#include "platform/fire_and_forget.h"
#include "platform/host_platform.h"
#include "services/analytics_service.h"
#include "services/hive_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/user_auth_notifier.h"
#include "views/components/screen_scaffold.h"
#include "views/components/timer_lock_guard.h"
#include "views/screens/placeholder_page.h"

#include <QVBoxLayout>

namespace vandrel {

const QStringList kPathsAllowedWhileLocked{QStringLiteral("/lock_screen"), QStringLiteral("/enter_mnemonic"),
                                           QStringLiteral("/password_reset"), QStringLiteral("/forgot_mnemonic"),
                                           QStringLiteral("/login/sms_verify")};

namespace {

const QString kLockScreenPath = QStringLiteral("/lock_screen");

// How a route builds its screen: until a screen's own issue lands, a placeholder that carries
// the route's key. Vault and settings screens are wrapped in the background lock.
struct Screen {
    QString title;
    QString key;
    bool lockTimer = false;
};

std::function<QWidget*(const RouteMatch&)> build(Reader read, Screen screen)
{
    return [read, screen](const RouteMatch& match) -> QWidget* {
        QWidget* page = new PlaceholderPage(screen.title, screen.key, match.path);
        if (!screen.lockTimer) return page;
        return new TimerLockGuard(read, page);
    };
}

RouteDef fade(Reader read, QString path, Screen screen, std::vector<RouteDef> stacked = {})
{
    return screenRoute(std::move(path), build(read, std::move(screen)), fadeTransition, kFadeDurationMs,
                       std::move(stacked));
}

RouteDef slide(Reader read, QString path, Screen screen, std::vector<RouteDef> stacked = {}, QString name = {})
{
    return screenRoute(std::move(path), build(read, std::move(screen)), slideLeftTransition, defaultDuration,
                       std::move(stacked), std::move(name));
}

QCoro::Task<Redirect> accountGuard(Reader read, RouteMatch to)
{
    fireAndForget(read(hiveServiceProvider).listenToGlobalSettings(), "Listening to the device settings");
    co_await read(userAuthProvider).updateBasedOnCacheState();
    co_return CustomRouter::lockRedirect(read, to.url);
}

QCoro::Task<Redirect> fileGuard(Reader read, RouteMatch to)
{
    const std::optional<IpfsFile> file = read(singleIpfsFile(to.pathParameters.value(QStringLiteral("reqId"))));
    if (!file) co_return QStringLiteral("/");
    co_return std::nullopt;
}

QCoro::Task<Redirect> lockCheck(Reader read, RouteMatch to)
{
    co_return CustomRouter::lockRedirect(read, to.url);
}

} // namespace

std::vector<RouteDef> CustomRouter::routes(Reader read)
{
    auto scaffold = [read](QWidget* pages) -> QWidget* { return new ScreenScaffold(read, pages); };
    auto account = [read](RouteMatch to) { return accountGuard(read, std::move(to)); };
    auto files = [read](RouteMatch to) { return fileGuard(read, std::move(to)); };
    return {
        guardRoute(
            QStringLiteral("AccountGuard"), account,
            {
                shellRoute(
                    scaffold,
                    {
                        fade(read, "/", {"Home", "HomePageKey", true}),
                        fade(read, "/search", {"Vault", "SearchPageKey", true},
                             {
                                 fade(read, "/myVaultFilesystem", {"My Private Vault", "MyVaultPageKey", true}),
                                 slide(read, "/vaultFilesystem/:publicKey", {"Shared Vault", "FolderListPageKey", true},
                                       {}, QStringLiteral("vaultFilesystem")),
                             }),
                        fade(read, "/settings", {"Settings", "SettingsPageKey", true}),
                    }),
                fade(read, kLockScreenPath, {"Lock Screen", "LockScreen"}),
                guardRoute(QStringLiteral("FileGuard"), files,
                           {slide(read, "/details/:reqId", {"File Details", "TransactionDetailKey", true})}, true),
                slide(read, "/landing", {"Welcome", "LandingPageKey"}),
                fade(read, "/onboarding", {"Onboarding", "OnboardingTourKey"}),
                slide(read, "/post/confirmationPage", {"Confirm Upload", ""},
                      {
                          slide(read, "/post_success", {"Upload Complete", "PostSuccessPageKey", true}),
                          slide(read, "/tour", {"Tour", "TourPageKey"}),
                      }),
                slide(read, "/settings_profile", {"Profile", "SettingsProfilePageKey", true}),
                slide(read, "/settings_billing", {"Storage and Links", "BillingPageKey", true}),
            }),
        slide(read, "/login", {"Log In", "LoginPage"}),
        slide(read, "/enter_mnemonic", {"Enter Recovery Phrase", "EnterMnemonicPage"}),
        slide(read, "/forgot_mnemonic", {"Forgot Recovery Phrase", "ForgotMnemonicPage"}),
        slide(read, "/key", {"Your Recovery Phrase", ""}),
        slide(read, "/login/sms_verify", {"Verify Login", "LoginVerificationKey"}),
        slide(read, "/register/sms_verify", {"Verify Registration", "RegisterVerificationKey"}),
        slide(read, "/register", {"Register", "RegisterPageKey"},
              {slide(read, "register2", {"Register, Step Two", ""})}),
        slide(read, "/password_reset", {"Reset Password", ""}),
    };
}

Redirect CustomRouter::lockRedirect(Reader read, const QString& url)
{
    if (read(userAuthProvider).isLocked() && !kPathsAllowedWhileLocked.contains(url)) return kLockScreenPath;
    return std::nullopt;
}

CustomRouter::CustomRouter(Reader read, QWidget* parent) : QWidget(parent)
{
    RouterConfig config;
    config.routes = routes(read);
    config.initialUrl = QStringLiteral("/");
    config.beforeEveryNavigation = [read](RouteMatch to) { return lockCheck(read, std::move(to)); };
    // Page events are a phone's only; elsewhere nothing follows a navigation.
    if (isPhone(read(platformProvider)))
        config.afterNavigation = [read](const std::optional<QString>& from, const QString& to) {
            logAnalytics(read, from, to);
        };
    router_ = new Router(std::move(config), this);
    router_->setObjectName(QStringLiteral("VRouterKey"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router_);
}

namespace {
// The analytics client once it is there, or nothing.
AnalyticsClient* availableAnalytics(Reader read)
{
    const AsyncValue<std::shared_ptr<AnalyticsObserver>> observer = read(firebaseAnalyticsObserverProvider);
    const std::shared_ptr<AnalyticsObserver>* ready = observer.valueOrNull();
    return ready ? &(*ready)->client() : nullptr;
}
} // namespace

void CustomRouter::logAnalytics(Reader read, const std::optional<QString>& from, const QString& to)
{
    if (!isPhone(read(platformProvider))) return;
    const QString fromAlias = pathToAlias(from).remove(u'/');
    const QString toAlias = pathToAlias(to).remove(u'/');
    if (AnalyticsClient* client = availableAnalytics(read))
        fireAndForget(client->logEvent(toAlias, {{QStringLiteral("from"), fromAlias}, {QStringLiteral("to"), toAlias}}),
                      "Analytics");
}

QString pathToAlias(const std::optional<QString>& path)
{
    if (!path) return QStringLiteral("Unknown");
    const QString& p = *path;
    if (p == u"/") return QStringLiteral("home");
    if (p == u"/landing") return QStringLiteral("landing");
    if (p.startsWith(u"/details/")) return QStringLiteral("fileDetails");
    if (p == u"/post/confirmationPage") return QStringLiteral("confirmationPage");
    if (p == u"/password_reset") return QStringLiteral("passwordResetPage");
    if (p == u"/login") return QStringLiteral("loginPage");
    if (p.contains(u"/register") && !p.contains(u'2')) return QStringLiteral("registerPage");
    if (p.contains(u"register2")) return QStringLiteral("register2Page");
    if (p == u"/settings_billing") return QStringLiteral("settingsBillingPage");
    if (p == u"/settings_profile") return QStringLiteral("settingsProfilePage");
    if (p == u"/tour") return QStringLiteral("tourPage");
    if (p == u"/enter_mnemonic") return QStringLiteral("enter_mnemonic");
    if (p == u"/forgot_mnemonic") return QStringLiteral("forgot_mnemonic");
    if (p == u"/key") return QStringLiteral("show_key");
    if (p == u"/settings") return QStringLiteral("settings");
    if (p == u"/search") return QStringLiteral("search");
    if (p.startsWith(u"/vaultFilesystem/")) return QStringLiteral("vaultFilesystem");
    return QStringLiteral("Unknown: ") + p;
}

bool logPageView(Reader read, const QString& name)
{
    if (!isPhone(read(platformProvider))) return false;
    if (AnalyticsClient* client = availableAnalytics(read))
        fireAndForget(client->logEvent(QString(name).remove(u'/')), "Analytics");
    return true;
}

} // namespace vandrel
