#include "support/screen_fixture.h"

#include "app_root.h"
#include "platform/push_messaging.h"
#include "platform/ui/window_setup.h"
#include "services/networking/web_socket_service.h"
#include "state/biometric_providers.h"
#include "state/ipfs_file_notifier.h"
#include "support/log_capture.h"
#include "views/components/timer_lock_guard.h"

#include <QLabel>
#include <QStandardPaths>

using namespace vandrel;
using namespace vandrel::test;

Q_DECLARE_METATYPE(vandrel::Platform)

namespace {

// A phone's push messaging whose permission answer the test sets.
class FakePushMessaging final : public PushMessaging {
public:
    QCoro::Task<> initialize() override
    {
        ++initializations;
        co_return;
    }
    QCoro::Task<bool> requestPermission() override
    {
        ++permissionRequests;
        if (failPermission) throw PlatformException(QStringLiteral("No notification service"));
        co_return grants;
    }
    void onForegroundMessage(Handler handler) override { foreground = std::move(handler); }
    void onBackgroundMessage(Handler handler) override { background = std::move(handler); }

    int initializations = 0;
    int permissionRequests = 0;
    bool grants = true;
    bool failPermission = false;
    Handler foreground;
    Handler background;
};

struct StartUp : ScreenFixture {
    explicit StartUp(Platform platform = Platform::Linux)
        : ScreenFixture({.platform = platform,
                         .overrides = {windowEffectsProvider.overrideWith(
                                           [](Reader) { return std::make_unique<RecordingWindowEffects>(); }),
                                       pushMessagingProvider.overrideWith(
                                           [](Reader) { return std::make_unique<FakePushMessaging>(); })}})
    {}

    RecordingWindowEffects& effects() { return dynamic_cast<RecordingWindowEffects&>(c->read(windowEffectsProvider)); }
    FakePushMessaging& push() { return dynamic_cast<FakePushMessaging&>(c->read(pushMessagingProvider)); }
    Router* shownRouter() { return root && root->router() ? root->router()->router() : nullptr; }
};

} // namespace

class AppRootTest : public QObject {
    Q_OBJECT

private slots:
    void startUpOnEachPlatform_data()
    {
        QTest::addColumn<Platform>("platform");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("backdrop");
        QTest::newRow("Windows") << Platform::Windows << true << true;
        QTest::newRow("macOS") << Platform::MacOS << true << true;
        QTest::newRow("Linux") << Platform::Linux << true << false;
        QTest::newRow("Android") << Platform::Android << false << false;
        QTest::newRow("iOS") << Platform::IOS << false << false;
    }
    void startUpOnEachPlatform()
    {
        QFETCH(Platform, platform);
        QFETCH(bool, desktop);
        QFETCH(bool, backdrop);
        StartUp s(platform);
        test::LogCapture console;
        QVERIFY(s.startApp());

        const qsizetype configuring = console.lines().indexOf(QStringLiteral("Configuring Desktop Window...."));
        const qsizetype configured = console.lines().indexOf(QStringLiteral("Window configured!"));
        QCOMPARE(configuring >= 0, desktop);
        QCOMPARE(configured > configuring, desktop);
        QCOMPARE(s.effects().initializations, desktop ? 1 : 0);
        QCOMPARE(s.window->minimumSize(), desktop ? QSize(900, 700) : QSize(0, 0));
        QCOMPARE(s.effects().effects.size(), backdrop ? 1 : 0);
        if (backdrop) {
            const RecordingWindowEffects::Effect effect = s.effects().effects.first();
            QCOMPARE(effect.effect, 3);
            QCOMPARE(effect.color, QColor(0, 0, 0, 0));
            QVERIFY(effect.dark);
        }
        QCOMPARE(s.push().initializations, desktop ? 0 : 1);
        QCOMPARE(s.c->read(hivePackageProvider).directory(), s.dir.path());
        QVERIFY(s.window->isVisible());
    }

    void theWindowCannotShrinkBelowItsMinimum()
    {
        StartUp s(Platform::Windows);
        s.startApp();
        s.window->resize(500, 400);
        QCOMPARE(s.window->size(), QSize(900, 700));
    }

    void pushHandlersOnlyWithPermission_data()
    {
        QTest::addColumn<bool>("grants");
        QTest::addColumn<bool>("fails");
        QTest::newRow("granted") << true << false;
        QTest::newRow("refused") << false << false;
        QTest::newRow("request failed") << false << true;
    }
    void pushHandlersOnlyWithPermission()
    {
        QFETCH(bool, grants);
        QFETCH(bool, fails);
        StartUp s(Platform::Android);
        s.push().grants = grants;
        s.push().failPermission = fails;
        if (fails) QTest::ignoreMessage(QtWarningMsg, "Push messages are off: No notification service");
        QVERIFY(s.startApp()); // start-up completes whatever the answer
        QCOMPARE(s.push().permissionRequests, 1);
        QCOMPARE(bool(s.push().foreground), grants);
        QCOMPARE(bool(s.push().background), grants);
        if (grants) s.push().foreground(PushMessage{}); // handled without a change anywhere
        QVERIFY(s.shownRouter());
    }

