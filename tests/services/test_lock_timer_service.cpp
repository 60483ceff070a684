/*
 * Checks the inactivity lock timers against a fake clock. A timer started while an account is
 * unlocked fires after 900 seconds of clock time, locks the account and only then runs the step it
 * was given. Each test builds a fresh Client, whose container reads its own FakeClock and
 * temporary store, sets an unlocked auth state and moves time with advance. The lock and the step
 * run on the event loop, so results are awaited with QTRY or processEvents instead of being read
 * at once after an advance.
 */
#include "services/hive_service.h"
#include "services/lock_timer_service.h"
#include "state/user_auth_notifier.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "support/store_override.h"

#include <QCoroSignal>
#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;
using namespace std::chrono_literals;
using vandrel::test::awaitTask;

namespace {

// Builds the unlocked state the tests start from; the username here is the one the expected locked
// states list.
UnlockedUserAuth alice()
{
    return UnlockedUserAuth({.dek = QStringLiteral("phrase"),
                             .publicKey = QStringLiteral("key"),
                             .username = QStringLiteral("alice"),
                             .token = QStringLiteral("token")});
}

// Owns one client's store directory, clock and container; the container is declared last, so it is
// destroyed before the clock and the directory its overrides were built from.
struct Client {
    Client() { c = std::make_unique<ProviderContainer>(test::clientOverrides(clock, dir.path())); }
    UserAuthNotifier& auth() { return c->read(userAuthProvider); }
    LockTimerService& timers() { return c->read(lockTimerServiceProvider); }
    // Writes the username with a placeholder sealed phrase, so the store holds a saved account for
    // the lock to read; tests that expect the timer's own lock to end in User::locked call this
    // first.
    void cache(const QString& username)
    {
        awaitTask(c->read(hiveServiceProvider).writeUsernameAndEncryptedMnemonic(username, QStringLiteral("sealed")));
    }

    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<ProviderContainer> c;
};

} // namespace

class LockTimerServiceTest : public QObject {
    Q_OBJECT

private slots:
    void aTimerLocksThenRunsItsStep()
    {
        Client client;
        client.cache(QStringLiteral("alice"));
        client.auth().setState(alice());
        bool lockedFirst = false;
        int steps = 0;
        // Records, from inside the step, whether the account was already locked, which shows the
        // lock finished before the step ran.
        const auto id = client.timers().startTimer([&] {
            lockedFirst = client.auth().isLocked();
            ++steps;
        });
        QVERIFY(client.timers().isPending(id));
        // At 899 seconds the step has not run and the next second fires it, so the timeout is
        // exactly 900 seconds of fake-clock time.
        client.clock.advance(899s);
        QCOMPARE(steps, 0);
        client.clock.advance(1s);
        QTRY_COMPARE(steps, 1);
        QVERIFY(lockedFirst);
        QVERIFY(!client.timers().isPending(id));
        QCOMPARE(client.auth().state(), User::locked({"alice"}));
    }

    void aCancelledTimerNeverFires()
    {
        Client client;
        client.auth().setState(alice());
        int steps = 0;
        const auto id = client.timers().startTimer([&] { ++steps; });
        // Cancelling removes the clock timer, as a pendingTimers count of 0 shows, so even an hour
        // later nothing runs and the account stays unlocked.
        client.timers().cancelTimer(id);
        client.clock.advance(3600s);
        // Lets any queued lock or step run before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(steps, 0);
        QCOMPARE(client.clock.pendingTimers(), 0);
        QVERIFY(client.auth().isUnlocked());
    }

    // Counts of one trip to the background end together: the one that finds the account
    // already locked by another still takes its screen to the lock screen.
    void aCountEndingAfterAnotherOnesLockStillRunsItsStep()
    {
        Client client;
        client.cache(QStringLiteral("alice"));
        client.auth().setState(alice());
        QStringList steps;
        client.timers().startTimer([&] { steps << QStringLiteral("first"); });
        client.timers().startTimer([&] { steps << QStringLiteral("second"); });
        // One advance expires both timers together, and the steps run in the order the timers were
        // started.
        client.clock.advance(900s);
        QTRY_COMPARE(steps, (QStringList{"first", "second"}));
        QCOMPARE(client.auth().state(), User::locked({"alice"}));
    }

    void aCountEndingWhileLockedBySomebodyElseDoesNothing()
    {
        Client client;
        client.auth().setState(alice());
        int steps = 0;
        client.timers().startTimer([&] { ++steps; });
        client.auth().setState(User::locked({"alice"})); // the settings page's logout, say
        // The account is already locked when the count ends, so neither the lock nor the step
        // runs.
        client.clock.advance(900s);
        QCoreApplication::processEvents();
        QCOMPARE(steps, 0);
    }

    void anUnreadableStoreStillClosesTheVault()
    {
        Client client;
        client.cache(QStringLiteral("alice"));
        auto box = awaitTask(client.c->read(hivePackageProvider).openBox(QStringLiteral("mnemonic")));
        awaitTask(box->put(QStringLiteral("!username"), QStringLiteral("{}"))); // not a list: every read fails
        client.auth().setState(alice());
        // The failed lock warns twice, once for the lock and once for the unreadable account list,
        // and the state falls back to logged out instead of locked.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Locking failed: "));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The saved accounts could not be read: "));
        awaitTask(client.timers().lockAccount());
        QCOMPARE(client.auth().state(), User::loggedOut());
    }

    // The timers lock through the lock they were given, once however many ask at the same time;
    // a second ask waits for the lock under way to end.
    void locksAskedForTogetherRunTheGivenLockOnce()
    {
        Client client;
        client.auth().setState(alice());
        int locks = 0;
        ChangeNotifier release;
        // A lock of its own that stays suspended until release emits changed, so it is still under
        // way when the second lockAccount call comes.
        LockTimerService timers(client.c->reader(), [&]() -> QCoro::Task<> {
            ++locks;
            co_await qCoro(&release, &ChangeNotifier::changed);
            client.auth().setState(User::locked({"alice"}));
        });
        QCoro::Task<> first = timers.lockAccount();
        QCoro::Task<> second = timers.lockAccount();
        // The first call has already entered the given lock up to its suspension, and the second
        // did not enter it again.
        QCOMPARE(locks, 1);
        QVERIFY(!second.isReady());
        emit release.changed();
        // Awaiting the second task before the first shows that it ends when the shared lock ends,
        // not through a lock of its own.
        awaitTask(std::move(second));
        awaitTask(std::move(first));
        QCOMPARE(locks, 1);
        QCOMPARE(client.auth().state(), User::locked({"alice"}));
        awaitTask(timers.lockAccount()); // nothing unlocked now: the lock is not asked for
        QCOMPARE(locks, 1);
    }

    void lockingWithoutAnUnlockedAccountDoesNothing()
    {
        Client client;
        client.auth().setState(User::locked({"bob"}));
        // lockAccount leaves a state that is not unlocked as it was.
        awaitTask(client.timers().lockAccount());
        QCOMPARE(client.auth().state(), User::locked({"bob"}));
    }
};

QTEST_GUILESS_MAIN(LockTimerServiceTest)
#include "test_lock_timer_service.moc"
