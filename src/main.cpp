/*
 * Starts the desktop client. It sets up the application, a provider container with the window
 * dialog hooks and an empty main window, then runs the asynchronous start-up and the event loop. A
 * failure thrown by startApplication is logged and ends the process with code 1, whether it comes
 * before or during the event loop. In builds with development overrides, environment variables can
 * add a smoke exit on the first screen or a start-up probe.
 */
#include "app_root.h"
#include "platform/process_end.h"
#include "platform/ui/router.h"
#include "platform/ui/startup_probe.h"
#include "platform/ui/theme.h"
#include "views/components/modals/window_dialogs.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using namespace vandrel;

namespace {

QCoro::Task<> start(Reader read, QWidget& window, bool& failed)
{
    const QString documents = documentsDirectory();
    try {
        // Anything startApplication throws, before or after its first suspension, lands in the
        // catch below.
        co_await startApplication(read, window, documents);
    } catch (const std::exception& e) {
        qCritical().noquote() << "Start-up failed:" << e.what();
        // run reads this flag when start-up throws before its first suspension, which happens
        // while start is still being called.
        failed = true;
        QCoreApplication::exit(1);
    }
}

#ifdef VANDREL_DEV_OVERRIDES
// A smoke run of a build (scripts/windows starts the Windows folder's client so): once the
// window shows a screen, says which and quits.
void quitOnFirstScreen(QWidget& window)
{
    // Parented to the window so it is deleted with it. It polls every 50 ms until the router's top
    // screen is visible.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window] {
        const Router* router = window.findChild<Router*>();
        const QWidget* screen = router ? router->topScreen() : nullptr;
        if (!screen || !screen->isVisible()) return;
        std::fprintf(stdout, "First screen: %s (%s)\n", qPrintable(router->currentPath()),
                     screen->metaObject()->className());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    poll->start(50);
}
#endif

int run(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vandrel"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    theme::applyWindowLook(app); // start-up applies the rest once the window is out

    ProviderContainer root(windowHookOverrides(windowDialogs()));
    QWidget window;
    window.setObjectName(QStringLiteral("VandrelWindow"));
    window.setWindowTitle(QStringLiteral("Vandrel"));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(QSize(1280, 860).boundedTo(screen->availableSize()));

#ifdef VANDREL_DEV_OVERRIDES
    if (qEnvironmentVariableIsSet("VANDREL_QUIT_ON_FIRST_SCREEN")) quitOnFirstScreen(window);
    if (qEnvironmentVariableIsSet("VANDREL_STARTUP_PROBE"))
        probeStartup(window, [&window] { return showsFirstScreen(window); });
#endif
    bool failed = false;
    // Held in a local, so the task lives until run returns.
    QCoro::Task<> starting = start(root.reader(), window, failed);
    if (failed) return 1; // failed before the event loop ran, which exit() cannot end
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    return endProcess(run(argc, argv));
}
