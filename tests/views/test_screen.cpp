/*
 * Tests the Screen base class through a small subclass that counts its renders. Screen watches a
 * provider and renders on a later event-loop turn, carries its key as the object name, and offers
 * step(), which runs a coroutine and hands its value or failure to handlers only while the screen
 * still exists. Each test owns its ProviderContainer, so the counter starts at 0 every time.
 */
#include "views/screen.h"

#include "support/log_capture.h"
#include "support/settle.h"

#include <QCoroTimer>
#include <QTest>

#include <stdexcept>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// The counter starts at 0 in each fresh container; tests set it to trigger renders.
const StateProvider<int> counterProvider{[](Reader) { return 0; }};

class CountingScreen : public Screen {
public:
    CountingScreen(Reader read, int* renders) : Screen(read, QStringLiteral("CountingScreenKey")), renders_(renders)
    {
        // Registers render for changes to counterProvider. The tests show the call is deferred,
        // never made inside set().
        watch(counterProvider, &CountingScreen::render);
    }
    using Screen::step;

private:
    void render()
    {
        ++*renders_;
        // The value is read at render time, so several sets in one turn are seen only as the last
        // one.
        seen = read()(counterProvider).value();
    }

public:
    int seen = -1;

private:
    // Not owned: the test's local counter must outlive the screen.
    int* renders_;
};

// Ends on the next turn of the loop, with value or with a failure.
QCoro::Task<int> later(int value, bool fail = false)
{
    // A zero-delay single-shot timer suspends the coroutine until the loop runs, so a step never
    // ends inside the call to step().
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    if (fail) throw std::runtime_error("the step failed");
    co_return value;
}

} // namespace

class ScreenTest : public QObject {
    Q_OBJECT

private slots:
    void carriesItsKey()
    {
        ProviderContainer c;
        int renders = 0;
        CountingScreen screen(c.reader(), &renders);
        QCOMPARE(screen.objectName(), QStringLiteral("CountingScreenKey"));
    }

    // Rendering waits for the next turn: however many changes came in one turn, it renders
    // once, with the last value, and never inside the handler that made the change.
    void rendersOnceOnTheNextTurnAfterChanges()
    {
        ProviderContainer c;
        int renders = 0;
        CountingScreen screen(c.reader(), &renders);
        // Trace: two sets in one turn give 0 renders until settle. Then there is one render, which
        // sees 2.
        c.read(counterProvider).set(1);
        c.read(counterProvider).set(2);
        QCOMPARE(renders, 0);
        settle();
        QCOMPARE(renders, 1);
        QCOMPARE(screen.seen, 2);
        c.read(counterProvider).set(3);
        settle();
        QCOMPARE(renders, 2);
        QCOMPARE(screen.seen, 3);
    }

    void aScreenGoneBeforeItsTurnDoesNotRender()
    {
        ProviderContainer c;
        int renders = 0;
        auto* screen = new CountingScreen(c.reader(), &renders);
        c.read(counterProvider).set(1);
        // Deleting before the loop turns drops the pending render, and later changes reach
        // nothing.
        delete screen;
        settle();
        c.read(counterProvider).set(2);
        settle();
        QCOMPARE(renders, 0);
    }

    void aStepGivesItsValueOrFailureToAScreenStillThere()
    {
        ProviderContainer c;
        int renders = 0;
        CountingScreen screen(c.reader(), &renders);
        int value = 0;
        QString failure;
        screen.step(later(5), [&](int v) { value = v; });
        screen.step(
            later(0, true), [](int) {},
            [&](std::exception_ptr e) {
                try {
                    std::rethrow_exception(e);
                } catch (const std::exception& error) {
                    failure = QString::fromUtf8(error.what());
                }
            });
        QCOMPARE(value, 0); // not before the step ended
        QTRY_COMPARE(value, 5);
        QTRY_COMPARE(failure, QStringLiteral("the step failed"));
    }

    void aStepEndingAfterItsScreenWentTouchesNothing()
    {
        ProviderContainer c;
        int renders = 0;
        auto* screen = new CountingScreen(c.reader(), &renders);
        bool called = false;
        LogCapture console;
        screen->step(later(5), [&](int) { called = true; });
        screen->step(
            later(0, true), [&](int) { called = true; }, [&](std::exception_ptr) { called = true; });
        delete screen;
        // Even with the screen gone, the unhandled failure still reaches the log.
        QTRY_VERIFY(console.contains(QStringLiteral("the step failed")));
        settle();
        QVERIFY(!called);
    }

    void aFailureWithNoHandlerGoesToTheConsole()
    {
        ProviderContainer c;
        int renders = 0;
        CountingScreen screen(c.reader(), &renders);
        LogCapture console;
        screen.step(later(0, true), [](int) {});
        QTRY_VERIFY(console.contains(QStringLiteral("the step failed")));
    }
};

QTEST_MAIN(ScreenTest)
#include "test_screen.moc"