    void firstScreen_data()
    {
        QTest::addColumn<QStringList>("cached");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::newRow("accounts cached") << QStringList{"alice", "bob"} << "/lock_screen"
                                         << "LockScreen";
        QTest::newRow("none cached") << QStringList{} << "/"
                                     << "HomePageKey";
    }
    void firstScreen()
    {
        QFETCH(QStringList, cached);
        QFETCH(QString, path);
        QFETCH(QString, key);
        StartUp s;
        s.cacheAccounts(cached);
        s.startApp();
        QVERIFY(s.shownRouter());
        QCOMPARE(s.root->router()->objectName(), QStringLiteral("CustomRouterKey"));
        QCOMPARE(s.shownRouter()->objectName(), QStringLiteral("VRouterKey"));
        QTRY_COMPARE(s.shownRouter()->currentPath(), path);
        QWidget* top = s.shownRouter()->topScreen();
        if (auto* guard = qobject_cast<TimerLockGuard*>(top)) top = guard->child();
        QCOMPARE(top->objectName(), key);
        QCOMPARE(s.auth().state(), cached.isEmpty() ? User::loggedOut() : User::locked(cached));
        QCOMPARE(s.c->read(biometricAuthenticateProvider).state().requireValue(), false);
    }

    // With the store held by another copy of the client the window says so, for ever empty no more.
    void aStoreHeldElsewhereSaysVandrelIsRunning()
    {
        StartUp s;
        BoxEngine otherCopy;
        otherCopy.init(s.dir.path());
        test::awaitTask(otherCopy.openBox(QStringLiteral("mnemonic")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Vandrel is already running: "));
        s.startApp();
        QVERIFY(!s.root->router());
        QWidget* failure = s.root->failureView();
        QVERIFY(failure && failure->isVisible());
        QCOMPARE(failure->findChild<QLabel*>(QStringLiteral("StartupFailureTitle"))->text(),
                 QStringLiteral("Vandrel is already running"));
        QVERIFY(failure->findChild<QWidget*>(QStringLiteral("StartupFailureQuitButton"))->isVisible());
    }

    void anotherRestoreFailureShowsItsReason()
    {
        StartUp s;
        {
            BoxEngine earlier;
            earlier.init(s.dir.path());
            auto box = test::awaitTask(earlier.openBox(QStringLiteral("mnemonic")));
            test::awaitTask(box->put(QStringLiteral("!username"), QStringLiteral("{}")));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Vandrel could not start: "));
        s.startApp();
        QVERIFY(!s.root->router());
        const QString body = s.root->failureView()->findChild<QLabel*>(QStringLiteral("StartupFailureBody"))->text();
        QVERIFY2(body.contains(QStringLiteral("The cached usernames are not a JSON array")), qPrintable(body));
    }

    void lifecycleOpensAndClosesTheWebSocket()
    {
        StartUp s;
        s.cacheAccounts({"alice"});
        s.startApp();
        WebSocketService& socket = s.c->read(wsProvider);
        s.lifecycle().notify(AppLifecycleState::resumed);
        QVERIFY(!socket.initialized()); // locked: nothing to connect for

        s.auth().setState(unlockedUser("alice"));
        s.lifecycle().notify(AppLifecycleState::paused);
        s.lifecycle().notify(AppLifecycleState::resumed);
        QTRY_VERIFY(socket.initialized());
        for (AppLifecycleState away :
             {AppLifecycleState::inactive, AppLifecycleState::paused, AppLifecycleState::detached}) {
            s.lifecycle().notify(away);
            QTRY_VERIFY(!socket.initialized());
            s.lifecycle().notify(AppLifecycleState::resumed);
            QTRY_VERIFY(socket.initialized());
        }
    }

    void documentsDirectoryTakesTheOverride()
    {
        const QByteArray before = qgetenv("VANDREL_DOCUMENTS_DIR");
        qputenv("VANDREL_DOCUMENTS_DIR", "/tmp/vandrel-documents");
        QCOMPARE(documentsDirectory(), QStringLiteral("/tmp/vandrel-documents"));
        qunsetenv("VANDREL_DOCUMENTS_DIR");
        QCOMPARE(documentsDirectory(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        if (!before.isNull()) qputenv("VANDREL_DOCUMENTS_DIR", before);
    }
};

QTEST_MAIN(AppRootTest)
#include "test_app_root.moc"
