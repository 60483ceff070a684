// The online flag and its stream over a fake connectivity monitor.
#include "services/networking/connectivity_service.h"

#include "platform/host_platform.h"

#include <QTest>

using namespace vandrel;
using Kind = ConnectivityResult;

// Registered so data rows can hold a ConnectivityResult and a list of them.
Q_DECLARE_METATYPE(vandrel::ConnectivityResult)
Q_DECLARE_METATYPE(QList<vandrel::ConnectivityResult>)

class TestConnectivityService : public QObject {
    Q_OBJECT

    std::unique_ptr<ProviderContainer> container;
    // Bound to the current container and replaced whenever makeContainer builds a new one.
    Reader read;

    // Replaces any earlier container. It fixes the platform and the connectivity the fake monitor
    // reports at its first check.
    void makeContainer(Platform platform, Kind current)
    {
        container = std::make_unique<ProviderContainer>(
            std::vector<Override>{platformProvider.overrideWith([platform](Reader) { return platform; }),
                                  connectivityPackageProvider.overrideWith([current](Reader) {
                                      return std::make_unique<FakeConnectivityMonitor>(current);
                                  })});
        read = container->reader();
    }
    FakeConnectivityMonitor& monitor()
    {
        return static_cast<FakeConnectivityMonitor&>(read(connectivityPackageProvider));
    }
    // Reads the service's current flag without subscribing to it.
    bool online() { return read(connectivityServiceProvider).state(); }

private slots:
    void cleanup() { container.reset(); }

    void flagIsTrueUntilTheMonitorFirstAnswers()
    {
        makeContainer(Platform::Windows, Kind::None);
        // With the first check held unanswered, the flag must read true.
        monitor().setHeld(true);
        QVERIFY(online());
        // Reading the flag started exactly one check.
        QCOMPARE(monitor().checks(), 1);
        monitor().release();
        // QTRY, because the released answer None reaches the flag through the event loop.
        QTRY_VERIFY(!online());
    }

    void linuxCountsAsOnlineWithoutAsking()
    {
        makeContainer(Platform::Linux, Kind::None);
        QObject screen;
        int values = 0;
        // values counts change notifications to the watcher; on Linux there must be none.
        watch(&screen, read, streamConnectivityProvider, [&values] { ++values; });
        QCOMPARE(read(streamConnectivityProvider)->state(), AsyncValue<bool>::data(true));
        QVERIFY(online());
        // A report of no connection is ignored on Linux: the flag and the stream stay true.
        monitor().report(Kind::None);
        QVERIFY(online());
        QCOMPARE(read(streamConnectivityProvider)->state(), AsyncValue<bool>::data(true));
        QCOMPARE(values, 0);
        // The monitor was never asked on Linux.
        QCOMPARE(monitor().checks(), 0);
    }

    void followsEveryChange_data()
    {
        QTest::addColumn<Kind>("current");
        QTest::addColumn<QList<Kind>>("changes");
        QTest::addColumn<QList<bool>>("flags");
        QTest::newRow("wireless to wired") << Kind::Wifi << QList<Kind>{Kind::Ethernet} << QList<bool>{true};
        QTest::newRow("losing every connection") << Kind::Wifi << QList<Kind>{Kind::None} << QList<bool>{false};
        // Mobile and Other count as online. Each change is applied synchronously, so the flags are
        // compared without QTRY.
        QTest::newRow("regaining any connection")
            << Kind::None << QList<Kind>{Kind::Mobile, Kind::None, Kind::Other} << QList<bool>{true, false, true};
    }

    void followsEveryChange()
    {
        QFETCH(Kind, current);
        QFETCH(QList<Kind>, changes);
        QFETCH(QList<bool>, flags);
        makeContainer(Platform::Windows, current);
        QObject screen;
        watch(&screen, read, streamConnectivityProvider, [] {});
        // The first answer arrives asynchronously, hence QTRY; isOnline(current) gives the
        // starting value.
        QTRY_COMPARE(online(), isOnline(current));
        QTRY_COMPARE(read(streamConnectivityProvider)->state(), AsyncValue<bool>::data(isOnline(current)));
        for (qsizetype i = 0; i < changes.size(); ++i) {
            monitor().report(changes[i]);
            QCOMPARE(online(), flags[i]);
            QCOMPARE(read(streamConnectivityProvider)->state(), AsyncValue<bool>::data(flags[i]));
        }
    }

    void aFailedCheckKeepsTheFlagAndEndsTheStream()
    {
        makeContainer(Platform::Windows, Kind::None);
        // One failure for the check behind the flag, started by online() just after.
        monitor().failNextCheck(QStringLiteral("no monitor"));
        QVERIFY(online());
        QObject screen;
        // A second failure for the check the stream starts when watched, which leaves the stream
        // in error.
        monitor().failNextCheck(QStringLiteral("no monitor"));
        watch(&screen, read, streamConnectivityProvider, [] {});
        QTRY_VERIFY(read(streamConnectivityProvider)->state().hasError());
        // After the error, a new report reaches neither: the flag keeps true and the stream keeps
        // its error.
        monitor().report(Kind::None);
        QVERIFY(online());
        QVERIFY(read(streamConnectivityProvider)->state().hasError());
    }

    void theStreamLivesWhileWatched()
    {
        makeContainer(Platform::Windows, Kind::Wifi);
        auto screen = std::make_unique<QObject>();
        watch(screen.get(), read, streamConnectivityProvider, [] {});
        // While watched, reading the stream again reuses it and starts no check. Once the watcher
        // is destroyed, the next read builds a new stream, which checks once more.
        const int checks = monitor().checks();
        read(streamConnectivityProvider);
        QCOMPARE(monitor().checks(), checks);
        screen.reset();
        read(streamConnectivityProvider);
        QCOMPARE(monitor().checks(), checks + 1);
    }
};

QTEST_GUILESS_MAIN(TestConnectivityService)
#include "test_connectivity_service.moc"
