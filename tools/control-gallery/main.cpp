// Renders one group of the shared controls on a dark page and saves a screenshot, so the
// look can be checked at the window sizes the client supports:
//
//   xvfb-run -s "-screen 0 1400x900x24" build/tools/control-gallery/vandrel-control-gallery
//       --page alert --size 900x700 --out shots/alert-900.png
//
// The pages are in control_pages.h.

#include "control_pages.h"

#include "platform/ui/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QScreen>
#include <QTimer>
#include <QWidget>

using namespace vandrel;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    theme::applyTheme(app);
    QCommandLineParser args;
    args.addOption({"page", gallery::controlPageNames().join(QStringLiteral(", ")), "page", "controls"});
    args.addOption({"size", "window size", "WxH", "900x700"});
    args.addOption({"out", "PNG file to write", "file"});
    args.process(app);
    const QStringList size = args.value("size").split(u'x');

    QWidget window;
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    window.move(0, 0);
    gallery::showControlPage(window, args.value("page"));

    QTimer::singleShot(700, &app, [&] {
        QPixmap shot = window.screen()->grabWindow(window.winId());
        if (shot.isNull()) shot = window.grab();
        const QString out = args.value("out");
        if (!out.isEmpty() && !shot.save(out)) qWarning().noquote() << "Could not write" << out;
        app.quit();
    });
    return app.exec();
}
