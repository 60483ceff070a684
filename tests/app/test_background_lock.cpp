/*
 * Checks that an unlocked user on a screen wrapped in a TimerLockGuard is locked once 900 s of
 * fake-clock time pass after a background lifecycle notification. Each test builds a
 * ScreenFixture, shows a user, moves to a path, sends lifecycle states, advances time with
 * passTime and then checks the auth state, the router path and the lock timer service's pending
 * count. init and cleanup give every test its own LogCapture, so console checks see only that
 * test's output.
 */
#include "support/screen_fixture.h"

#include "services/lock_timer_service.h"
#include "support/log_capture.h"
#include "views/components/timer_lock_guard.h"

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

// Needed so the data functions and QFETCH can carry AppLifecycleState values.
Q_DECLARE_METATYPE(vandrel::AppLifecycleState)

namespace {

// alice unlocked on this device, her phrase cached (a lock can complete), on the given path.
void unlockedOn(ScreenFixture& f, const QString& path, const QStringList& cached = {"alice"})
{
    f.cacheAccounts(cached);
    f.show(unlockedUser("alice"));
    f.go(path);
    // On failure QCOMPARE returns only from this helper; the failure is still recorded against the
    // calling test.
    QCOMPARE(f.router().currentPath(), path);
}

void passTime(ScreenFixture& f, std::chrono::milliseconds time)
{
    // The clock moves first and settle() runs after it, so whatever the advance fires is handled
    // before the caller checks any state.
    f.clock.advance(time);
    settle();
}

} // namespace

class BackgroundLockTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LogCapture> console_;

