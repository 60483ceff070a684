// Every page of the two galleries (the shell's screens, dialogs and sheets, and the shared
// controls with theirs), at the smallest and a large window: each button a user can reach
// paints something that stands out from the surface under it, nothing prints a painter
// warning while the page is shown, and no graphics effect lies inside another (Qt then
// paints the inner widget not at all).
#include "control_pages.h"
#include "gallery_page.h"

#include "platform/ui/theme.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vandrel;
using namespace vandrel::test;

namespace {

const QList<QSize> kSizes{QSize(900, 700), QSize(1400, 900)};

// A pixel differs from the surface when a channel is this far off.
constexpr int kDistinct = 40;

bool distinct(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) > kDistinct || qAbs(qGreen(a) - qGreen(b)) > kDistinct ||
           qAbs(qBlue(a) - qBlue(b)) > kDistinct;
}

// The colour most of a ring of pixels just outside area shows: the surface the button sits on.
QRgb surfaceAround(const QImage& shot, const QRect& area)
{
    QHash<QRgb, int> seen;
    const QRect ring = area.adjusted(-3, -3, 3, 3);
    auto look = [&](int x, int y) {
        if (shot.rect().contains(x, y) && !area.contains(x, y)) ++seen[shot.pixel(x, y) & 0xf8f8f8];
    };
    for (int x = ring.left(); x <= ring.right(); ++x) {
        look(x, ring.top());
        look(x, ring.bottom());
    }
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        look(ring.left(), y);
        look(ring.right(), y);
    }
    QRgb surface = 0;
    int most = -1;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            surface = it.key();
        }
    return surface;
}

// What is wrong with what window shows: each button that paints nothing of its own, and each
// graphics effect inside another.
QStringList faultsOf(QWidget& window)
{
    QStringList faults;
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || !button->isEnabled()) continue;
        const QRect shown = button->visibleRegion().boundingRect();
        if (shown.isEmpty()) continue;
        const QRect area(button->mapTo(&window, shown.topLeft()), shown.size());
        // Only what the user can reach: the button is on top where it lies.
        QWidget* top = window.childAt(area.center());
        if (!top || (top != button && !button->isAncestorOf(top))) continue;
        const QRect pixels(area.topLeft() * ratio, area.size() * ratio);
        const QRgb surface = surfaceAround(shot, pixels);
        int painted = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                if (shot.rect().contains(x, y) && distinct(shot.pixel(x, y), surface)) ++painted;
        // A button that fails to paint shows none of its own pixels; a busy tile shows only a
        // small spinner, some half a percent of its area.
        const int needed = std::max(8, int(pixels.width() * pixels.height() / 400));
        if (painted < needed)
            faults << QStringLiteral("the button \"%1\" (%2) at %3,%4 paints %5 pixels off its surface, fewer than %6")
                          .arg(button->objectName(), button->text())
                          .arg(area.x())
                          .arg(area.y())
                          .arg(painted)
                          .arg(needed);
    }
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->graphicsEffect()) continue;
        for (QWidget* above = widget->parentWidget(); above; above = above->parentWidget())
            if (above->graphicsEffect())
                faults << QStringLiteral("a graphics effect on %1 inside the one on %2")
                              .arg(widget->objectName(), above->objectName());
    }
    return faults;
}

QStringList painterWarnings(const LogCapture& log)
{
    QStringList warnings;
    for (const QString& line : log.lines())
        if (line.contains(QStringLiteral("QPainter")) || line.contains(QStringLiteral("paint device")))
            warnings << line;
    return warnings;
}

void checkShown(QWidget& window, const LogCapture& log)
{
    QTRY_VERIFY_WITH_TIMEOUT(!gallery::finiteAnimationRuns(window), 5000);
    settle();
    const QStringList faults = faultsOf(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    const QStringList warnings = painterWarnings(log);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QStringLiteral("\n"))));
}

} // namespace

class GalleryPaintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        theme::applyTheme(*qApp);
        gallery::startLocalBackend();
    }

    void everyShellPagePaintsItsButtons_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        QVERIFY(gallery::allPages().size() > 20);
        for (const gallery::GalleryPage& page : gallery::allPages())
            for (const QSize& size : kSizes)
                QTest::addRow("%s %dx%d", qPrintable(page.name), size.width(), size.height()) << page.name << size;
    }
    void everyShellPagePaintsItsButtons()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        const gallery::GalleryPage* found = gallery::findPage(page);
        QVERIFY(found);
        QTemporaryDir store;
        ProviderContainer root(gallery::overridesOf(*found));
        auto window = std::make_unique<QWidget>();
        window->resize(size);
        LogCapture log;
        gallery::GalleryContext context{root.reader(), *window, store.path()};
        awaitTask(found->prepare(context));
        QVERIFY(window->isVisible());
        checkShown(*window, log);
        window.reset();
        settle();
    }

    void everyControlPagePaintsItsButtons_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        for (const QString& page : gallery::controlPageNames())
            for (const QSize& size : kSizes)
                QTest::addRow("%s %dx%d", qPrintable(page), size.width(), size.height()) << page << size;
    }
    void everyControlPagePaintsItsButtons()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        auto window = std::make_unique<QWidget>();
        window->resize(size);
        LogCapture log;
        gallery::showControlPage(*window, page);
        checkShown(*window, log);
        window.reset();
        settle();
    }
};

QTEST_MAIN(GalleryPaintTest)
#include "test_gallery_paint.moc"
