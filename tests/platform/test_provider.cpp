/*
 * Checks the provider container: providers describe how to make a value, and each
 * ProviderContainer makes and keeps its own instances, creating them on first read and letting
 * overrides swap a factory. Plain entries stay for the container's life, auto-dispose entries only
 * while a handle or watcher holds them, derived entries recompute from what they watch and notify
 * only on a new answer, and families keep one entry per argument. The clock tests drive timers and
 * coroutine delays through FakeClock's advance, while SystemClock waits on the real event loop.
 */
#include "platform/clock.h"
#include "platform/fire_and_forget.h"
#include "platform/provider.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using namespace std::chrono_literals;

namespace {

struct Counter {
    // Counts constructions across all containers; tests reset it before counting.
    static inline int made = 0;
    Counter() { ++made; }
};

class NameNotifier : public StateNotifier<QString> {
public:
    explicit NameNotifier(Reader) : StateNotifier<QString>(QStringLiteral("loading")) {}
};

const Provider<Counter> counterProvider{[](Reader) { return Counter{}; }};
const AutoDisposeProvider<Counter> freshCounterProvider{[](Reader) { return Counter{}; }};
const NotifierProvider<NameNotifier> nameProvider{[](Reader r) { return std::make_unique<NameNotifier>(r); }};
const DerivedProvider<bool> isNamedProvider{
    [](Watch& w) { return w(nameProvider).state() != QStringLiteral("loading"); }};
const StateProviderFamily<double, QString> progressFamily{[](Reader, const QString&) { return 0.0; }};
const AutoDisposeStateProvider<QList<int>> pagesProvider{[](Reader) { return QList<int>{}; }};
const DerivedProviderFamily<int, QString> lengthOfNameWith{
    [](Watch& w, const QString& suffix) { return int((w(nameProvider).state() + suffix).size()); }};

// The names seen so far, each entry counting its own: what a memo keeps between computations.
const DerivedProviderFamily<QStringList, QString> namesSeenWith{[](Watch& w, const QString& prefix) {
    // The memo belongs to this family entry in this container, so the list grows with each
    // recomputation for the same prefix.
    QStringList& seen = w.memo<QStringList>();
    seen << prefix + w(nameProvider).state();
    return seen;
}};

class Base {
public:
    virtual ~Base() = default;
    virtual QString who() const { return QStringLiteral("real"); }
};
class Fake : public Base {
public:
    QString who() const override { return QStringLiteral("fake"); }
};
// Made through unique_ptr, so an override can return a derived type that is read back through
// Base.
const Provider<Base> baseProvider{[](Reader) { return std::make_unique<Base>(); }};

QCoro::Task<int> answerLater(Clock& clock)
{
    // Completes only once the given clock passes ten seconds; with FakeClock that happens inside
    // advance.
    co_await clock.delay(10s);
    co_return 42;
}

} // namespace

class ProviderTest : public QObject {
    Q_OBJECT
private slots:
    void plainEntryIsMadeOnceOnFirstRead()
    {
        Counter::made = 0;
        ProviderContainer c;
        // Creating the container makes nothing; the first read does.
        QCOMPARE(Counter::made, 0);
        Counter& a = c.read(counterProvider);
        Counter& b = c.read(counterProvider);
        QCOMPARE(&a, &b);
        QCOMPARE(Counter::made, 1);
    }

    void overrideReplacesTheFactory()
    {
        ProviderContainer real;
        // The override applies only in the container built with it; real still makes a Base.
        ProviderContainer faked({baseProvider.overrideWith([](Reader) { return std::make_unique<Fake>(); })});
        QCOMPARE(real.read(baseProvider).who(), QStringLiteral("real"));
        QCOMPARE(faked.read(baseProvider).who(), QStringLiteral("fake"));
    }

