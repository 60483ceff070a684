// A step of any widget (a sheet, a switch, not only a screen): its end reaches the widget only
// while the widget is there.
#include "views/guarded_step.h"

#include "support/log_capture.h"
#include "support/settle.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// Ends on the next turn of the loop, with value or with a failure; *ended says it did.
QCoro::Task<int> later(int value, bool fail = false, bool* ended = nullptr)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    if (ended) *ended = true;
    if (fail) throw std::runtime_error("the widget's step failed");
    co_return value;
}

QString messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

class GuardedStepTest : public QObject {
    Q_OBJECT

private slots:
    void aWidgetStillThereHearsTheEnd()
    {
        QWidget widget;
        int value = 0;
        QString failure;
        guardedStep(&widget, later(7), [&](int v) { value = v; });
        guardedStep(
            &widget, later(0, true), [](int) {}, [&](std::exception_ptr e) { failure = messageOf(e); });
        QCOMPARE(value, 0); // not before the step ended
        QTRY_COMPARE(value, 7);
        QTRY_COMPARE(failure, QStringLiteral("the widget's step failed"));
    }

    // The widget went before its steps ended: neither handler runs, and a failure still
    // reaches the console rather than vanishing.
    void aWidgetGoneBeforeItsStepEndsHearsNothing_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("a value") << false;
        QTest::newRow("a failure") << true;
    }
    void aWidgetGoneBeforeItsStepEndsHearsNothing()
    {
        QFETCH(bool, fail);
        auto* widget = new QWidget;
        auto* child = new QWidget(widget);
        int calls = 0;
        LogCapture console;
        bool childEnded = false;
        bool widgetEnded = false;
        guardedStep(
            child, later(1, fail, &childEnded), [&](int) { ++calls; }, [&](std::exception_ptr) { ++calls; });
        guardedStep(
            widget, later(2, fail, &widgetEnded), [&](int) { ++calls; }, [&](std::exception_ptr) { ++calls; });
        delete widget; // its child goes with it
        QTRY_VERIFY(childEnded && widgetEnded);
        if (fail) QTRY_VERIFY(console.contains(QStringLiteral("the widget's step failed")));
        settle();
        QCOMPARE(calls, 0);
    }

    void aFailureWithNoHandlerGoesToTheConsole()
    {
        QWidget widget;
        LogCapture console;
        guardedStep(&widget, later(0, true), [](int) {});
        QTRY_VERIFY(console.contains(QStringLiteral("the widget's step failed")));
    }
};

QTEST_MAIN(GuardedStepTest)
#include "test_guarded_step.moc"
