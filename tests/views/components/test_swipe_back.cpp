// Going back by gesture: the speed rule (exactly 200 px/s does nothing), fast and slow drags
// and leftward ones, a two-finger scroll, Alt+Left, Escape and the mouse's back button. Time is the
// fixture's clock, moved by hand between the events.
#include "views/components/swipe_back.h"

#include "support/mouse_drag.h"
#include "support/screen_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

namespace {

// Converts milliseconds to a UtcTime counted in microseconds, so at(950) holds 950000. The same
// unit appears below as microsSinceEpoch / 1000.
UtcTime at(qint64 ms)
{
    return {ms * 1000};
}

// Maps a data-row kind to a new unparented widget. Any unknown kind, such as "widget", gives a
// plain QWidget. The text only fills the editors; the slider and scroll bar take none.
QWidget* controlOfKind(const QString& kind)
{
    const QString text = QStringLiteral("A name to select");
    if (kind == "line edit") return new QLineEdit(text);
    if (kind == "text edit") return new QTextEdit(text);
    if (kind == "plain text edit") return new QPlainTextEdit(text);
    if (kind == "slider") return new QSlider(Qt::Horizontal);
    if (kind == "scroll bar") return new QScrollBar(Qt::Horizontal);
    return new QWidget;
}

// The screen is added to the fixture window and SwipeBack is installed on it. The 600×400 child is
// where the drags and keys are sent, so gestures must reach SwipeBack from a descendant of the
// screen.
struct SwipeScene {
    SwipeScene()
    {
        navigator = new RecordingNavigator(f.window.get());
        screen = f.add(new QWidget);
        child = new QWidget(screen);
        child->setGeometry(0, 0, 600, 400);
        child->show();
        SwipeBack::install(screen, f.read());
    }
    // A drag on the child from x 100 to 100 + dx over ms milliseconds, in ten steps.
    void drag(int dx, int ms, int dy = 0)
    {
        // Each step advances the fixture clock by ms / 10 (integer division) and moves to start
        // plus step tenths of dx and dy, then releases at the full offset. For dx 300 over 500 ms,
        // the points go 130, 160 … 400, 50 ms apart: 30 px per 50 ms is 600 px/s.
        const QPoint start(100, 200);
        QTest::mousePress(child, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step) {
            f.clock.advance(std::chrono::milliseconds(ms / 10));
            // Sent directly with the left button held in buttons, so each move is part of a drag.
            // The global position is mapped from the child.
            QMouseEvent move(QEvent::MouseMove, start + QPoint(dx * step / 10, dy * step / 10),
                             child->mapToGlobal(start + QPoint(dx * step / 10, dy * step / 10)), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(child, &move);
        }
        QTest::mouseRelease(child, Qt::LeftButton, {}, start + QPoint(dx, dy));
        settle();
    }

    ScreenFixture f;
    RecordingNavigator* navigator;
    QWidget* screen;
    QWidget* child;
};

} // namespace

class SwipeBackTest : public QObject {
    Q_OBJECT
private slots:
    void theVelocityIsTakenOverTheLastTenthOfASecond_data()
    {
        QTest::addColumn<QList<SwipeSample>>("samples");
        QTest::addColumn<double>("velocity");
        // One sample, or samples with no time between them, give 0. "slow then fast": from at(900)
        // to at(1000) the drag covers 60 px in 0.1 s, giving 600 px/s. "fast then still": the last
        // 150 ms stay at 300, giving 0. "leftwards": -300 px over 0.5 s keeps its sign as -600.
        QTest::newRow("one sample") << QList<SwipeSample>{{at(0), {0, 0}}} << 0.0;
        QTest::newRow("no time passed") << QList<SwipeSample>{{at(5), {0, 0}}, {at(5), {90, 0}}} << 0.0;
        QTest::newRow("200 px in one second") << QList<SwipeSample>{{at(0), {0, 0}}, {at(1000), {200, 0}}} << 200.0;
        QTest::newRow("leftwards") << QList<SwipeSample>{{at(0), {300, 0}}, {at(500), {0, 0}}} << -600.0;
        // A slow start does not count against a fast end.
        QTest::newRow("slow then fast") << QList<SwipeSample>{{at(0), {0, 0}},
                                                              {at(900), {10, 0}},
                                                              {at(950), {40, 0}},
                                                              {at(1000), {70, 0}}}
                                        << 600.0;
        // A stop before letting go leaves no speed.
        QTest::newRow("fast then still") << QList<SwipeSample>{{at(0), {0, 0}},
                                                               {at(100), {300, 0}},
                                                               {at(150), {300, 0}},
                                                               {at(300), {300, 0}}}
                                         << 0.0;
    }
    void theVelocityIsTakenOverTheLastTenthOfASecond()
    {
        QFETCH(QList<SwipeSample>, samples);
        QFETCH(double, velocity);
        QCOMPARE(swipeVelocity(samples), velocity);
    }

