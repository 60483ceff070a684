/*
 * Builds the application's root widget and the start-up sequence around it. startApplication sets
 * up push messages or the desktop window, initialises the store directory, shows the empty window
 * and waits for its first frame before theming it and adding an AppRoot. AppRoot follows the
 * biometric gate: an error becomes a one-time failure page with a quit button, while a value adds
 * the router once and, on the next event-loop turn, shows any notice of damaged stores as an
 * alert. It also ties the WebSocket to the app lifecycle, connecting on resume only for an
 * unlocked account and disconnecting on every other state.
 */
#include "app_root.h"

#include "custom_router.h"
#include "platform/clock.h"
#include "platform/fire_and_forget.h"
#include "platform/host_platform.h"
#include "platform/push_messaging.h"
#include "platform/store/box_error.h"
#include "platform/store/hive_package.h"
#include "platform/ui/first_frame.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "platform/ui/window_setup.h"
#include "services/firebase/push_handlers.h"
#include "services/hive_service.h"
#include "services/networking/web_socket_service.h"
#include "state/biometric_providers.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/message_page.h"
#include "views/components/modals/custom_alert_dialog.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel {

AppRoot::AppRoot(Reader read, QWidget* parent) : Screen(read, QStringLiteral("AppRoot"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&read(appLifecycleProvider), &AppLifecycle::stateChanged, this, &AppRoot::lifecycleChanged);
    // render() is also called once by hand right after the watch, so a gate that has already
    // settled at construction is handled without waiting for a change.
    watch(biometricAuthenticateProvider, &AppRoot::render);
    render();
}

void AppRoot::lifecycleChanged(AppLifecycleState state)
{
    WebSocketService& socket = read()(wsProvider);
    switch (state) {
    case AppLifecycleState::resumed:
        // Resuming reconnects only an unlocked account; a locked or logged-out one stays
        // disconnected here.
        if (read()(userAuthProvider).isUnlocked()) fireAndForget(socket.init(), "Connecting the WebSocket");
        return;
    // Every state other than resumed closes the socket, so the app holds no connection while it is
    // in the background or detached.
    case AppLifecycleState::inactive:
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
        fireAndForget(socket.disconnect(), "Closing the WebSocket");
        return;
    }
}

void AppRoot::render()
{
    const AsyncValue<bool>& gate = read()(biometricAuthenticateProvider).state();
    // The error is checked before the router, so a later error still shows the failure page even
    // when the router already exists.
    if (gate.hasError()) {
        showFailure(gate.errorOrNull());
        return;
    }
    // A gate still loading (no value yet) returns here, and so does any gate change once router_
    // is set, so the router is made at most once.
    if (!gate.hasValue() || router_) return;
    router_ = new CustomRouter(read(), this);
    router_->setObjectName(QStringLiteral("CustomRouterKey"));
    layout()->addWidget(router_);
    // On the next turn, once start-up has shown the window.
    QTimer::singleShot(0, this, &AppRoot::tellOfDamagedStores);
}

void AppRoot::tellOfDamagedStores()
{
    const QString notice = read()(hiveServiceProvider).takeDamageNotice();
    // An empty notice means nothing to report, and no dialog is shown.
    if (notice.isEmpty()) return;
    qWarning().noquote() << notice;
    showAlertDialog(this, {.title = QStringLiteral("Some saved data could not be read"),
                           .body = notice,
                           .key = QStringLiteral("DamagedStoresAlertKey")});
}

// Rethrows the stored exception to pick a message by its type. Catch clauses are tried top to
// bottom, so the two store errors are matched before the general Exception and std::exception
// cases, and anything else gets a fixed text. Only the held-elsewhere case sets alreadyRunning,
// which later picks the lock icon and the canary tint.
AppRoot::Failure AppRoot::describe(std::exception_ptr failure)
{
    const QString unreadable = QStringLiteral("What this device has saved could not be read: %1");
    try {
        std::rethrow_exception(failure);
    } catch (const BoxHeldElsewhereError&) {
        return {true, QStringLiteral("Vandrel is already running"),
                QStringLiteral(
                    "Another window of Vandrel has this device's vault open. Close it, then start Vandrel again.")};
    } catch (const BoxFileRefusedError& e) {
        return {false, QStringLiteral("Vandrel could not start"),
                e.message() + QStringLiteral(" Move it out of the folder, then start Vandrel again.")};
    } catch (const Exception& e) {
        return {false, QStringLiteral("Vandrel could not start"), unreadable.arg(e.message())};
    } catch (const std::exception& e) {
        return {false, QStringLiteral("Vandrel could not start"), unreadable.arg(QString::fromUtf8(e.what()))};
    } catch (...) {
        return {false, QStringLiteral("Vandrel could not start"),
                QStringLiteral("What this device has saved could not be read.")};
    }
}

