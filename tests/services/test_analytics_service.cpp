/*
 * Checks analytics and its neighbouring services through providers overridden with recording
 * fakes. Events reach the recording client only on Android and iOS. The analytics observer wraps
 * the very client the container built, after one initialisation. Both push handlers return an
 * empty notification, and sharing passes the text to the recording share sheet. Each test builds
 * its own ProviderContainer, and the helper `on` hands back the client the container creates, so
 * the test can inspect what was recorded.
 */
#include "services/analytics_service.h"
#include "services/firebase/push_handlers.h"
#include "services/share_service.h"

#include <QTest>

using namespace vandrel;

class AnalyticsServiceTest : public QObject {
    Q_OBJECT

    static std::vector<Override> on(Platform platform, RecordingAnalyticsClient*& client)
    {
        return {platformProvider.overrideWith([platform](Reader) { return platform; }),
                analyticsProvider.overrideWith([&client](Reader) {
                    auto c = std::make_unique<RecordingAnalyticsClient>();
                    client = c.get();
                    return c;
                })};
    }

private slots:
    void eventsReachTheClientOnlyOnPhones_data()
    {
        // One row per platform: only the two phone platforms expect the event to be recorded.
        QTest::addColumn<Platform>("platform");
        QTest::addColumn<bool>("sent");
        QTest::newRow("windows") << Platform::Windows << false;
        QTest::newRow("macos") << Platform::MacOS << false;
        QTest::newRow("linux") << Platform::Linux << false;
        QTest::newRow("android") << Platform::Android << true;
        QTest::newRow("ios") << Platform::IOS << true;
    }
    void eventsReachTheClientOnlyOnPhones()
    {
        QFETCH(Platform, platform);
        QFETCH(bool, sent);
        RecordingAnalyticsClient* client = nullptr;
        ProviderContainer c(on(platform, client));
        // Reading the provider builds the client, so client is non-null before logging, even on
        // desktops where nothing is sent.
        c.read(analyticsProvider);
        bool done = false;
        QCoro::connect(logAnalyticsEvent(c.reader(), QStringLiteral("upload_success")), this, [&] { done = true; });
        // A completed task runs the continuation at once, which is why done can be checked without
        // waiting.
        QVERIFY(done); // completes at once, nothing to wait for
        QCOMPARE(client->events, sent ? QStringList{QStringLiteral("upload_success")} : QStringList{});
    }

    void observerIsThereOnceTheInitialisationHasItsValue()
    {
        RecordingAnalyticsClient* client = nullptr;
        ProviderContainer c(on(Platform::Android, client));
        auto observer = c.read(firebaseAnalyticsObserverProvider);
        QVERIFY(observer.hasValue());
        // The observer's client and the container's client are compared by address, so they must
        // be the same object.
        QCOMPARE(&(*observer.valueOrNull())->client(), client);
        // Reading the observer initialised the client exactly once.
        QCOMPARE(client->initializations, 1);
        QCoro::waitFor((*observer.valueOrNull())->logPageView(QStringLiteral("HomePage")));
        QCOMPARE(client->events, QStringList{QStringLiteral("HomePage")});
    }

    void pushMessagesYieldAnEmptyNotification()
    {
        // The message carries only a title; both handlers must still return a default
        // PushNotification.
        PushMessage message{{{QStringLiteral("title"), QStringLiteral("hello")}}};
        QCOMPARE(QCoro::waitFor(firebaseMessagingMessageHandler(message)), PushNotification{});
        QCOMPARE(QCoro::waitFor(firebaseMessagingBackgroundHandler(message)), PushNotification{});
    }

    void shareHandsTheTextToTheSheet()
    {
        RecordingShareSheet* sheet = nullptr;
        ProviderContainer c({shareSheetProvider.overrideWith([&sheet](Reader) {
            auto s = std::make_unique<RecordingShareSheet>();
            sheet = s.get();
            return s;
        })});
        // The exact text handed to share must reach the sheet once and unchanged.
        QCoro::waitFor(c.read(shareProvider).share(QStringLiteral("Join my shared file vault")));
        QCOMPARE(sheet->texts, QStringList{QStringLiteral("Join my shared file vault")});
    }
};

QTEST_GUILESS_MAIN(AnalyticsServiceTest)
#include "test_analytics_service.moc"