    void onlyMoreThan200GoesBack_data()
    {
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("back");
        QTest::newRow("199") << 199.0 << false;
        // The threshold is strict, so 200 exactly stays. No negative speed ever goes back.
        QTest::newRow("200") << 200.0 << false;
        QTest::newRow("200.01") << 200.01 << true;
        QTest::newRow("-900") << -900.0 << false;
    }
    void onlyMoreThan200GoesBack()
    {
        QFETCH(double, velocity);
        QFETCH(bool, back);
        QCOMPARE(swipeGoesBack(velocity), back);
    }

    void aDragGoesBackWhenFastAndRightwards_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("backs");
        // 300 px in 500 ms is 600 px/s, which goes back. 200 px in 1000 ms gives 20 px per 100 ms
        // step, exactly 200 px/s, so it stays. 150 px/s is too slow. The last row moves 50 px
        // right in its final 100 ms (500 px/s) but goes three times as far down, and that stays
        // too.
        QTest::newRow("fast to the right") << 300 << 0 << 500 << 1;
        QTest::newRow("exactly 200 px/s") << 200 << 0 << 1000 << 0;
        QTest::newRow("slow to the right") << 150 << 0 << 1000 << 0;
        QTest::newRow("fast to the left") << -300 << 0 << 500 << 0;
        QTest::newRow("fast and mostly down") << 100 << 300 << 200 << 0;
    }
    void aDragGoesBackWhenFastAndRightwards()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, ms);
        QFETCH(int, backs);
        SwipeScene s;
        s.drag(dx, ms, dy);
        QCOMPARE(s.navigator->backs, backs);
    }

    // Selecting text or moving a slider is a fast drag to the right as well: it stays.
    void aDragOnAControlThatDragsItselfStays_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("backs");
        QTest::newRow("a plain widget") << "widget" << 1;
        QTest::newRow("a line edit") << "line edit" << 0;
        QTest::newRow("a text edit") << "text edit" << 0;
        QTest::newRow("a plain text edit") << "plain text edit" << 0;
        QTest::newRow("a slider") << "slider" << 0;
        QTest::newRow("a scroll bar") << "scroll bar" << 0;
    }
    void aDragOnAControlThatDragsItselfStays()
    {
        QFETCH(QString, kind);
        QFETCH(int, backs);
        SwipeScene s;
        // The control covers (50,150) to (550,250) in the child, so the drag's start (100,200)
        // lands on it. 300 px in 500 ms is 600 px/s, fast enough that only the plain widget goes
        // back.
        QWidget* control = controlOfKind(kind);
        control->setParent(s.child);
        control->setGeometry(50, 150, 500, 100);
        control->show();
        dragAcross(s.screen, QPointF(100, 200), QPointF(400, 200), 500, &s.f.clock);
        settle();
        QCOMPARE(s.navigator->backs, backs);
    }

    void aFastTwoFingerScrollGoesBackOnce()
    {
        SwipeScene s;
        // Added to each timestamp so that events sent while the clock stands still, such as begin
        // and the first update, still get strictly increasing times.
        ulong sent = 0;
        auto scroll = [&](int dx, Qt::ScrollPhase phase) {
            QWheelEvent wheel(QPointF(100, 100), s.child->mapToGlobal(QPointF(100, 100)), QPoint(dx, 0), QPoint(dx, 0),
                              Qt::NoButton, {}, phase, false);
            wheel.setTimestamp(ulong(s.f.clock.now().microsSinceEpoch / 1000) + ++sent);
            QApplication::sendEvent(s.child, &wheel);
        };
        // Eight steps of dx pixels, one every stepMs.
        auto gesture = [&](int dx, std::chrono::milliseconds stepMs) {
            scroll(0, Qt::ScrollBegin);
            for (int step = 0; step < 8; ++step) {
                s.f.clock.advance(stepMs);
                scroll(dx, Qt::ScrollUpdate);
            }
            scroll(0, Qt::ScrollEnd);
            settle();
        };
        // 12 px every 16 ms is 750 px/s and goes back once. The slow and the leftward gestures
        // must add none, so the count stays at 1.
        gesture(12, 16ms); // 750 px/s
        QCOMPARE(s.navigator->backs, 1);
        gesture(5, 50ms); // 100 px/s
        QCOMPARE(s.navigator->backs, 1);
        gesture(-12, 16ms); // to the left
        QCOMPARE(s.navigator->backs, 1);
    }

    void altLeftAndTheBackButtonGoBack()
    {
        SwipeScene s;
        // The child takes focus so the key events are delivered through a focused widget inside
        // the screen.
        s.child->setFocusPolicy(Qt::StrongFocus);
        s.child->setFocus();
        QTest::keyClick(s.child, Qt::Key_Left, Qt::AltModifier);
        settle();
        QCOMPARE(s.navigator->backs, 1);
        // The mouse's back button counts as a second back, the same as Alt+Left.
        QTest::mouseClick(s.child, Qt::BackButton);
        settle();
        QCOMPARE(s.navigator->backs, 2);
        // Plain Left is a key of the screen's own.
        QTest::keyClick(s.child, Qt::Key_Left);
        settle();
        QCOMPARE(s.navigator->backs, 2);
    }

    // Escape leaves a pushed page as Alt+Left does, from a field of it too; with a modifier
    // it is some other shortcut's.
    void escapeGoesBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("backs");
        // Modifiers are stored as int and cast back to KeyboardModifiers when the key is sent. A
        // focused line edit must not keep Escape for itself, while Shift+Escape leaves the page in
        // place.
        QTest::newRow("from the page") << "widget" << int(Qt::NoModifier) << 1;
        QTest::newRow("from a field") << "line edit" << int(Qt::NoModifier) << 1;
        QTest::newRow("with Shift") << "widget" << int(Qt::ShiftModifier) << 0;
    }
    void escapeGoesBack()
    {
        QFETCH(QString, kind);
        QFETCH(int, modifiers);
        QFETCH(int, backs);
        SwipeScene s;
        QWidget* control = controlOfKind(kind);
        control->setParent(s.child);
        control->setFocusPolicy(Qt::StrongFocus);
        control->show();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
        settle();
        QCOMPARE(s.navigator->backs, backs);
    }

    // When nothing has the focus (it went with a dialog that closed), the window gets the key:
    // Escape still leaves the page shown, and not one that is hidden.
    void escapeWithNothingFocusedGoesBackFromTheShownPage()
    {
        SwipeScene s;
        // The window is activated and any focus cleared, so Escape goes to the window itself. Once
        // the screen is hidden, the same key must not go back from it.
        QApplication::setActiveWindow(s.f.window.get());
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        QTest::keyClick(s.f.window.get(), Qt::Key_Escape);
        settle();
        QCOMPARE(s.navigator->backs, 1);
        s.screen->hide();
        QTest::keyClick(s.f.window.get(), Qt::Key_Escape);
        settle();
        QCOMPARE(s.navigator->backs, 1);
    }
};

QTEST_MAIN(SwipeBackTest)
#include "test_swipe_back.moc"
