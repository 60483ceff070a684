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
#include "platform/ui/window_hooks.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace vandrel;
using namespace vandrel::gallery;

namespace {

std::vector<GalleryPage>& registry()
{
    static std::vector<GalleryPage> pages;
    return pages;
}

} // namespace

namespace vandrel::gallery {

GalleryPages::GalleryPages(std::vector<GalleryPage> pages)
{
    for (auto& page : pages) {
        // Two areas naming a page alike would hide one of them.
        for (const GalleryPage& known : registry())
            if (known.name == page.name) qFatal("Two gallery pages are named %s", qPrintable(page.name));
        registry().push_back(std::move(page));
    }
}

const std::vector<GalleryPage>& allPages()
{
    return registry();
}

} // namespace vandrel::gallery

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

    const auto found = std::find_if(allPages().begin(), allPages().end(),
                                    [&](const GalleryPage& page) { return page.name == args.value("page"); });
    if (found == allPages().end()) {
        std::fprintf(stderr, "no page %s (see --list)\n", qPrintable(args.value("page")));
        return 2;
    }
    const QStringList size = args.value("size").split(u'x');
    QTemporaryDir store;

    std::vector<Override> overrides = windowHookOverrides();
    if (found->overrides)
        for (auto& o : found->overrides()) overrides.push_back(std::move(o));
    ProviderContainer root(std::move(overrides));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vandrel"));
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    GalleryContext context{root.reader(), window, store.path()};
    fireAndForget(found->prepare(context), "Preparing the page");

    QTimer::singleShot(900, &app, [&] {
        QPixmap shot = window.screen()->grabWindow(window.winId());
        if (shot.isNull()) shot = window.grab();
        if (!shot.save(args.value("out"))) qWarning() << "could not save" << args.value("out");
        app.quit();
    });
    return app.exec();
}
