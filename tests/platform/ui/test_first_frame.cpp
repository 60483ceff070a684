/*
 * Checks that firstFrameOut resumes a coroutine once a window is exposed and painted, or after
 * kFirstFrameWait on the injected clock when the window never shows. CountingWindow counts paint
 * events, and noteFrameOut records that count and a flag at the moment it resumes, so the test can
 * tell whether it resumed after a paint.
 */
#include "platform/ui/first_frame.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace vandrel;

namespace {

class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Waits for the first frame, then notes how many paints the window had had by then.
QCoro::Task<> noteFrameOut(CountingWindow& window, Clock& clock, int& paintsWhenOut, bool& out)
{
    co_await firstFrameOut(window, clock);
    paintsWhenOut = window.paints;
    out = true;
}

} // namespace

class FirstFrameTest : public QObject {
    Q_OBJECT

private slots:
    void waitsForTheFrameOrGivesUp_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("exposedBefore");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<bool>("onlyByClock");
        QTest::newRow("shown, not exposed yet") << true << false << false << false;
        QTest::newRow("already exposed") << true << true << true << false;
        QTest::newRow("never exposed") << false << false << false << true;
    }
    void waitsForTheFrameOrGivesUp()
    {
        QFETCH(bool, shown);
        QFETCH(bool, exposedBefore);
        QFETCH(bool, atOnce);
        QFETCH(bool, onlyByClock);
        FakeClock clock;
        CountingWindow window;
        window.resize(300, 200);
        // winId creates the native window, so windowHandle is non-null even for the row that never
        // shows it.
        window.winId();
        if (shown) window.show();
        if (exposedBefore) QVERIFY(QTest::qWaitForWindowExposed(&window));
        int paintsWhenOut = -1;
        bool out = false;
        QCoro::Task<> waiting = noteFrameOut(window, clock, paintsWhenOut, out);
        // Only the already exposed row may finish before the coroutine first returns, without an
        // event-loop turn.
        QCOMPARE(out, atOnce);
        if (onlyByClock) {
            // One millisecond short of the wait, with events processed, it must still be
            // suspended; the last millisecond alone releases it.
            clock.advance(kFirstFrameWait - std::chrono::milliseconds(1));
            for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
            QVERIFY(!out);
            clock.advance(std::chrono::milliseconds(1));
            QTRY_VERIFY(out);
            return;
        }
        QTRY_VERIFY(out);
        QVERIFY(window.windowHandle()->isExposed());
        QVERIFY(paintsWhenOut >= 1); // resumed after the frame was painted, not before
        // Resuming on the frame must leave no timer pending on the fake clock.
        QCOMPARE(clock.pendingTimers(), 0);
    }
};

QTEST_MAIN(FirstFrameTest)
#include "test_first_frame.moc"
