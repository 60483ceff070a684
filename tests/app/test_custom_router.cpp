/*
 * Checks the router: the full route table (page key, lock guard, transition and duration, page
 * stack, guards, route names, shell scaffold), initial focus, transition animations, redirects
 * while locked, the account and file guards, back handling, relative paths, pathToAlias,
 * phone-only analytics and the shell's bottom bar. Each test builds a ScreenFixture, shows a user
 * state, navigates with f.go or router().go and inspects the router afterwards. holdFiles fills
 * the IPFS file provider so the file guard can find request ids, and kEveryPath drives the tests
 * that must hold for every route.
 */
#include "routes.h"
#include "support/screen_fixture.h"

#include "services/analytics_service.h"
#include "state/ipfs_file_notifier.h"
#include "views/components/bottom_navigation_menu.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/screen_scaffold.h"
#include "views/components/timer_lock_guard.h"
#include "views/screen.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVariantAnimation>

using namespace vandrel;
using namespace vandrel::test;

// These metatypes let the data functions carry RouteTransition, User and Platform columns.
Q_DECLARE_METATYPE(vandrel::RouteTransition)
Q_DECLARE_METATYPE(vandrel::User)
Q_DECLARE_METATYPE(vandrel::Platform)

namespace {

// Marks the shell entry at the bottom of a page stack; a stack starts with it exactly when the
// screen sits inside a ScreenScaffold.
const QString kShell = QStringLiteral("<shell>");
// The guard list most routes report.
const QStringList kAccount{QStringLiteral("AccountGuard")};

UploadedFile storedFile(const QString& reqId)
{
    // Only the request id varies between files; "r1" gives the cid "cid-r1".
    return UploadedFile({.reqId = reqId,
                         .hash = QStringLiteral("hash"),
                         .cid = QStringLiteral("cid-") + reqId,
                         .fileSizeBytes = 12,
                         .fullpath = QStringLiteral("/docs/a.txt")});
}

void holdFiles(ScreenFixture& f, const QStringList& reqIds)
{
    IpfsFileMap files;
    for (const QString& id : reqIds) files.insert(id, storedFile(id));
    // The whole map is replaced on each call, so a later call with {"r2"} drops r1.
    f.c->read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(files));
}

bool insideScaffold(const QWidget* widget)
{
    // The walk starts at the widget itself and climbs parents to the top-level window; the first
    // ScreenScaffold found ends it.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<const ScreenScaffold*>(w)) return true;
    return false;
}

// The screen under the lock guard, if the route has one.
QWidget* screenOf(QWidget* top)
{
    auto* guard = qobject_cast<TimerLockGuard*>(top);
    return guard ? guard->child() : top;
}

// Every path of the route table, with a request id and a public key where the path has one.
const QStringList kEveryPath{"/",
                             "/search",
                             "/myVaultFilesystem",
                             "/vaultFilesystem/vaultKey",
                             "/settings",
                             "/lock_screen",
                             "/details/r1",
                             "/landing",
                             "/onboarding",
                             "/post/confirmationPage",
                             "/post_success",
                             "/tour",
                             "/settings_profile",
                             "/settings_billing",
                             "/login",
                             "/enter_mnemonic",
                             "/forgot_mnemonic",
                             "/key",
                             "/login/sms_verify",
                             "/register/sms_verify",
                             "/register",
                             "/register/register2",
                             "/password_reset"};

} // namespace

class CustomRouterTest : public QObject {
    Q_OBJECT

private slots:
    // One row per route with every property the router reports for its top screen.
    void everyRouteOfTheTable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("lockTimer");
        QTest::addColumn<RouteTransition>("transition");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QStringList>("stack");
        QTest::addColumn<QStringList>("guards");
        QTest::addColumn<QStringList>("names");

