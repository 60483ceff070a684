// Starts the real application shell in a chosen state and saves a screenshot of its window,
// so the shell's look can be checked at the window sizes the client supports:
//
//   xvfb-run -s "-screen 0 1400x900x24" build/tools/shell-gallery/vandrel-shell-gallery
//       --page home --size 900x700 --out shots/home-900.png
//
// Pages: home (anonymous use), lock (accounts saved on the device), autolock (an unlocked
// account on home, 900 s in the background, on a clock moved by hand), alert, register (the
// file pipeline's register prompt), running (another copy holds the store).

#include "app_root.h"
#include "platform/alert_presenter.h"
#include "platform/app_lifecycle.h"
#include "platform/clock.h"
#include "platform/fire_and_forget.h"
#include "platform/register_prompt.h"
#include "platform/store/hive_package.h"
#include "platform/ui/theme.h"
#include "platform/ui/window_hooks.h"
#include "services/hive_service.h"
#include "services/lock_timer_service.h"
#include "state/user_auth_notifier.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

using namespace vandrel;

namespace {

QCoro::Task<> prepare(Reader read, QString page, QWidget& window, QString store)
{
    if (page == u"lock" || page == u"autolock") {
        HiveService& hive = read(hiveServiceProvider);
        read(hivePackageProvider).init(store);
        const QString name = QStringLiteral("alice");
        const QString sealed = QStringLiteral("sealed");
        co_await hive.writeUsernameAndEncryptedMnemonic(name, sealed);
    }
    AppRoot* root = co_await startApplication(read, window, store);
    if (page == u"autolock") {
        // As if the lock screen had been passed, then the window left on home.
        read(userAuthProvider)
            .setState(UnlockedUserAuth(
                {.dek = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow"),
                 .publicKey = QStringLiteral("PublicKeyOfAlice"),
                 .username = QStringLiteral("alice"),
                 .token = QStringLiteral("token"),
                 .email = QStringLiteral("alice@example.org"),
                 .phone = QStringLiteral("+15550100")}));
        root->router()->router()->go(QStringLiteral("/"));
        read(appLifecycleProvider).notify(AppLifecycleState::paused);
        const QString before = root->router()->router()->currentPath();
        static_cast<FakeClock&>(read(clockProvider)).advance(kBackgroundLockDelay);
        qInfo().noquote() << "Background lock:" << before << "->" << root->router()->router()->currentPath() << "with"
                          << read(userAuthProvider).state().toString();
    }
    if (page == u"alert")
        read(alertPresenterProvider)
            .showAlert(nullptr, QStringLiteral("No Internet"),
                       QStringLiteral("Please check your internet connection and try again."));
    if (page == u"register") fireAndForget(read(registerPromptProvider).show(nullptr, kRegisterPromptPrivateKeyBody));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({"page", "home, lock, autolock, alert, register or running", "name", "home"});
    args.addOption({"size", "window size", "WxH", "900x700"});
    args.addOption({"out", "where to save the screenshot", "file.png", "shell.png"});
    args.process(app);
    theme::applyTheme(app);

    const QString page = args.value("page");
    const QStringList size = args.value("size").split(u'x');
    QTemporaryDir store;
    BoxEngine otherCopy; // another client holding the store, for "running"
    if (page == u"running") {
        otherCopy.init(store.path());
        fireAndForget(otherCopy.openBox(QStringLiteral("mnemonic")).then([](std::shared_ptr<Box>) {}),
                      "Holding the store");
    }

    std::vector<Override> overrides = windowHookOverrides();
    if (page == u"autolock") {
        overrides.push_back(clockProvider.overrideWith([](Reader) { return std::make_unique<FakeClock>(); }));
        overrides.push_back(appLifecycleProvider.overrideWith([](Reader) { return std::make_unique<AppLifecycle>(); }));
    }
    ProviderContainer root(std::move(overrides));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vandrel"));
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    fireAndForget(prepare(root.reader(), page, window, store.path()), "Preparing the page");

    QTimer::singleShot(900, &app, [&] {
        QPixmap shot = window.screen()->grabWindow(window.winId());
        if (shot.isNull()) shot = window.grab();
        if (!shot.save(args.value("out"))) qWarning() << "could not save" << args.value("out");
        app.quit();
    });
    return app.exec();
}
