/*
 * Tests start-up through StartUp, a ScreenFixture whose window effects and push messaging are
 * recording fakes. Most tests prepare the fixture's folder and then call startApp. They check the
 * window, the push handlers, the first screen, or the failure view shown instead of a router. The
 * store tests write the seeded entries through a separate BoxEngine, corrupt or replace a store
 * file, start, and compare what the running engine reads back with entriesOfFrames. The remaining
 * tests drive lifecycle notifications against the web socket and the documents-folder environment
 * override.
 */
#include "support/screen_fixture.h"

#include "app_root.h"
#include "platform/push_messaging.h"
#include "platform/ui/window_setup.h"
#include "services/networking/web_socket_service.h"
#include "state/biometric_providers.h"
#include "state/ipfs_file_notifier.h"
#include "support/file_contents.h"
#include "support/log_capture.h"
#include "support/overlays.h"
#include "support/planted_files.h"
#include "views/components/timer_lock_guard.h"

#include <QDir>
#include <QLabel>
#include <QStandardPaths>

using namespace vandrel;
using namespace vandrel::test;

// Registering the types lets them serve as QTest data columns and pass through QFETCH.
Q_DECLARE_METATYPE(vandrel::Platform)
#ifdef Q_OS_UNIX
Q_DECLARE_METATYPE(vandrel::test::Planted)
#endif

namespace {

// A phone's push messaging whose permission answer the test sets.
class FakePushMessaging final : public PushMessaging {
public:
    // Each counter records how often start-up called in, for the tests to compare.
    QCoro::Task<> initialize() override
    {
        ++initializations;
        co_return;
    }
    QCoro::Task<bool> requestPermission() override
    {
        ++permissionRequests;
        // Thrown inside the coroutine, the exception surfaces where the task is awaited, which is
        // how the "request failed" row reaches start-up.
        if (failPermission) throw PlatformException(QStringLiteral("No notification service"));
        co_return grants;
    }
    // The handlers are kept, so a test can check whether start-up installed them and can call
    // them.
    void onForegroundMessage(Handler handler) override { foreground = std::move(handler); }
    void onBackgroundMessage(Handler handler) override { background = std::move(handler); }