        const auto fade = RouteTransition::fade;
        const auto slide = RouteTransition::slideLeft;
        const QStringList none;
        const QStringList file{"AccountGuard", "FileGuard"};
        // names defaults to empty; only the shared-vault route reports a route name.
        auto row = [](const char* path, const char* key, bool lock, RouteTransition t, int ms, QStringList stack,
                      QStringList guards, QStringList names = {}) {
            QTest::newRow(path) << QString::fromLatin1(path) << QString::fromLatin1(key) << lock << t << ms << stack
                                << guards << names;
        };
        row("/", "HomePageKey", true, fade, 150, {kShell, "/"}, kAccount);
        row("/search", "SearchPageKey", true, fade, 150, {kShell, "/search"}, kAccount);
        // Both vault routes stack on /search inside the shell.
        row("/myVaultFilesystem", "MyVaultPageKey", true, fade, 150, {kShell, "/search", "/myVaultFilesystem"},
            kAccount);
        row("/vaultFilesystem/vaultKey", "FolderListPageKey", true, slide, 200,
            {kShell, "/search", "/vaultFilesystem/:publicKey"}, kAccount, {"vaultFilesystem"});
        row("/settings", "SettingsPageKey", true, fade, 150, {kShell, "/settings"}, kAccount);
        // The lock screen runs the account guard but has no lock timer.
        row("/lock_screen", "LockScreen", false, fade, 150, {"/lock_screen"}, kAccount);
        // File details runs the file guard after the account guard and sits outside the shell.
        row("/details/r1", "TransactionDetailKey", true, slide, 200, {"/details/:reqId"}, file);
        row("/landing", "LandingPageKey", false, slide, 200, {"/landing"}, kAccount);
        row("/onboarding", "OnboardingTourKey", false, fade, 150, {"/onboarding"}, kAccount);
        // An empty key means the page's objectName is expected to be empty.
        row("/post/confirmationPage", "", false, slide, 200, {"/post/confirmationPage"}, kAccount);
        row("/post_success", "PostSuccessPageKey", true, slide, 200, {"/post/confirmationPage", "/post_success"},
            kAccount);
        row("/tour", "TourPageKey", false, slide, 200, {"/post/confirmationPage", "/tour"}, kAccount);
        row("/settings_profile", "SettingsProfilePageKey", true, slide, 200, {"/settings_profile"}, kAccount);
        row("/settings_billing", "BillingPageKey", true, slide, 200, {"/settings_billing"}, kAccount);
        // From here on, the routes run no guards.
        row("/login", "LoginPage", false, slide, 200, {"/login"}, none);
        row("/enter_mnemonic", "EnterMnemonicPage", false, slide, 200, {"/enter_mnemonic"}, none);
        row("/forgot_mnemonic", "ForgotMnemonicPage", false, slide, 200, {"/forgot_mnemonic"}, none);
        row("/key", "", false, slide, 200, {"/key"}, none);
        row("/login/sms_verify", "LoginVerificationKey", false, slide, 200, {"/login/sms_verify"}, none);
        row("/register/sms_verify", "RegisterVerificationKey", false, slide, 200, {"/register/sms_verify"}, none);
        row("/register", "RegisterPageKey", false, slide, 200, {"/register"}, none);
        // The second register step stacks on /register under its relative segment.
        row("/register/register2", "", false, slide, 200, {"/register", "register2"}, none);
        row("/password_reset", "", false, slide, 200, {"/password_reset"}, none);
    }
    void everyRouteOfTheTable()
    {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(bool, lockTimer);
        QFETCH(RouteTransition, transition);
        QFETCH(int, duration);
        QFETCH(QStringList, stack);
        QFETCH(QStringList, guards);
        QFETCH(QStringList, names);

        ScreenFixture f;
        // r1 is held so /details/r1 passes the file guard.
        holdFiles(f, {"r1"});
        f.show(unlockedUser("alice"));
        // The fixture starts at "/", and going where the window already is does nothing, so "/" is
        // reached from /login to get a real transition.
        f.go(path == u"/" ? QStringLiteral("/login") : path); // the first page comes without a move
        if (path == u"/") f.go(path);

        QCOMPARE(f.router().currentPath(), path);
        QWidget* top = f.router().topScreen();
        QVERIFY(top);
        // A lock guard wraps the top screen exactly when the row expects a lock timer.
        QCOMPARE(qobject_cast<TimerLockGuard*>(top) != nullptr, lockTimer);
        auto* page = qobject_cast<Screen*>(screenOf(top));
        QVERIFY(page);
        QCOMPARE(page->objectName(), key);
        QCOMPARE(f.router().topTransition(), transition);
        QCOMPARE(f.router().topDurationMs(), duration);
        QCOMPARE(f.router().pageStack(), stack);
        QCOMPARE(f.router().currentGuards(), guards);
        QCOMPARE(f.router().currentRouteNames(), names);
        // A route lives in the scaffold exactly when its stack starts with the shell entry.
        QCOMPARE(insideScaffold(top), stack.first() == kShell);
    }

    // Each screen opens with the cursor in its first field, so that the first key typed lands
    // there; a screen without a field holds the focus itself, with the keyboard on its page.
    void theCursorStartsInTheFirstField_data()
    {
        QTest::addColumn<User>("user");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        const User out = User::loggedOut();
        QTest::newRow("login") << out << "/login"
                               << "LoginUserKey";
        QTest::newRow("register") << out << "/register"
                                  << "SignUpEmailKey";
        QTest::newRow("register, second step") << out << "/register/register2"
                                               << "SignUpUsernameKey";
        QTest::newRow("phrase") << out << "/enter_mnemonic"
                                << "MneumonicField0UserKey";
        QTest::newRow("password reset") << out << "/password_reset"
                                        << "ResetPasswordTextKey";
        QTest::newRow("lock screen") << User::locked({"ann"}) << "/lock_screen"
                                     << "ViewMneumonicEnterPasswordKey";
        QTest::newRow("search") << out << "/search"
                                << "SearchBarInputKey";
        // The home screen has no field; focus must then be on something that is not a QLineEdit.
        QTest::newRow("home, no field") << out << "/"
                                        << "";
    }
    void theCursorStartsInTheFirstField()
    {
        QFETCH(User, user);
        QFETCH(QString, path);
        QFETCH(QString, field);
        ScreenFixture f;
        f.show(user);
        f.go(path);
        QCOMPARE(f.router().currentPath(), path);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // The focused widget has to lie inside the router, not elsewhere in the window.
        QVERIFY(f.router().isAncestorOf(focused));
        if (field.isEmpty()) {
            QVERIFY(!qobject_cast<QLineEdit*>(focused));
            return;
        }
        QCOMPARE(focused->objectName(), field);
        // Typing one key and reading back "a" proves the focused field really takes input.
        QTest::keyClick(focused, Qt::Key_A);
        QCOMPARE(qobject_cast<QLineEdit*>(focused)->text(), QStringLiteral("a"));
    }

    void transitionsRunForTheirDuration()
    {
        ScreenFixture f;
        f.show(User::loggedOut());
        // Waits until the start-up screen's own transition animation has finished and gone.
        QTRY_VERIFY(
            !f.router().topScreen()->window()->findChild<QVariantAnimation*>(QStringLiteral("RouteTransition")));

        f.router().go(QStringLiteral("/login"));
        // The top screen's parent is the container the transition moves.
        QWidget* login = f.router().topScreen()->parentWidget();
        // With a router 400 wide, the container starts at x = 400 and slides to 0 over 200 ms.
        QCOMPARE(login->x(), f.router().width()); // a slide starts one full width to the right
        auto* slide = login->findChild<QVariantAnimation*>(QStringLiteral("RouteTransition"));
        QVERIFY(slide);
        QCOMPARE(slide->duration(), 200);
        QTRY_COMPARE(login->x(), 0);

        f.router().go(QStringLiteral("/lock_screen"));
        QWidget* lock = f.router().topScreen()->parentWidget();
        auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(lock->graphicsEffect());
        // A fade works through an opacity effect that starts at 0.0 and is removed when the 150 ms
        // animation ends.
        QVERIFY(opacity); // a fade starts fully transparent
        QCOMPARE(opacity->opacity(), 0.0);
        QCOMPARE(lock->findChild<QVariantAnimation*>(QStringLiteral("RouteTransition"))->duration(), 150);
        QTRY_VERIFY(!lock->graphicsEffect());
    }

    void lockedNavigationLandsOnTheLockScreen_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("lands");
        for (const QString& path : kEveryPath) {
            // Paths on the allowed list keep their target; every other path is redirected to the
            // lock screen.
            const bool allowed = routes::allowedWhileLocked.contains(path);
            QTest::newRow(qPrintable(path)) << path << (allowed ? path : QStringLiteral("/lock_screen"));
        }
        // Compared as whole texts: a query after an allowed path makes it another one.
        QTest::newRow("/enter_mnemonic?from=lock") << "/enter_mnemonic?from=lock"
                                                   << "/lock_screen";
        QTest::newRow("/login/sms_verify?code=1") << "/login/sms_verify?code=1"
                                                  << "/lock_screen";
        QTest::newRow("/password_reset/") << "/password_reset/"
                                          << "/lock_screen";
    }
    void lockedNavigationLandsOnTheLockScreen()
    {
        QFETCH(QString, path);
        QFETCH(QString, lands);
        ScreenFixture f;
        holdFiles(f, {"r1"});
        f.show(User::locked({"alice"}));
        // A locked user never sees "/": even the start lands on the lock screen.
        QCOMPARE(f.router().currentUrl(), QStringLiteral("/lock_screen")); // the start at "/" too
        f.go(QStringLiteral("/forgot_mnemonic"));
        f.go(path);
        QCOMPARE(f.router().currentUrl(), lands);
        // History records where the window landed, not the path requested.
        QCOMPARE(f.router().history().last(), lands);
    }

    void noRedirectWhileLoggedOutOrUnlocked_data()
    {
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<QString>("path");
        // Two user states times 23 paths give 46 rows.
        for (bool unlocked : {false, true})
            for (const QString& path : kEveryPath)
                QTest::addRow("%s %s", unlocked ? "unlocked" : "logged out", qPrintable(path)) << unlocked << path;
    }
    void noRedirectWhileLoggedOutOrUnlocked()
    {
        QFETCH(bool, unlocked);
        QFETCH(QString, path);
        ScreenFixture f;
        holdFiles(f, {"r1"});
        f.show(unlocked ? User(unlockedUser("alice")) : User::loggedOut());
        f.go(QStringLiteral("/key"));
        f.go(path);
        // Neither a logged-out nor an unlocked user is redirected anywhere; /details/r1 gets
        // through because r1 is held.
        QCOMPARE(f.router().currentUrl(), path);
    }

    void accountGuardRestoresOnEntryFromOutside()
    {
        ScreenFixture f;
        f.cacheAccounts({"alice", "bob"});
        // The localSettings box is closed before the router shows.
        QVERIFY(!f.c->read(hivePackageProvider).isBoxOpen(QStringLiteral("localSettings")));
        // No user is shown beforehand, so the state is still loading when the router appears.
        f.showRouter(); // still loading: the first navigation to "/" restores, then locks
        QCOMPARE(f.auth().state(), User::locked({"alice", "bob"}));
        QCOMPARE(f.router().currentUrl(), QStringLiteral("/lock_screen"));
        // Restoring opened the localSettings box.
        QVERIFY(f.c->read(hivePackageProvider).isBoxOpen(QStringLiteral("localSettings")));
    }

    void accountGuardIsNotRunBetweenItsOwnRoutes()
    {
        ScreenFixture f;
        f.show(User::loggedOut());
        // Were the guard run, this loading state would be restored (to logged out).
        f.auth().setState(User::loading());
        f.go(QStringLiteral("/settings"));
        QCOMPARE(f.router().currentUrl(), QStringLiteral("/settings"));
        QCOMPARE(f.auth().state(), User::loading());
        // From outside it runs again.
        f.go(QStringLiteral("/login"));
        // /login runs no guards, so entering /search from it counts as entry from outside and the
        // guard restores the loading state.
        f.go(QStringLiteral("/search"));
        QCOMPARE(f.auth().state(), User::loggedOut());
    }

    void fileGuard_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("lands");
        QTest::newRow("held") << QStringList{"r1"} << false << "/details/r1"
                              << "/details/r1";
        // An unknown id, an empty id and an untouched file provider all send the user home.
        QTest::newRow("not held") << QStringList{"r1"} << false << "/details/r2"
                                  << "/";
        QTest::newRow("no request id") << QStringList{"r1"} << false << "/details/"
                                       << "/";
        QTest::newRow("list loading") << QStringList{} << true << "/details/r1"
                                      << "/";
    }
    void fileGuard()
    {
        QFETCH(QStringList, held);
        QFETCH(bool, loading);
        QFETCH(QString, path);
        QFETCH(QString, lands);
        ScreenFixture f;
        // In the loading row holdFiles is skipped, so the file provider keeps the fixture's
        // initial state.
        if (!loading) holdFiles(f, held);
        f.show(unlockedUser("alice"));
        f.go(QStringLiteral("/settings"));
        f.go(path);
        QCOMPARE(f.router().currentUrl(), lands);
    }

    void fileGuardChecksEachRequestId()
    {
        ScreenFixture f;
        holdFiles(f, {"r1", "r2"});
        f.show(unlockedUser("alice"));
        f.go(QStringLiteral("/details/r1"));
        // Moving from one details page to another still runs the file guard for the new id.
        f.go(QStringLiteral("/details/r2"));
        QCOMPARE(f.router().currentUrl(), QStringLiteral("/details/r2"));
        holdFiles(f, {"r2"}); // r1 has gone from the list
        f.go(QStringLiteral("/details/r1"));
        // r1 was allowed a moment ago but is no longer held, so the guard now redirects home.
        QCOMPARE(f.router().currentUrl(), QStringLiteral("/"));
    }

    void backFromStackedRoutes_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("stacked");
        QTest::addColumn<QStringList>("parentStack");
        QTest::newRow("my vault on search") << "/search"
                                            << "/myVaultFilesystem" << QStringList{kShell, "/search"};
        QTest::newRow("shared vault on search") << "/search"
                                                << "/vaultFilesystem/k" << QStringList{kShell, "/search"};
        QTest::newRow("tour on confirmation") << "/post/confirmationPage"
                                              << "/tour" << QStringList{"/post/confirmationPage"};
        QTest::newRow("success on confirmation") << "/post/confirmationPage"
                                                 << "/post_success" << QStringList{"/post/confirmationPage"};
        QTest::newRow("register2 on register") << "/register"
                                               << "register2" << QStringList{"/register"};
    }
    void backFromStackedRoutes()
    {
        QFETCH(QString, parent);
        QFETCH(QString, stacked);
        QFETCH(QStringList, parentStack);
        ScreenFixture f;
        f.show(unlockedUser("alice"));
        f.go(parent);
        // The QPointer shows whether the parent screen is deleted while the stacked route is on
        // top.
        QPointer<QWidget> parentScreen = f.router().topScreen();
        f.go(stacked);
        QVERIFY(f.router().currentPath() != parent);
        // The parent screen stays alive under the stacked one.
        QVERIFY(parentScreen); // kept alive below
        f.router().back();
        settle();
        QCOMPARE(f.router().currentPath(), parent);
        QCOMPARE(f.router().pageStack(), parentStack);
        // Back reveals the very same widget instead of building a new one.
        QCOMPARE(f.router().topScreen(), parentScreen.data());
    }

    // A screen's handler may navigate, even twice over (the second move ends the first one's
    // transition at once): the screen it runs in is deleted on a later turn of the loop.
    void aScreenOutlivesTheHandlerThatNavigatesAway()
    {
        ScreenFixture f;
        f.show(User::loggedOut());
        f.go(QStringLiteral("/login"));
        QPointer<QWidget> login = f.router().topScreen();
        // Two moves back to back; the second ends the first one's transition at once.
        f.router().go(QStringLiteral("/register"));
        f.router().go(QStringLiteral("/landing"));
        QCOMPARE(f.router().currentPath(), QStringLiteral("/landing"));
        QVERIFY(login);
        // The login screen is off view but not yet deleted; deletion comes on a later turn of the
        // loop.
        QVERIFY(!f.router().isShowing(login));
        QTRY_VERIFY(!login);
    }

    void relativePathsJoinTheCurrentOne()
    {
        ScreenFixture f;
        f.show(User::loggedOut());
        f.go(QStringLiteral("/register"));
        f.go(QStringLiteral("register2"));
        // A path without a leading slash is appended to the current path.
        QCOMPARE(f.router().currentPath(), QStringLiteral("/register/register2"));
    }

    void backWithoutHistoryDoesNothing()
    {
        ScreenFixture f;
        f.show(User::loggedOut());
        // Right after start-up the history holds only "/".
        QVERIFY(!f.router().canGoBack());
        f.router().back();
        settle();
        QCOMPARE(f.router().currentPath(), QStringLiteral("/"));
    }

    void systemBackClosesADialogFirstThenGoesBack()
    {
        ScreenFixture f;
        f.show(User::loggedOut());
        f.go(QStringLiteral("/login"));
        showAlertDialog(f.router().topScreen(), {.title = QStringLiteral("Error"), .body = QStringLiteral("Nope")});
        QVERIFY(OverlayHost::of(f.window.get()).top());
        // Alt+Left acts as the system back key; the first press closes the open dialog and leaves
        // the path alone.
        QTest::keyClick(f.window.get(), Qt::Key_Left, Qt::AltModifier);
        settle();
        QVERIFY(!OverlayHost::of(f.window.get()).top());
        QCOMPARE(f.router().currentPath(), QStringLiteral("/login"));
        // With no dialog open, the second press goes back from /login to "/".
        QTest::keyClick(f.window.get(), Qt::Key_Left, Qt::AltModifier);
        settle();
        QCOMPARE(f.router().currentPath(), QStringLiteral("/"));
        // The mouse's back button too.
        f.go(QStringLiteral("/landing"));
        // The mouse's back button on the top screen does the same.
        QTest::mouseClick(f.router().topScreen(), Qt::BackButton);
        settle();
        QCOMPARE(f.router().currentPath(), QStringLiteral("/"));
    }

    void goingWhereTheWindowIsDoesNothing()
    {
        ScreenFixture f;
        f.show(User::loggedOut());
        // The spy counts locationChanged signals; going to the current path must emit none, keep
        // the same screen and add nothing to history.
        QSignalSpy moved(&f.router(), &Router::locationChanged);
        QPointer<QWidget> home = f.router().topScreen();
        f.go(QStringLiteral("/"));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(f.router().topScreen(), home.data());
        QCOMPARE(f.router().history(), QStringList{"/"});
    }

    void pathToAliasOfEveryRow_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("alias");
        // Aliases match on segments: "/register/sms_verify" counts as register while
        // "/login/sms_verify" is unknown, and an unknown path becomes "Unknown: " followed by the
        // whole path, query included.
        const std::pair<const char*, const char*> rows[] = {
            {"/", "home"},
            {"/landing", "landing"},
            {"/details/r1", "fileDetails"},
            {"/details/", "fileDetails"},
            {"/post/confirmationPage", "confirmationPage"},
            {"/password_reset", "passwordResetPage"},
            {"/login", "loginPage"},
            {"/register", "registerPage"},
            {"/register/sms_verify", "registerPage"},
            {"/register/register2", "register2Page"},
            {"/settings_billing", "settingsBillingPage"},
            {"/settings_profile", "settingsProfilePage"},
            {"/tour", "tourPage"},
            {"/enter_mnemonic", "enter_mnemonic"},
            {"/forgot_mnemonic", "forgot_mnemonic"},
            {"/key", "show_key"},
            {"/settings", "settings"},
            {"/search", "search"},
            {"/vaultFilesystem/k", "vaultFilesystem"},
            {"/lock_screen", "Unknown: /lock_screen"},
            {"/login/sms_verify", "Unknown: /login/sms_verify"},
            {"/myVaultFilesystem", "Unknown: /myVaultFilesystem"},
            {"/search?q=1", "Unknown: /search?q=1"},
            {"/register2x", "register2Page"}, // "contains register2", not a path of its own
        };
        for (const auto& [path, alias] : rows)
            QTest::newRow(path) << QString::fromLatin1(path) << QString::fromLatin1(alias);
    }
    void pathToAliasOfEveryRow()
    {
        QFETCH(QString, path);
        QFETCH(QString, alias);
        QCOMPARE(pathToAlias(path), alias);
    }
    // With no path at all the alias is plain "Unknown".
    void pathToAliasOfNoPath() { QCOMPARE(pathToAlias(std::nullopt), QStringLiteral("Unknown")); }

    void analyticsAfterNavigationOnPhonesOnly_data()
    {
        QTest::addColumn<Platform>("platform");
        QTest::addColumn<bool>("sends");
        QTest::newRow("Android") << Platform::Android << true;
        QTest::newRow("iOS") << Platform::IOS << true;
        QTest::newRow("Windows") << Platform::Windows << false;
        QTest::newRow("macOS") << Platform::MacOS << false;
        QTest::newRow("Linux") << Platform::Linux << false;
    }
    void analyticsAfterNavigationOnPhonesOnly()
    {
        QFETCH(Platform, platform);
        QFETCH(bool, sends);
        // The platform comes from the fixture options, with no real device involved.
        ScreenFixture f({.platform = platform});
        f.show(User::loggedOut());
        f.go(QStringLiteral("/search"));
        f.go(QStringLiteral("/lock_screen"));
        if (!sends) {
            QVERIFY(f.analytics().events.isEmpty());
            return;
        }
        // The navigations' events, without the page views the screens send of their own.
        QStringList events;
        QList<QVariantMap> parameters;
        // Only events whose parameters include "to" come from navigations.
        for (qsizetype i = 0; i < f.analytics().events.size(); ++i) {
            if (!f.analytics().eventParameters[i].contains("to")) continue;
            events.append(f.analytics().events[i]);
            parameters.append(f.analytics().eventParameters[i]);
        }
        // The first event is the start-up move to home from nowhere, hence "from" is "Unknown";
        // the lock screen shows up here as "Unknown: lock_screen", without a leading slash.
        QCOMPARE(events, (QStringList{"home", "search", "Unknown: lock_screen"}));
        const QVariantMap first{{"from", "Unknown"}, {"to", "home"}};
        const QVariantMap second{{"from", "home"}, {"to", "search"}};
        const QVariantMap third{{"from", "search"}, {"to", "Unknown: lock_screen"}};
        QCOMPARE(parameters, (QList<QVariantMap>{first, second, third}));
    }

    void logPageViewOnPhonesOnly()
    {
        ScreenFixture windows({.platform = Platform::Windows});
        // On Windows logPageView returns false and records nothing.
        QVERIFY(!logPageView(windows.read(), QStringLiteral("landingPage")));
        QVERIFY(windows.analytics().events.isEmpty());

        ScreenFixture ios({.platform = Platform::IOS});
        // On iOS it returns true and records the name with its slashes removed: "/search/Page"
        // becomes "searchPage", with an empty parameter map.
        QVERIFY(logPageView(ios.read(), QStringLiteral("/search/Page")));
        QCOMPARE(ios.analytics().events, QStringList{"searchPage"});
        QCOMPARE(ios.analytics().eventParameters, QList<QVariantMap>{QVariantMap()});
    }

    void shellPlacesTheBarOverTheBottomEdge_data()
    {
        QTest::addColumn<int>("inset");
        QTest::addColumn<int>("fromBottom");
        // With no gesture area the bar sits 15 px above the bottom; with a 34 px inset it sits 35
        // px above.
        QTest::newRow("no gesture area") << 0 << 15;
        QTest::newRow("gesture area") << 34 << 35;
    }
    void shellPlacesTheBarOverTheBottomEdge()
    {
        QFETCH(int, inset);
        QFETCH(int, fromBottom);
        // The inset provider is overridden so the bottom system inset is fixed for the test.
        ScreenFixture f({.overrides = {bottomSystemInsetProvider.overrideWith([inset](Reader) { return inset; })}});
        f.show(User::loggedOut());
        auto* scaffold = f.shell->findChild<ScreenScaffold*>();
        QVERIFY(scaffold);
        BottomNavigationMenu* bar = scaffold->navigationMenu();
        // The bar is 335 wide and ends 95 px from the scaffold's right edge.
        QTRY_COMPARE(bar->width(), 335);
        // QRect::right() and bottom() are inclusive, hence the -1 when measuring the gap.
        QCOMPARE(scaffold->width() - bar->geometry().right() - 1, 95);
        QCOMPARE(scaffold->height() - bar->geometry().bottom() - 1, fromBottom);
        QVERIFY(bar->isVisible());
        // The screen fills the whole scaffold, so the bar lies over the screen's bottom edge
        // instead of shrinking it.
        QCOMPARE(scaffold->child()->geometry(), scaffold->rect());
    }

    void navigationBarFollowsTheRouter()
    {
        ScreenFixture f;
        f.show(User::loggedOut());
        QPointer<BottomNavigationMenu> bar = f.shell->findChild<BottomNavigationMenu*>();
        // At start-up "/" is showing, so the first tab is active.
        QTRY_VERIFY(bar->tab(0)->isActive());
        // Tapping the third tab navigates to /settings.
        QTest::mouseClick(bar->tab(2), Qt::LeftButton);
        settle();
        QCOMPARE(f.router().currentPath(), QStringLiteral("/settings"));
        // The bar whose tab was tapped is the one that stays: a tab change rebuilds no frame.
        QCOMPARE(f.shell->findChild<BottomNavigationMenu*>(), bar.data());
        QVERIFY(bar->tab(2)->isActive());
        // The shared-vault route stacks on /search, so the second tab becomes active.
        f.go(QStringLiteral("/vaultFilesystem/k"));
        QVERIFY(f.shell->findChild<BottomNavigationMenu*>()->tab(1)->isActive());
    }
};

// QTEST_MAIN supplies main(); the moc include is required because the Q_OBJECT class sits in this
// .cpp file.
QTEST_MAIN(CustomRouterTest)
#include "test_custom_router.moc"
