#include "app_root.h"
#include "platform/ui/theme.h"
#include "platform/ui/window_hooks.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QScreen>
#include <QWidget>

using namespace vandrel;

namespace {

QCoro::Task<> start(Reader read, QWidget& window, bool& failed)
{
    const QString documents = documentsDirectory();
    try {
        co_await startApplication(read, window, documents);
    } catch (const std::exception& e) {
        qCritical().noquote() << "Start-up failed:" << e.what();
        failed = true;
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vandrel"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    theme::applyTheme(app);

    ProviderContainer root(windowHookOverrides());
    QWidget window;
    window.setObjectName(QStringLiteral("VandrelWindow"));
    window.setWindowTitle(QStringLiteral("Vandrel"));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(QSize(1280, 860).boundedTo(screen->availableSize()));

    bool failed = false;
    QCoro::Task<> starting = start(root.reader(), window, failed);
    if (failed) return 1; // failed before the event loop ran, which exit() cannot end
    return app.exec();
}