void AppRoot::showFailure(std::exception_ptr failure)
{
    // Only the first failure builds a page; later ones are neither described nor logged.
    if (failure_) return;
    const Failure what = describe(failure);
    qWarning().noquote() << what.title + QStringLiteral(": ") + what.body;

    failure_ = new QWidget(this);
    failure_->setObjectName(QStringLiteral("StartupFailure"));
    auto* text = new QLabel(what.body);
    text->setObjectName(QStringLiteral("StartupFailureBody"));
    theme::applyText(text, theme::body());
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* quit = new PillButton({.color = theme::color(kSeafoamAccentColor),
                                 .secondColor = theme::color(kMintAccentColor),
                                 .label = QStringLiteral("QUIT"),
                                 .height = 50,
                                 .width = 160,
                                 .onTap = [] { QCoreApplication::quit(); }});
    quit->setObjectName(QStringLiteral("StartupFailureQuitButton"));
    layOutMessagePage(failure_,
                      {.icon = what.alreadyRunning ? QStringLiteral("lock") : QStringLiteral("error_outline"),
                       .tint = theme::color(what.alreadyRunning ? kCanaryAccentColor : kSunsetAccentColor),
                       .title = what.title,
                       .titleKey = QStringLiteral("StartupFailureTitle")},
                      {{text}, {quit, theme::kGapLarge, true}});
    layout()->addWidget(failure_);
    // Focus goes to QUIT so it can be pressed from the keyboard at once.
    quit->setFocus(Qt::OtherFocusReason);
}

void AppRoot::paintEvent(QPaintEvent*)
{
    // The whole rect is filled on every paint, so any area not covered by the router or the
    // failure page shows the dark background.
    QPainter(this).fillRect(rect(), theme::color(kDarkBlackberryBackgroundColor));
}

QString documentsDirectory()
{
#ifdef VANDREL_DEV_OVERRIDES
    // Only builds with VANDREL_DEV_OVERRIDES read this variable; when it is unset or empty, the
    // platform's documents location is used.
    const QString overridden = qEnvironmentVariable("VANDREL_DOCUMENTS_DIR");
    if (!overridden.isEmpty()) return overridden;
#endif
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

namespace {

QCoro::Task<> setUpPushMessaging(Reader read)
{
    PushMessaging& push = read(pushMessagingProvider);
    // initialize is awaited outside the try, so its failure propagates to startApplication; only
    // the steps after it are caught and logged.
    co_await push.initialize();
    // Notifications are a nicety: whatever goes wrong from here on, start-up goes on.
    try {
        const bool granted = co_await push.requestPermission();
        // When permission is refused, neither message handler is registered.
        if (!granted) co_return;
        push.onBackgroundMessage([](const PushMessage& message) {
            fireAndForget(firebaseMessagingBackgroundHandler(message), "A push message");
        });
        push.onForegroundMessage([](const PushMessage& message) {
            fireAndForget(firebaseMessagingMessageHandler(message), "A push message");
        });
    } catch (const std::exception& e) {
        qWarning().noquote() << "Push messages are off:" << e.what();
    }
}

} // namespace

QCoro::Task<AppRoot*> startApplication(Reader read, QWidget& window, QString storeDirectory)
{
    // Phones set up push messages, and every other platform configures the desktop window; either
    // step finishes before the store is initialised.
    if (isPhone(read(platformProvider)))
        co_await setUpPushMessaging(read);
    else
        co_await configureDesktopWindow(read, window);
    read(hivePackageProvider).init(storeDirectory);

    OverlayHost::install(&window, read);
    // A layout is added only when the window has none, so that AppRoot can be placed into it
    // below.
    if (!window.layout()) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The window first, as dark and empty as the root view while the account is restored; the
    // fonts, the style sheet and the screens follow once that frame is out.
    window.show();
    co_await firstFrameOut(window, read(clockProvider));
    theme::applyTheme(*qApp);
    auto* root = new AppRoot(read, &window);
    window.layout()->addWidget(root);
    root->show();
    // Only a QtAppLifecycle is given the window handle; any other AppLifecycle is left as it is.
    if (auto* lifecycle = dynamic_cast<QtAppLifecycle*>(&read(appLifecycleProvider)))
        lifecycle->watchWindow(window.windowHandle());
    co_return root;
}

} // namespace vandrel