private slots:
    void init() { console_ = std::make_unique<test::LogCapture>(); }
    void cleanup() { console_.reset(); }

    // Eight paths times three background states give 24 rows, each named "path state".
    void lockAfter900SecondsInTheBackground_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<AppLifecycleState>("background");
        for (const char* path : {"/", "/search", "/myVaultFilesystem", "/vaultFilesystem/k", "/settings",
                                 "/settings_profile", "/settings_billing", "/post_success"})
            for (auto [name, state] :
                 {std::pair{"paused", AppLifecycleState::paused}, std::pair{"inactive", AppLifecycleState::inactive},
                  std::pair{"detached", AppLifecycleState::detached}})
                QTest::addRow("%s %s", path, name) << QString::fromLatin1(path) << state;
    }
    void lockAfter900SecondsInTheBackground()
    {
        QFETCH(QString, path);
        QFETCH(AppLifecycleState, background);
        ScreenFixture f;
        unlockedOn(f, path);
        // The window moves only once the lock is done: the lock screen then reads the saved users.
        bool lockedWhenShown = false;
        // The router is the context object, so the lambda is disconnected when the router goes
        // away; it records whether auth was already locked at the moment the lock screen appeared.
        QObject::connect(&f.router(), &Router::locationChanged, &f.router(), [&] {
            if (f.router().currentPath() == u"/lock_screen") lockedWhenShown = f.auth().isLocked();
        });

        f.lifecycle().notify(background);
        // 899 s is one second short of the limit: nothing may change yet.
        passTime(f, 899s);
        QVERIFY(f.auth().isUnlocked());
        QCOMPARE(f.router().currentPath(), path);
        // The extra second reaches exactly 900 s; QTRY waits because the lock and the move to the
        // lock screen may finish on later turns of the loop.
        passTime(f, 1s);
        QTRY_COMPARE(f.auth().state(), User::locked({"alice"}));
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/lock_screen"));
        QVERIFY(lockedWhenShown);
        // A timer that has fired must not stay counted as pending.
        QCOMPARE(f.c->read(lockTimerServiceProvider).pendingTimers(), 0);
    }

    void comingBackBeforeCancels_data()
    {
        QTest::addColumn<QList<AppLifecycleState>>("away");
        QTest::newRow("paused") << QList<AppLifecycleState>{AppLifecycleState::paused};
        QTest::newRow("inactive then paused (a phone)")
            << QList<AppLifecycleState>{AppLifecycleState::inactive, AppLifecycleState::paused};
    }
    void comingBackBeforeCancels()
    {
        QFETCH(QList<AppLifecycleState>, away);
        ScreenFixture f;
        unlockedOn(f, QStringLiteral("/"));
        // States are sent in list order, then resumed comes at 899 s, just before the limit.
        for (AppLifecycleState state : away) f.lifecycle().notify(state);
        passTime(f, 899s);
        f.lifecycle().notify(AppLifecycleState::resumed);
        // Zero pending right after resumed shows the countdown is cancelled, not merely delayed;
        // the following hour confirms nothing fires.
        QCOMPARE(f.c->read(lockTimerServiceProvider).pendingTimers(), 0);
        passTime(f, 3600s);
        QVERIFY(f.auth().isUnlocked());
        QCOMPARE(f.router().currentPath(), QStringLiteral("/"));
    }

    void anotherBackgroundNotificationCountsAnew()
    {
        ScreenFixture f;
        unlockedOn(f, QStringLiteral("/settings"));
        f.lifecycle().notify(AppLifecycleState::inactive);
        passTime(f, 600s);
        f.lifecycle().notify(AppLifecycleState::paused);
        // Still unlocked with exactly one pending timer: the second notification replaced the
        // first countdown instead of adding one.
        passTime(f, 600s); // 1200 s since the first, 600 since the second
        QVERIFY(f.auth().isUnlocked());
        QCOMPARE(f.c->read(lockTimerServiceProvider).pendingTimers(), 1);
        // 600 + 300 s reaches 900 s after the second notification.
        passTime(f, 300s);
        QTRY_VERIFY(f.auth().isLocked());
    }

    void screensWithoutTheGuardNeverLock_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* path : {"/lock_screen", "/login", "/landing", "/onboarding", "/post/confirmationPage", "/tour",
                                 "/key", "/register", "/password_reset"})
            QTest::newRow(path) << QString::fromLatin1(path);
    }
    void screensWithoutTheGuardNeverLock()
    {
        QFETCH(QString, path);
        ScreenFixture f;
        // Each of these paths shows a screen without a guard, so a background notification starts
        // no timer at all.
        unlockedOn(f, path);
        f.lifecycle().notify(AppLifecycleState::paused);
        passTime(f, 3600s);
        QVERIFY(f.auth().isUnlocked());
        QCOMPARE(f.router().currentPath(), path);
        QCOMPARE(f.c->read(lockTimerServiceProvider).pendingTimers(), 0);
    }

    void aTimerOutlivingItsScreenLocksButDoesNotNavigate()
    {
        ScreenFixture f;
        unlockedOn(f, QStringLiteral("/settings"));
        QPointer<QWidget> guard = f.router().topScreen();
        // The settings screen is wrapped in a guard; the QPointer turns null once that guard
        // widget is deleted.
        QVERIFY(qobject_cast<TimerLockGuard*>(guard));
        f.lifecycle().notify(AppLifecycleState::paused);
        f.go(QStringLiteral("/login")); // the guarded screen leaves the view
        QTRY_VERIFY(!guard);
        // The timer survives its guard: one is still pending after the guard is gone.
        QCOMPARE(f.c->read(lockTimerServiceProvider).pendingTimers(), 1);
        passTime(f, 900s);
        QTRY_VERIFY(f.auth().isLocked());
        // The lock still happens, but the router stays on the login screen.
        QCOMPARE(f.router().currentPath(), QStringLiteral("/login"));
    }

    void aTimerFiringWhileNotUnlockedDoesNothing_data()
    {
        QTest::addColumn<bool>("loggedOut");
        QTest::newRow("logged out") << true;
        QTest::newRow("locked before it fired") << false;
    }
    void aTimerFiringWhileNotUnlockedDoesNothing()
    {
        QFETCH(bool, loggedOut);
        ScreenFixture f;
        if (loggedOut) {
            f.show(User::loggedOut());
        } else {
            unlockedOn(f, QStringLiteral("/"));
        }
        f.lifecycle().notify(AppLifecycleState::paused);
        // The state changes after the pause, so the timer was started while unlocked and fires
        // while locked.
        if (!loggedOut) f.auth().setState(User::locked({"alice"}));
        passTime(f, 900s);
        QCOMPARE(f.auth().state(), loggedOut ? User::loggedOut() : User::locked({"alice"}));
        QCOMPARE(f.router().currentPath(), QStringLiteral("/"));
        // A history of just "/" shows the firing timer pushed no navigation.
        QCOMPARE(f.router().history(), QStringList{"/"});
    }

    void stackedGuardsLockOnce()
    {
        ScreenFixture f;
        f.show(User::loggedOut()); // no restore to race with
        f.cacheAccounts({"alice"});
        f.auth().setState(unlockedUser("alice"));
        f.go(QStringLiteral("/search"));
        f.go(QStringLiteral("/myVaultFilesystem"));
        f.lifecycle().notify(AppLifecycleState::paused);
        // /myVaultFilesystem stacks on /search, so both guarded screens are live and each starts
        // its own timer.
        QCOMPARE(f.c->read(lockTimerServiceProvider).pendingTimers(), 2); // one per guard
        int changes = 0;
        QObject::connect(&f.auth(), &ChangeNotifier::changed, &f.auth(), [&] { ++changes; });
        passTime(f, 900s);
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/lock_screen"));
        QCOMPARE(f.auth().state(), User::locked({"alice"}));
        // One change notification for two firing timers: the second finds the state no longer
        // unlocked and leaves it alone.
        QCOMPARE(changes, 1);
        QVERIFY(!console_->contains(QStringLiteral("failed")));
    }

    // A lock that fails must not leave the vault open behind the lock screen.
    void aFailedLockStillLeavesTheUnlockedState_data()
    {
        QTest::addColumn<QStringList>("cached");
        QTest::addColumn<QString>("after");
        QTest::newRow("no account left") << QStringList{} << User::loggedOut().toString();
        QTest::newRow("another account cached") << QStringList{"bob"} << User::locked({"bob"}).toString();
    }
    void aFailedLockStillLeavesTheUnlockedState()
    {
        // With no account cached the state falls back to logged out; with bob cached it becomes
        // locked with bob.
        QFETCH(QStringList, cached);
        QFETCH(QString, after);
        ScreenFixture f;
        unlockedOn(f, QStringLiteral("/"), cached); // alice's phrase is not cached: lock() fails
        f.lifecycle().notify(AppLifecycleState::paused);
        passTime(f, 900s);
        // Compared as text through toString.
        QTRY_COMPARE(f.auth().state().toString(), after);
        QTRY_COMPARE(f.router().currentPath(), QStringLiteral("/lock_screen"));
        QVERIFY(console_->contains(QStringLiteral("Lock called without populated cache")));
    }
};

// QTEST_MAIN supplies main(); the moc include is required because the Q_OBJECT class sits in this
// .cpp file.
QTEST_MAIN(BackgroundLockTest)
#include "test_background_lock.moc"
