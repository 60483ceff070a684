#pragma once

// A client on a shown window of its own, for the tests of screens, controls and the shell:
// the theme, a store in a fresh folder, a fake clock (the local backend's, when the test has
// one), lifecycle notifications the test sends itself, a chosen platform, an analytics client
// that keeps its events, a file chooser and alert dialogs told their next answers. Either
// controls are put on a page of the window (add), or the whole router is shown (show, open).
// Windows that must outlive their test are kept in KeptWindows.

#include "app_root.h"
#include "custom_router.h"
#include "models/user.h"
#include "platform/alert_answers.h"
#include "platform/analytics_client.h"
#include "platform/app_lifecycle.h"
#include "platform/clock.h"
#include "platform/file_picker.h"
#include "platform/host_platform.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/router.h"
#include "platform/ui/theme.h"
#include "services/analytics_service.h"
#include "services/file_service.h"
#include "services/hive_service.h"
#include "state/user_auth_notifier.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "support/settle.h"
#include "support/store_override.h"
#include "views/components/modals/window_dialogs.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace vandrel::test {

// An unlocked account that exists on no backend, for screens that only render it.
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

struct ScreenOptions {
    Platform platform = Platform::Linux;
    std::vector<Override> overrides;
    // The session whose local backend the client talks to: the client then runs on its clock.
    ClientSession* session = nullptr;
    QSize size = QSize(900, 700);
};

struct ScreenFixture {
    explicit ScreenFixture(ScreenOptions options = {})
        : session(options.session), clock(options.session ? options.session->clock : ownClock)
    {
        theme::applyTheme(*qApp);
        const Platform platform = options.platform;
        // Services show their alerts and register prompt on this window, as in the application;
        // the fixture's own entries come after them, so the scripted file chooser wins.
        std::vector<Override> overrides = windowHookOverrides(windowDialogs());
        overrides.insert(
            overrides.end(),
            {
                clockOverride(clock),
                storeIn(dir.path()),
                appLifecycleProvider.overrideWith([](Reader) { return std::make_unique<AppLifecycle>(); }),
                platformProvider.overrideWith([platform](Reader) { return platform; }),
                analyticsProvider.overrideWith([](Reader) { return std::make_unique<RecordingAnalyticsClient>(); }),
                filePickerPackageProvider.overrideWith([](Reader) { return std::make_unique<ScriptedFilePicker>(); }),
                getPrivateCopiesDirectoryProvider.overrideWith([this](Reader) {
                    return GetPrivateCopiesDirectory([this]() -> QCoro::Task<QString> { co_return copiesDir(); });
                }),
            });
        for (auto& o : options.overrides) overrides.push_back(std::move(o));
        c = std::make_unique<ProviderContainer>(std::move(overrides));
        window = std::make_unique<QWidget>();
        window->resize(options.size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = &OverlayHost::install(window.get(), c->reader());
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    // The window and the container go once the work they gave the pool has come back.
    ~ScreenFixture() { finishPoolWork(); }
    ScreenFixture(const ScreenFixture&) = delete;
    ScreenFixture& operator=(const ScreenFixture&) = delete;

    Reader read() { return c->reader(); }
    // The private folder of the decrypted copies, in the fixture's folder.
    QString copiesDir() const { return dir.filePath(QStringLiteral("copies")); }
    UserAuthNotifier& auth() { return c->read(userAuthProvider); }
    AppLifecycle& lifecycle() { return c->read(appLifecycleProvider); }
    RecordingAnalyticsClient& analytics()
    {
        return dynamic_cast<RecordingAnalyticsClient&>(c->read(analyticsProvider));
    }
    AlertAnswers& alerts() { return c->read(alertAnswersProvider); }
    ScriptedFilePicker& files() { return dynamic_cast<ScriptedFilePicker&>(c->read(filePickerPackageProvider)); }

    // A page in the window that plays the calling screen of controls and dialogs.
    QWidget* page()
    {
        if (!page_) {
            page_ = new QWidget(window.get());
            pageLayout_ = new QVBoxLayout(page_);
            window->layout()->addWidget(page_);
            page_->show();
        }
        return page_;
    }
    // Puts a control on the page, shown at once.
    template <typename W>
    W* add(W* widget)
    {
        page();
        pageLayout_->addWidget(widget);
        widget->show();
        return widget;
    }

    // Accounts cached on this device (a phrase stored under each name).
    void cacheAccounts(const QStringList& usernames)
    {
        for (const QString& name : usernames)
            awaitTask(c->read(hiveServiceProvider).writeUsernameAndEncryptedMnemonic(name, QStringLiteral("sealed")));
    }

    // The router in the window, with the account state already set (no restore then).
    void show(const User& state)
    {
        auth().setState(state);
        showRouter();
    }
    void showRouter()
    {
        shell = new CustomRouter(read(), window.get());
        window->layout()->addWidget(shell);
        shell->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        settle();
    }

    // The application itself on this window, as main starts it: the window's set-up, the
    // stores in this fixture's folder, the root view restoring the account, then the router.
    AppRoot* startApp()
    {
        root = awaitTask(startApplication(read(), *window, dir.path()));
        host = &OverlayHost::of(window.get());
        settle();
        return root;
    }
    // The router shown, by the application or by showRouter.
    Router& router() { return root ? *root->router()->router() : *shell->router(); }

    void go(const QString& url)
    {
        router().go(url);
        settle();
    }
    // The router (shown on first use) at url, once its page has come in.
    void open(const QString& url)
    {
        if (!shell && !root) showRouter();
        go(url);
    }

    // What the window shows now, overlays included.
    QImage grab()
    {
        settle();
        return window->grab().toImage();
    }

    ClientSession* session;
    QTemporaryDir dir;
    FakeClock ownClock;
    FakeClock& clock;
    std::unique_ptr<ProviderContainer> c;
    std::unique_ptr<QWidget> window;
    OverlayHost* host = nullptr;
    CustomRouter* shell = nullptr;
    AppRoot* root = nullptr;

private:
    QWidget* page_ = nullptr;
    QVBoxLayout* pageLayout_ = nullptr;
};

// Every window the tests of a program opened on one session. The windows stay to the end of the
// program, since an unlocked account goes on loading behind a test; each new one hides the others.
class KeptWindows {
public:
    explicit KeptWindows(ClientSession& session) : session_(session) {}

    ScreenFixture& open(ScreenOptions options = {})
    {
        for (auto& kept : windows_) kept->window->hide();
        options.session = &session_;
        windows_.push_back(std::make_unique<ScreenFixture>(std::move(options)));
        return *windows_.back();
    }

private:
    ClientSession& session_;
    std::vector<std::unique_ptr<ScreenFixture>> windows_;
};

// Records where the controls sent the window.
class RecordingNavigator final : public Navigator {
public:
    using Navigator::Navigator;

    QString currentPath() const override { return path; }
    QStringList currentRouteNames() const override { return names; }
    void go(const QString& to) override
    {
        visited.append(to);
        path = to;
        emit locationChanged();
    }
    void back() override { ++backs; }

    void setLocation(const QString& to, const QStringList& routeNames = {})
    {
        path = to;
        names = routeNames;
        emit locationChanged();
    }

    QString path = QStringLiteral("/");
    QStringList names;
    QStringList visited;
    int backs = 0;
};

} // namespace vandrel::test
