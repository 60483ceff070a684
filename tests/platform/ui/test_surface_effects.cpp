// How controls cast their shadows and surfaces fade: a shadow is painted inside the control's
// own margins and darkens only below and around the shape; a fade lays its effect only where no
// other effect is, so a pill inside a fading sheet still paints, and no painter warning comes.
#include "platform/ui/surface_effects.h"

#include "platform/ui/theme.h"
#include "support/log_capture.h"
#include "support/settle.h"
#include "views/components/buttons/pill_button.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace vandrel;
using namespace vandrel::test;

namespace {

QColor fillAt(QWidget& window, QWidget* inside, QPoint at)
{
    return window.grab().toImage().pixelColor(inside->mapTo(&window, at));
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 6 && qAbs(a.green() - b.green()) < 6 && qAbs(a.blue() - b.blue()) < 6;
}

} // namespace

class SurfaceEffectsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { theme::applyTheme(*qApp); }

    void theMarginsHoldTheBlurAndTheOffset_data()
    {
        QTest::addColumn<qreal>("blur");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QMargins>("margins");
        QTest::newRow("straight down") << 18.0 << QPointF(0, 4) << QMargins(9, 5, 9, 13);
        QTest::newRow("to the right") << 10.0 << QPointF(3, 0) << QMargins(2, 5, 8, 5);
        QTest::newRow("no blur") << 0.0 << QPointF(0, 2) << QMargins(0, 0, 0, 2);
    }
    void theMarginsHoldTheBlurAndTheOffset()
    {
        QFETCH(qreal, blur);
        QFETCH(QPointF, offset);
        QFETCH(QMargins, margins);
        QCOMPARE(shadowMargins({QColor(0, 0, 0, 90), offset, blur}), margins);
        QCOMPARE(shadowMargins({Qt::transparent, offset, blur}), QMargins());
    }

    // Under the shape's bottom edge the shadow darkens the surface; far away it does not.
    void aShadowDarkensBelowTheShape()
    {
        const BoxShadow shadow{QColor(0, 0, 0, 160), QPointF(0, 4), 18};
        QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        const QRectF shape(40, 30, 120, 48);
        {
            QPainter p(&image);
            paintShadow(p, shape, 24, shadow);
        }
        QVERIFY(qGray(image.pixel(100, int(shape.bottom()) + 3)) < 200);
        QCOMPARE(image.pixelColor(100, 115), QColor(Qt::white));
        QCOMPARE(image.pixelColor(3, 3), QColor(Qt::white));
    }

    // A pill inside a sheet that fades: the pill paints in its colour through the whole fade and
    // after it, without any painter warning.
    void aPillInsideAFadingSurfacePaints()
    {
        LogCapture log;
        QWidget window;
        window.resize(400, 300);
        auto* surface = new QWidget(&window);
        surface->setGeometry(20, 20, 360, 260);
        auto* column = new QVBoxLayout(surface);
        auto* pill = new PillButton({.color = theme::color(kSeafoamAccentColor), .label = QStringLiteral("SUBMIT")});
        column->addWidget(pill);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(pill->hasShadow());
        QVERIFY(!pill->graphicsEffect());
        const QPoint inPill(pill->pillRect().left() + pill->pillRect().height() / 2, pill->pillRect().center().y());

        auto* fade = new SurfaceFade(surface, 1);
        QVERIFY(fade->fades());
        QVERIFY(near(fillAt(window, pill, inPill), theme::color(kSeafoamAccentColor)));
        delete fade;
        QVERIFY(!surface->graphicsEffect());
        QVERIFY(near(fillAt(window, pill, inPill), theme::color(kSeafoamAccentColor)));
        QVERIFY2(!log.contains(QStringLiteral("QPainter")), qPrintable(log.lines().join(u'\n')));
    }

    // A fade asked for inside (or around) one under way paints its surface plainly instead.
    void aFadeNeverLiesInsideAnother()
    {
        QWidget outer;
        auto* middle = new QWidget(&outer);
        auto* inner = new QWidget(middle);
        SurfaceFade outerFade(middle, 0.5);
        QVERIFY(outerFade.fades());
        SurfaceFade inside(inner, 0.5);
        QVERIFY(!inside.fades());
        QVERIFY(!inner->graphicsEffect());
        SurfaceFade around(&outer, 0.5);
        QVERIFY(!around.fades());
        QVERIFY(!outer.graphicsEffect());
    }

    void aRunEndsPlainAndTellsItsEnd()
    {
        QWidget surface;
        surface.show();
        bool ended = false;
        SurfaceFade::run(&surface, 0, 1, 60, [&ended] { ended = true; });
        QVERIFY(surface.graphicsEffect());
        QTRY_VERIFY(ended);
        settle();
        QVERIFY(!surface.graphicsEffect());
    }
};

QTEST_MAIN(SurfaceEffectsTest)
#include "test_surface_effects.moc"
