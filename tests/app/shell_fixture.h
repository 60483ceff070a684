/*
 * Sets up a provider container and a bare window for shell tests. The overrides are fixed in the
 * constructor, before the container exists. A test then calls cacheAccounts if it needs saved
 * accounts, then show or showRouter, then go. router() dereferences shell, so it needs showRouter
 * to have run first.
 */
#pragma once

// A client on a window of its own for the shell's tests: a store in a fresh folder, a fake
// clock, lifecycle notifications the test sends itself, a chosen platform and an analytics
// client that keeps its events.

#include "custom_router.h"
#include "models/user.h"
#include "platform/analytics_client.h"
#include "platform/app_lifecycle.h"
#include "platform/clock.h"
#include "platform/host_platform.h"
#include "platform/store/hive_package.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "services/analytics_service.h"
#include "services/hive_service.h"
#include "state/user_auth_notifier.h"
#include "support/await_task.h"
#include "support/backend_fixture.h"
#include "support/settle.h"
#include "support/store_override.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace vandrel::testing {

inline UnlockedUserAuth unlockedUser(const QString& username)
{
    return UnlockedUserAuth(
        {.dek = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow"),
         .publicKey = QStringLiteral("PublicKeyOf") + username,
         .username = username,
         .token = QStringLiteral("token"),
         .id = 7,
         .guid = QStringLiteral("guid"),
         .email = username + QStringLiteral("@example.org"),
         .phone = QStringLiteral("+15550100"),
         .twoFactor = 0,
         .totalBytesPinned = 0});
}

using test::settle;

struct ShellFixture {
    explicit ShellFixture(Platform platform = Platform::Linux, std::vector<Override> extra = {})
    {
        // The theme is applied to the application before any widget is built.
        theme::applyTheme(*qApp);
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Reader) { return std::make_unique<test::ClockRef>(clock); }),
            test::storeIn(dir.path()),
            appLifecycleProvider.overrideWith([](Reader) { return std::make_unique<AppLifecycle>(); }),
            platformProvider.overrideWith([platform](Reader) { return platform; }),
            analyticsProvider.overrideWith([](Reader) { return std::make_unique<RecordingAnalyticsClient>(); }),
        };
        // The caller's extra overrides come after the fixture's own.
        for (auto& o : extra) overrides.push_back(std::move(o));
        c = std::make_unique<ProviderContainer>(std::move(overrides));
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        // Constructing the layout with the window as its argument installs it as the window's
        // layout, which the lines below and showRouter use.
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
        // Overlays such as alerts are hosted on this window and timed by the overridden clock.
        OverlayHost::install(window.get(), c->read(clockProvider));
    }

    Reader read() { return c->reader(); }
    UserAuthNotifier& auth() { return c->read(userAuthProvider); }
    AppLifecycle& lifecycle() { return c->read(appLifecycleProvider); }
    RecordingAnalyticsClient& analytics()
    {
        // A reference dynamic_cast throws std::bad_cast if an extra override put another analytics
        // client in place.
        return dynamic_cast<RecordingAnalyticsClient&>(c->read(analyticsProvider));
    }
    Router& router() { return *shell->router(); }

    // Accounts cached on this device (a phrase stored under each name).
    void cacheAccounts(const QStringList& usernames)
    {
        // awaitTask waits for each write, so the names are stored before any router starts.
        for (const QString& name : usernames)
            test::awaitTask(
                c->read(hiveServiceProvider).writeUsernameAndEncryptedMnemonic(name, QStringLiteral("sealed")));
    }

    // The router in the window, with the account state already set (no restore then).
    void show(const User& state)
    {
        auth().setState(state);
        showRouter();
    }
    void showRouter()
    {
        // The window, as the router's parent, owns it; shell is only a raw handle.
        shell = new CustomRouter(read(), window.get());
        window->layout()->addWidget(shell);
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        settle();
    }

    void go(const QString& url)
    {
        router().go(url);
        settle();
    }

    // Declared first, so the folder is created before the container that stores in it, and removed
    // only after the container, the window and the router are gone.
    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    CustomRouter* shell = nullptr;
};

} // namespace vandrel::testing
