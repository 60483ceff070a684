/*
 * Checks how platform application and window states map to lifecycle states, and how the lifecycle
 * objects report them. The free function lifecycleStateOf is tested alone from tables of inputs.
 * AppLifecycle is fed states through notify and observed with a signal spy. QtAppLifecycle is
 * driven by a real window and by the application's quit signal, so that test needs a platform that
 * can show, activate and minimise a window.
 */
#include "platform/app_lifecycle.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace vandrel;

// Both types travel through QVariant, as test-data columns and as the stateChanged argument, so
// they must be registered as metatypes.
Q_DECLARE_METATYPE(vandrel::AppLifecycleState)
Q_DECLARE_METATYPE(std::optional<vandrel::AppLifecycleState>)

namespace {
// Lists the state carried by each recorded stateChanged emission, oldest first.
QList<AppLifecycleState> heard(const QSignalSpy& spy)
{
    QList<AppLifecycleState> states;
    for (const QList<QVariant>& call : spy) states << call.first().value<AppLifecycleState>();
    return states;
}
} // namespace

class AppLifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void applicationStates_data()
    {
        QTest::addColumn<Qt::ApplicationState>("qt");
        QTest::addColumn<std::optional<AppLifecycleState>>("state");
        QTest::newRow("active") << Qt::ApplicationActive << std::optional(AppLifecycleState::resumed);
        QTest::newRow("inactive") << Qt::ApplicationInactive << std::optional(AppLifecycleState::inactive);
        QTest::newRow("hidden") << Qt::ApplicationHidden << std::optional(AppLifecycleState::paused);
        QTest::newRow("suspended") << Qt::ApplicationSuspended << std::optional(AppLifecycleState::paused);
    }
    void applicationStates()
    {
        QFETCH(Qt::ApplicationState, qt);
        QFETCH(std::optional<AppLifecycleState>, state);
        QCOMPARE(lifecycleStateOf(qt), state);
    }

    void windowStates_data()
    {
        QTest::addColumn<Qt::WindowStates>("states");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("paused");
        QTest::newRow("shown") << Qt::WindowStates(Qt::WindowNoState) << true << false;
        QTest::newRow("maximised") << Qt::WindowStates(Qt::WindowMaximized) << true << false;
        QTest::newRow("minimised") << Qt::WindowStates(Qt::WindowMinimized) << true << true;
        // The minimised flag decides the answer even when the maximised flag is still set
        // alongside it.
        QTest::newRow("minimised from maximised") << (Qt::WindowMinimized | Qt::WindowMaximized) << true << true;
        QTest::newRow("hidden") << Qt::WindowStates(Qt::WindowNoState) << false << true;
    }
    void windowStates()
    {
        QFETCH(Qt::WindowStates, states);
        QFETCH(bool, visible);
        QFETCH(bool, paused);
        // A window state only ever yields paused or nothing here: a visible, unminimised window
        // yields nullopt rather than resumed.
        QCOMPARE(lifecycleStateOf(states, visible), paused ? std::optional(AppLifecycleState::paused) : std::nullopt);
    }

    void aRepeatedNotificationIsHeardOnce()
    {
        AppLifecycle lifecycle;
        QSignalSpy spy(&lifecycle, &AppLifecycle::stateChanged);
        lifecycle.notify(AppLifecycleState::inactive);
        // The second inactive repeats the current state, so no signal is emitted for it and the
        // spy hears three states, not four.
        lifecycle.notify(AppLifecycleState::inactive);
        lifecycle.notify(AppLifecycleState::paused);
        lifecycle.notify(AppLifecycleState::resumed);
        QCOMPARE(heard(spy), (QList<AppLifecycleState>{AppLifecycleState::inactive, AppLifecycleState::paused,
                                                       AppLifecycleState::resumed}));
        QCOMPARE(lifecycle.state(), std::optional(AppLifecycleState::resumed));
    }

    void theWatchedWindowPausesWhenHiddenAndTheApplicationDetachesOnQuit()
    {
        QtAppLifecycle lifecycle;
        QWindow window;
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        lifecycle.watchWindow(&window);
        // The spy is attached after watchWindow, so it hears only what the activation, hiding and
        // quitting below cause.
        QSignalSpy spy(&lifecycle, &AppLifecycle::stateChanged);

        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);

        // Hiding and showing change the state before the call returns, while minimising and
        // restoring go through the window system and need QTRY to wait for the result.
        window.hide();
        QCOMPARE(lifecycle.state(), std::optional(AppLifecycleState::paused));
        window.show();
        QCOMPARE(lifecycle.state(), std::optional(AppLifecycleState::resumed));
        window.showMinimized();
        QTRY_COMPARE(lifecycle.state(), std::optional(AppLifecycleState::paused));
        window.showNormal();
        QTRY_COMPARE(lifecycle.state(), std::optional(AppLifecycleState::resumed));

        // Emits aboutToQuit directly, as a real quit would, without leaving the test's event loop.
        QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
        QCOMPARE(lifecycle.state(), std::optional(AppLifecycleState::detached));
        window.hide(); // a window closing on the way out does not undo the detach
        QCOMPARE(lifecycle.state(), std::optional(AppLifecycleState::detached));
        // The first state heard is the pause from hiding, so activating the watched window caused
        // no emission before it.
        QVERIFY(heard(spy).startsWith(AppLifecycleState::paused));
    }
};

QTEST_MAIN(AppLifecycleTest)
#include "test_app_lifecycle.moc"