    int initializations = 0;
    int permissionRequests = 0;
    bool grants = true;
    bool failPermission = false;
    Handler foreground;
    Handler background;
};

// The five stores as a device keeps them, three entries each: the saved accounts in "mnemonic",
// plain texts in the others.
const QStringList kStores{"mnemonic", "localSettings", "ipfsFiles", "fullPaths", "user"};

// The index of an entry in this list is its frame number in the tests below. In "mnemonic", frames
// 0 and 1 are the two accounts and frame 2 the "!username" list.
QList<std::pair<BoxKey, BoxValue>> seededEntries(const QString& store)
{
    if (store == QStringLiteral("mnemonic"))
        return {{QStringLiteral("alice"), QStringLiteral("sealed phrase of alice")},
                {QStringLiteral("bob"), QStringLiteral("sealed phrase of bob")},
                {QStringLiteral("!username"), QStringList{"alice", "bob"}}};
    // The store's name goes into each value, so the entries of different stores never compare
    // equal.
    return {{QStringLiteral("first"), store + QStringLiteral(" one")},
            {QStringLiteral("second"), store + QStringLiteral(" two")},
            {QStringLiteral("third"), store + QStringLiteral(" three")}};
}

// The store file of each store, written as a client would have written the seeded entries.
void seedStores(const QString& directory)
{
    // A second engine on the same folder, writing the files before the fixture's client ever opens
    // them.
    BoxEngine earlier;
    earlier.init(directory);
    for (const QString& store : kStores) {
        auto box = awaitTask(earlier.openBox(store));
        for (const auto& [key, value] : seededEntries(store)) awaitTask(box->put(key, value));
    }
}

// The seeded entries of the store, in store order, that the given frames held.
QList<std::pair<BoxKey, BoxValue>> entriesOfFrames(const QString& store, const QList<int>& frames)
{
    std::map<BoxKey, BoxValue> kept;
    // Frames {1, 2} of "localSettings" keep the "second" and "third" entries. The map puts them
    // into key order.
    for (int frame : frames) kept.insert(seededEntries(store)[frame]);
    return {kept.begin(), kept.end()};
}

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
    // Stays null until start-up has built a router; a failed start-up never builds one.
    Router* shownRouter() { return root && root->router() ? root->router()->router() : nullptr; }
    // A text of the start-up failure view, when it shows.
    QString failureText(const char* key)
    {
        QWidget* failure = root ? root->failureView() : nullptr;
        // The placeholder text makes a comparison fail with a readable value instead of
        // dereferencing a null view.
        if (!failure || !failure->isVisible()) return QStringLiteral("<no failure shown>");
        return failure->findChild<QLabel*>(QLatin1String(key))->text();
    }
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
        // Every desktop platform configures its window; only Windows and macOS also get a backdrop
        // effect.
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
        // On a phone both lines are missing and both indexes are −1, so configured > configuring
        // is false, as expected.
        QCOMPARE(configuring >= 0, desktop);
        QCOMPARE(configured > configuring, desktop);
        QCOMPARE(s.effects().initializations, desktop ? 1 : 0);
        // A desktop window gets a 900×700 minimum; a phone's has none.
        QCOMPARE(s.window->minimumSize(), desktop ? QSize(900, 700) : QSize(0, 0));
        QCOMPARE(s.effects().effects.size(), backdrop ? 1 : 0);
        if (backdrop) {
            const RecordingWindowEffects::Effect effect = s.effects().effects.first();
            QCOMPARE(effect.effect, 3);
            QCOMPARE(effect.color, QColor(0, 0, 0, 0));
            QVERIFY(effect.dark);
        }
        // Push messaging is set up only on the phone platforms.
        QCOMPARE(s.push().initializations, desktop ? 0 : 1);
        QCOMPARE(s.c->read(hivePackageProvider).directory(), s.dir.path());
        QVERIFY(s.window->isVisible());
    }

    // The window is out, empty, before the screens are built: they follow its first frame.
    void theWindowShowsBeforeTheScreensAreBuilt()
    {
        StartUp s;
        // The window is hidden first, so the test can watch start-up expose it again.
        s.window->hide();
        QTRY_VERIFY(!s.window->windowHandle()->isExposed());
        QCoro::Task<AppRoot*> starting = startApplication(s.read(), *s.window, s.dir.path());
        // startApplication has shown the window before its first suspension, while no AppRoot
        // exists yet.
        QVERIFY(s.window->isVisible());
        QVERIFY(!s.window->findChild<AppRoot*>());
        s.root = awaitTask(std::move(starting));
        QVERIFY(s.window->windowHandle()->isExposed());
        QVERIFY(s.root->isVisible());
        QTRY_VERIFY(s.shownRouter() && s.shownRouter()->topScreen() && s.shownRouter()->topScreen()->isVisible());
    }

    void theWindowCannotShrinkBelowItsMinimum()
    {
        StartUp s(Platform::Windows);
        s.startApp();
        // A resize below the minimum size leaves the window at 900×700.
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
        // Declares the expected warning; QTest fails the test if the warning is never logged.
        if (fails) QTest::ignoreMessage(QtWarningMsg, "Push messages are off: No notification service");
        QVERIFY(s.startApp()); // start-up completes whatever the answer
        QCOMPARE(s.push().permissionRequests, 1);
        QCOMPARE(bool(s.push().foreground), grants);
        QCOMPARE(bool(s.push().background), grants);
        // Calling the installed handler checks that it can be called.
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
        // The top screen may be wrapped in a TimerLockGuard; the key belongs to the screen inside
        // it.
        if (auto* guard = qobject_cast<TimerLockGuard*>(top)) top = guard->child();
        QCOMPARE(top->objectName(), key);
        QCOMPARE(s.auth().state(), cached.isEmpty() ? User::loggedOut() : User::locked(cached));
        QCOMPARE(s.c->read(biometricAuthenticateProvider).state().requireValue(), false);
    }

    // With the store held by another copy of the client the window says so, for ever empty no more.
    void aStoreHeldElsewhereSaysVandrelIsRunning()
    {
        StartUp s;
        // A second engine with "mnemonic" open holds the store for as long as it lives, that is,
        // through startApp.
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

    // One store damaged in one way at a time: start-up keeps a copy of the damaged file, keeps
    // every entry that still checks, tells once which saved data could not be read and where the
    // copy lies, and leaves the other stores whole.
    void aDamagedStoreIsCopiedKeptAndTold_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QList<int>>("keptFrames");
        QTest::addColumn<QString>("told");
        const QMap<QString, QString> told{
            {"mnemonic", "Saved accounts: some may no longer be offered on the lock screen. Sign in again with an "
                         "account's recovery phrase to save it on this device again."},
            {"localSettings", "Settings of this device (tool tips, biometrics, the upload notice): some may be back "
                              "to their defaults. Set them again in Settings."},
            {"ipfsFiles", "Files uploaded without an account: some may no longer be listed. Their copies on the "
                          "network are not affected."},
            {"fullPaths", "Folders of files uploaded by an earlier version: some of those files may show without "
                          "their folder."},
            {"user", "An account record an earlier version left behind: it is no longer used, so nothing is "
                     "missing."}};
        // Nine rows per store. Each bit flip loses only the first frame. Garbage at the head loses
        // nothing. A file cut in half keeps frame 0, a foreign file keeps nothing, and an empty
        // file is not reported at all.
        for (const QString& store : kStores) {
            // Bits of the first frame: in its length, its key, its value and its checksum.
            for (int bit : {0, 27, 33, 45, 70, -1})
                QTest::addRow("%s, bit %d of the first frame flipped", qPrintable(store), bit)
                    << store << QStringLiteral("bit %1").arg(bit) << QList<int>{1, 2} << told[store];
            QTest::addRow("%s, garbage at the head", qPrintable(store))
                << store << QStringLiteral("garbage") << QList<int>{0, 1, 2} << told[store];
            QTest::addRow("%s, cut in half", qPrintable(store))
                << store << QStringLiteral("half") << QList<int>{0} << told[store];
            QTest::addRow("%s, not a store", qPrintable(store))
                << store << QStringLiteral("foreign") << QList<int>{} << told[store];
            QTest::addRow("%s, empty", qPrintable(store))
                << store << QStringLiteral("empty") << QList<int>{} << QString();
        }
    }
    void aDamagedStoreIsCopiedKeptAndTold()
    {
        QFETCH(QString, store);
        QFETCH(QString, damage);
        QFETCH(QList<int>, keptFrames);
        QFETCH(QString, told);
        StartUp s;
        seedStores(s.dir.path());
        // The file name is the lower-cased store name: "localSettings" is read from
        // "localsettings.hive".
        const QString file = s.dir.filePath(store.toLower() + QStringLiteral(".hive"));
        QByteArray damaged = contentsOf(file);
        // The byte length of the first frame, encoded as the engine encodes it.
        const qint64 firstFrame =
            encodeFrame(Frame{seededEntries(store)[0].first, seededEntries(store)[0].second}).size();
        if (damage.startsWith(QStringLiteral("bit "))) {
            int bit = damage.mid(4).toInt();
            // −1 stands for the last bit of the first frame: a 40-byte frame gives bit 319.
            if (bit < 0) bit = int(firstFrame * 8) - 1;
            // Bit 27 falls in byte 27 / 8 = 3 and is flipped with the mask 1 << 3.
            damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
        } else if (damage == QStringLiteral("garbage")) {
            damaged.prepend(QByteArray::fromHex("5a17c3") + "not a frame" + QByteArray(5, '\0'));
        } else if (damage == QStringLiteral("half")) {
            damaged.truncate(damaged.size() / 2);
            QVERIFY(firstFrame <= damaged.size()); // the first frame is whole, the second cut
        } else if (damage == QStringLiteral("foreign")) {
            damaged = "PK\x03\x04 a zip archive, say";
        } else {
            damaged.clear();
        }
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(damaged);
        out.close();

        s.startApp();
        QVERIFY(s.shownRouter());
        // The copy's name ends in the fake clock's time, so the test can predict it.
        const QString copy = file + QStringLiteral(".damaged-") +
                             s.clock.now().toDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        if (told.isEmpty()) {
            QVERIFY(!QFileInfo::exists(copy));
            QCOMPARE(openAlerts(s), QStringList{});
        } else {
            QCOMPARE(contentsOf(copy), damaged);
#ifdef Q_OS_UNIX
            // On Unix the copy is readable and writable by its owner only.
            QCOMPARE(fileMode(copy), mode_t(0600));
#endif
            // The alert may arrive after startApp returns, so the test retries until it shows.
            QTRY_COMPARE(openAlerts(s),
                         QStringList{QStringLiteral("Some saved data could not be read: Some of what this device had "
                                                    "saved was damaged and could not be read.\n\n%1 The damaged file "
                                                    "was kept as %2.")
                                         .arg(told, QDir::toNativeSeparators(copy))});
            closeOverlays(s);
        }
        // Every store is reopened through the running engine: the damaged one keeps the expected
        // frames, and the others keep all three.
        BoxEngine& engine = s.c->read(hivePackageProvider);
        for (const QString& other : kStores) {
            const QList<int> frames = other == store ? keptFrames : QList<int>{0, 1, 2};
            QCOMPARE(awaitTask(engine.openBox(other))->entries(), entriesOfFrames(other, frames));
        }
        settle();
        QCOMPARE(openAlerts(s), QStringList{}); // told once
    }

