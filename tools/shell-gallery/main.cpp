// Starts the real application shell in a chosen state and saves a screenshot of its window,
// so the look of each screen can be checked at the window sizes the client supports:
//
//   xvfb-run -s "-screen 0 1400x900x24" build/tools/shell-gallery/vandrel-shell-gallery
//       --page home --size 900x700 --out shots/home-900.png
//
// --list names every page; the pages live in the *_pages.cpp files beside this one.

#include "gallery_page.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace vandrel;
using namespace vandrel::gallery;

namespace {

QCoro::Task<> markDone(QCoro::Task<> task, bool& done)
{
    co_await std::move(task);
    done = true;
}

} // namespace

int main(int argc, char* argv[])
{
    // Listing the pages needs no display.
    if (std::any_of(argv + 1, argv + argc, [](const char* arg) { return qstrcmp(arg, "--list") == 0; }))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({"page", "the page to show (see --list)", "name", "home"});
    args.addOption({"list", "name every page"});
    args.addOption({"size", "window size", "WxH", "900x700"});
    args.addOption({"out", "where to save the screenshot", "file.png", "shell.png"});
    args.process(app);
    if (args.isSet("list")) {
        for (const GalleryPage& page : allPages())
            std::printf("%-24s %s\n", qPrintable(page.name), qPrintable(page.description));
        return 0;
    }
    theme::applyTheme(app);

    const GalleryPage* found = findPage(args.value("page"));
    if (!found) {
        std::fprintf(stderr, "no page %s (see --list)\n", qPrintable(args.value("page")));
        return 2;
    }
    const QStringList size = args.value("size").split(u'x');
    QTemporaryDir store;

    ProviderContainer root(overridesOf(*found));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vandrel"));
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    GalleryContext context{root.reader(), window, store.path()};
    bool prepared = false;
    fireAndForget(markDone(found->prepare(context), prepared), "Preparing the page");

    // The shot waits for the page (however long a busy machine takes) and for its transitions
    // to end, and is taken after 20 s in any case.
    QElapsedTimer waited;
    waited.start();
    int calm = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        calm = prepared && !finiteAnimationRuns(window) ? calm + 1 : 0;
        if (calm < 3 && waited.elapsed() < 20000) return;
        poll.stop();
        QPixmap shot = window.screen()->grabWindow(window.winId());
        if (shot.isNull()) shot = window.grab();
        if (!shot.save(args.value("out"))) qWarning() << "could not save" << args.value("out");
        app.quit();
    });
    poll.start(100);
    return app.exec();
}