    void autoDisposedEntryIsNewOnEachReadWhenNothingKeepsIt()
    {
        ProviderContainer c;
        auto first = c.read(freshCounterProvider);
        auto whileHeld = c.read(freshCounterProvider);
        // While first is held, the second read returns the same instance.
        QCOMPARE(first.get(), whileHeld.get());
        first.reset();
        whileHeld.reset();
        // Reset after both handles are released, so the count shows only the new construction on
        // the next read.
        Counter::made = 0;
        auto again = c.read(freshCounterProvider);
        QCOMPARE(Counter::made, 1);
    }

    void autoDisposedStateResetsWhenItsLastWatcherGoes()
    {
        ProviderContainer c;
        auto* watcher = new QObject;
        int heard = 0;
        // The watcher object holds the auto-dispose state while it lives; heard counts the one set
        // below.
        watch(watcher, c.reader(), pagesProvider, [&] { ++heard; });
        c.read(pagesProvider)->set({1, 2});
        QCOMPARE(c.read(pagesProvider)->value(), (QList<int>{1, 2}));
        QCOMPARE(heard, 1);
        delete watcher;
        // Deleting the watcher released the last hold, so the next read starts again from the
        // factory's empty list.
        QVERIFY(c.read(pagesProvider)->value().isEmpty());
    }

    void holderValueIsReplacedWholeAndNotifies()
    {
        ProviderContainer c;
        auto& names = c.read(nameProvider);
        QSignalSpy spy(&names, &ChangeNotifier::changed);
        names.setState(QStringLiteral("alice"));
        names.setState(QStringLiteral("alice"));
        // setState notifies on every call, even when the new state equals the old.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(names.state(), QStringLiteral("alice"));
    }

    void derivedNotifiesOnlyWhenItsAnswerChanges()
    {
        ProviderContainer c;
        QObject owner;
        int heard = 0;
        watch(&owner, c.reader(), isNamedProvider, [&] { ++heard; });
        QCOMPARE(c.read(isNamedProvider), false);
        c.read(nameProvider).setState(QStringLiteral("alice"));
        QCOMPARE(c.read(isNamedProvider), true);
        c.read(nameProvider).setState(QStringLiteral("bob"));
        c.read(nameProvider).setState(QStringLiteral("carol"));
        // bob and carol keep the answer true, so only the change from loading to alice was heard;
        // returning to loading flips it back and notifies once more.
        QCOMPARE(heard, 1);
        c.read(nameProvider).setState(QStringLiteral("loading"));
        QCOMPARE(heard, 2);
        QCOMPARE(c.read(isNamedProvider), false);
    }

    void familyHasOneEntryPerArgument()
    {
        ProviderContainer c;
        c.read(progressFamily(QStringLiteral("a"))).set(0.5);
        QCOMPARE(c.read(progressFamily(QStringLiteral("a"))).value(), 0.5);
        QCOMPARE(c.read(progressFamily(QStringLiteral("b"))).value(), 0.0);
        QCOMPARE(&c.read(progressFamily(QStringLiteral("a"))), &c.read(progressFamily(QStringLiteral("a"))));

        c.read(nameProvider).setState(QStringLiteral("ab"));
        // "ab" with "x" gives 3 and with "xyz" gives 5; after the name becomes "abcd", the "x"
        // entry recomputes to 5.
        QCOMPARE(c.read(lengthOfNameWith(QStringLiteral("x"))), 3);
        QCOMPARE(c.read(lengthOfNameWith(QStringLiteral("xyz"))), 5);
        c.read(nameProvider).setState(QStringLiteral("abcd"));
        QCOMPARE(c.read(lengthOfNameWith(QStringLiteral("x"))), 5);
    }