#ifdef Q_OS_UNIX
    // Something planted at a file name of a store stops the start with a message on the window,
    // and nothing is read or written through it.
    void aPlantedFileStopsTheStartUntouched_data()
    {
        QTest::addColumn<Planted>("planted");
        QTest::addColumn<QString>("file");
        // Five kinds of plant, five stores and two extensions give 50 rows.
        for (const Planted planted :
             {Planted::link, Planted::danglingLink, Planted::folder, Planted::fifo, Planted::hardLink})
            for (const QString& store : kStores)
                for (const char* extension : {".hive", ".lock"})
                    QTest::addRow("%s at %s%s", plantedName(planted), qPrintable(store.toLower()), extension)
                        << planted << store.toLower() + QLatin1String(extension);
    }
    void aPlantedFileStopsTheStartUntouched()
    {
        QFETCH(Planted, planted);
        QFETCH(QString, file);
        StartUp s;
        seedStores(s.dir.path());
        const QString path = s.dir.filePath(file);
        // Removing the real file frees the name for the plant.
        QFile::remove(path);
        QTemporaryDir elsewhere;
        // The plant points outside the store folder, so the test can check that its target stays
        // unchanged.
        const PlantedFile plant(planted, path, elsewhere.filePath(QStringLiteral("notes.txt")));
        QVERIFY(plant.planted());
        const QDir directory(s.dir.path());
        // System is included so that links and fifos appear in the listing; the listing after
        // start-up must match this one.
        const QStringList before = directory.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Vandrel could not start: "));
        s.startApp();
        QVERIFY(!s.root->router());
        QCOMPARE(s.failureText("StartupFailureTitle"), QStringLiteral("Vandrel could not start"));
        QCOMPARE(s.failureText("StartupFailureBody"),
                 QStringLiteral("\"%1\" is %2, not a store file; it was left as it is, unread. Move it out of the "
                                "folder, then start Vandrel again.")
                     .arg(path, plantedKind(planted)));
        QVERIFY(plant.inPlace());
        QVERIFY(plant.targetUntouched());
        QCOMPARE(directory.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    }
#endif

    void lifecycleOpensAndClosesTheWebSocket()
    {
        StartUp s;
        s.cacheAccounts({"alice"});
        s.startApp();
        WebSocketService& socket = s.c->read(wsProvider);
        s.lifecycle().notify(AppLifecycleState::resumed);
        // Resuming while the account is locked opens no socket.
        QVERIFY(!socket.initialized()); // locked: nothing to connect for

        s.auth().setState(unlockedUser("alice"));
        // After the unlock, the socket opens on the next resume, so the test pauses and resumes.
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
        // The variable is saved here and restored at the end, so later tests see it as before.
        const QByteArray before = qgetenv("VANDREL_DOCUMENTS_DIR");
        qputenv("VANDREL_DOCUMENTS_DIR", "/tmp/vandrel-documents");
        QCOMPARE(documentsDirectory(), QStringLiteral("/tmp/vandrel-documents"));
        qunsetenv("VANDREL_DOCUMENTS_DIR");
        QCOMPARE(documentsDirectory(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        // A null result means the variable was unset, so it is put back only if it had a value.
        if (!before.isNull()) qputenv("VANDREL_DOCUMENTS_DIR", before);
    }
};

// QTEST_MAIN supplies main with an application object, and the .moc include is needed because the
// Q_OBJECT test class is declared in this .cpp.
QTEST_MAIN(AppRootTest)
#include "test_app_root.moc"