    void memoLastsFromOneComputationToTheNextOfItsOwnEntry()
    {
        ProviderContainer c;
        ProviderContainer other;
        QCOMPARE(c.read(namesSeenWith(QStringLiteral("a:"))), QStringList({"a:loading"}));
        c.read(nameProvider).setState(QStringLiteral("bob"));
        // The new name recomputes the a: entry, which appends to the memo it kept; b: starts its
        // own memo, and the other container has its own a: entry.
        QCOMPARE(c.read(namesSeenWith(QStringLiteral("a:"))), QStringList({"a:loading", "a:bob"}));
        QCOMPARE(c.read(namesSeenWith(QStringLiteral("b:"))), QStringList({"b:bob"}));
        QCOMPARE(other.read(namesSeenWith(QStringLiteral("a:"))), QStringList({"a:loading"}));
    }

    void containersDoNotShareInstances()
    {
        ProviderContainer a;
        ProviderContainer b;
        a.read(progressFamily(QStringLiteral("r"))).set(1.0);
        QCOMPARE(b.read(progressFamily(QStringLiteral("r"))).value(), 0.0);
    }

    void fakeClockFiresTimersInOrderWhenAdvanced()
    {
        FakeClock clock;
        QStringList fired;
        auto late = clock.singleShot(20s, [&] { fired << QStringLiteral("late"); });
        auto early = clock.singleShot(5s, [&] { fired << QStringLiteral("early"); });
        auto cancelled = clock.singleShot(1s, [&] { fired << QStringLiteral("cancelled"); });
        // A cancelled timer never fires and is not counted among pending timers.
        cancelled->cancel();
        const auto start = clock.now();
        clock.advance(4s);
        QVERIFY(fired.isEmpty());
        // After 4 s plus 16 s the clock stands at 20 s: early at 5 s fires first, then late
        // exactly at its deadline.
        clock.advance(16s);
        QCOMPARE(fired, (QStringList{QStringLiteral("early"), QStringLiteral("late")}));
        QCOMPARE(clock.now().microsSinceEpoch - start.microsSinceEpoch, 20'000'000);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void delayCompletesOnlyWhenTheFakeClockReachesIt()
    {
        FakeClock clock;
        std::optional<int> result;
        QCoro::connect(answerLater(clock), this, [&](int v) { result = v; });
        // At 9 s the delay has not elapsed; the next second reaches 10 s and the continuation runs
        // during advance.
        clock.advance(9s);
        QVERIFY(!result);
        clock.advance(1s);
        QCOMPARE(result, 42);
    }

    void systemClockDelayWaitsOnTheEventLoop()
    {
        SystemClock clock;
        bool done = false;
        QCoro::connect(clock.delay(1ms), this, [&] { done = true; });
        // The delay cannot end before the event loop runs, so done is still false here;
        // QTRY_VERIFY spins the loop until it turns true.
        QVERIFY(!done);
        QTRY_VERIFY(done);
    }

    void fireAndForgetRunsToTheEndAndLogsFailures()
    {
        FakeClock clock;
        bool finished = false;
        fireAndForget([](Clock& c, bool& f) -> QCoro::Task<> {
            co_await c.delay(1s);
            f = true;
        }(clock, finished));
        // The task finishes only once advance passes its one-second delay.
        clock.advance(1s);
        QVERIFY(finished);

        // The warning joins the given label with the exception's message; ignoreMessage must be in
        // place before the task runs, and the test fails if that warning is never emitted.
        QTest::ignoreMessage(QtWarningMsg, "Sync failed: boom");
        fireAndForget(
            []() -> QCoro::Task<> {
                throw std::runtime_error("boom");
                co_return;
            }(),
            "Sync");
    }

    void futureProviderHoldsLoadingThenData()
    {
        FakeClock clock;
        const FutureProvider<int> answer{[&clock](Reader) { return answerLater(clock); }};
        ProviderContainer c;
        auto& value = c.read(answer);
        // The state stays loading until the ten-second delay is reached, then holds 42.
        QVERIFY(value.state().isLoading());
        clock.advance(10s);
        QCOMPARE(value.state().requireValue(), 42);
    }
};

QTEST_GUILESS_MAIN(ProviderTest)
#include "test_provider.moc"
