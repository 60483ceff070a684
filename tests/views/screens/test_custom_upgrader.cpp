/*
 * Checks the out-of-date notice the shell shows over its screens on desktop builds. device() gives
 * fixture options whose isAppOutdated answer is chosen by a Check value, and a URL launcher that
 * records what it opens. notices() counts every open overlay route whose content is named
 * "OutdatedKey", so a notice stacked twice would count twice. The late check waits on the
 * fixture's clock, so a test shows the notice only by advancing it.
 */
#include "support/screen_fixture.h"

#include "platform/url_launcher.h"
#include "state/app_version_providers.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/screens/custom_upgrader.h"

#include <QAbstractButton>
#include <QLabel>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

namespace {

// How the version check answers: outdated gives true, current gives false, fails throws, and late
// waits five seconds on the fixture clock, then gives true.
enum class Check { outdated, current, fails, late };

ScreenOptions device(Platform platform, Check check)
{
    return {.platform = platform,
            .overrides = {
                isAppOutdated.overrideWith([check](Reader read) -> QCoro::Task<bool> {
                    if (check == Check::fails) throw FormatError(QStringLiteral("Malformed version"));
                    if (check == Check::late) co_await read(clockProvider).delay(5s);
                    // Late also answers true here, since only current gives false.
                    co_return check != Check::current;
                }),
                urlLauncherProvider.overrideWith([](Reader) { return std::make_unique<RecordingUrlLauncher>(); }),
            }};
}

// Looks at all routes, not just the top one, so a notice under another overlay is still counted.
QList<CustomAlertDialog*> notices(ScreenFixture& f)
{
    QList<CustomAlertDialog*> open;
    for (OverlayRoute* route : f.host->routes())
        if (route->content()->objectName() == u"OutdatedKey") open << static_cast<CustomAlertDialog*>(route->content());
    return open;
}

// Shows the shell signed out at "/", where the notice can appear.
void openShell(ScreenFixture& f)
{
    f.show(User::loggedOut());
    f.go(QStringLiteral("/"));
}

} // namespace

class CustomUpgraderTest : public QObject {
    Q_OBJECT
private slots:
    void anOutdatedDesktopSeesTheNoticeOverTheShell()
    {
        ScreenFixture f(device(Platform::Linux, Check::outdated));
        openShell(f);
        QTRY_COMPARE(notices(f).size(), 1);
        CustomAlertDialog* notice = notices(f).first();
        QCOMPARE(notice->findChild<QLabel*>("AlertTitle")->text(), QStringLiteral("App out of Date"));
        QCOMPARE(notice->findChild<QLabel*>("AlertBody")->text(), QStringLiteral("Please update your App"));
        // The notice has no CANCEL button.
        QVERIFY(!notice->button(QStringLiteral("CANCEL")));
        QVERIFY(f.window->findChild<CustomUpgrader*>());

        // UPDATE opens the home page and the notice stays.
        notice->button(QStringLiteral("UPDATE"))->click();
        settle();
        auto& launcher = static_cast<RecordingUrlLauncher&>(f.read()(urlLauncherProvider));
        // UPDATE opened exactly one URL, the home page.
        QCOMPARE(launcher.opened, QList<QUrl>{QUrl(kHomePageURL())});
        QCOMPARE(notices(f).size(), 1);
    }

    // Every screen of the shell is under the notice, yet it never stacks on itself; once
    // dismissed it comes back with the next screen, not before.
    void theNoticeComesOnceAndAgainAfterADismissal()
    {
        ScreenFixture f(device(Platform::Windows, Check::outdated));
        openShell(f);
        QTRY_COMPARE(notices(f).size(), 1);
        f.go(QStringLiteral("/search"));
        f.go(QStringLiteral("/settings"));
        settle();
        QCOMPARE(notices(f).size(), 1);

        // Escape sent to the focused widget dismisses the notice.
        QTest::keyClick(f.window->focusWidget(), Qt::Key_Escape);
        settle();
        QCOMPARE(notices(f).size(), 0);
        // A second settle shows that it does not come back on its own.
        settle();
        QCOMPARE(notices(f).size(), 0);
        // Moving to a screen brings it back.
        f.go(QStringLiteral("/"));
        QTRY_COMPARE(notices(f).size(), 1);
    }

    void noNoticeWhereTheBuildIsCurrentOrTheCheckFails_data()
    {
        QTest::addColumn<Platform>("platform");
        QTest::addColumn<Check>("check");
        QTest::newRow("current") << Platform::Linux << Check::current;
        // The check throws here, and no notice follows.
        QTest::newRow("check failed") << Platform::MacOS << Check::fails;
        // The clock is never advanced here, so the late check has not answered yet.
        QTest::newRow("still checking") << Platform::Linux << Check::late;
        // On Android, even an outdated build shows no notice.
        QTest::newRow("a phone") << Platform::Android << Check::outdated;
    }
    void noNoticeWhereTheBuildIsCurrentOrTheCheckFails()
    {
        QFETCH(Platform, platform);
        QFETCH(Check, check);
        ScreenFixture f(device(platform, check));
        openShell(f);
        f.go(QStringLiteral("/settings"));
        settle();
        QCOMPARE(notices(f).size(), 0);
    }

    void aLateAnswerShowsTheNoticeOnTheScreenShown()
    {
        ScreenFixture f(device(Platform::Linux, Check::late));
        openShell(f);
        settle();
        QCOMPARE(notices(f).size(), 0);
        // Five seconds ends the check's delay; the notice then comes over the screen already
        // shown.
        f.clock.advance(5s);
        QTRY_COMPARE(notices(f).size(), 1);
    }

    // The notice belongs to the shell: a screen outside it takes the notice away with the shell.
    void leavingTheShellTakesTheNoticeAway()
    {
        ScreenFixture f(device(Platform::Linux, Check::outdated));
        openShell(f);
        QTRY_COMPARE(notices(f).size(), 1);
        // /login lies outside the shell, so the notice goes and the upgrader widget is removed.
        f.go(QStringLiteral("/login"));
        QTRY_COMPARE(notices(f).size(), 0);
        QTRY_VERIFY(!f.window->findChild<CustomUpgrader*>());
    }
};

QTEST_MAIN(CustomUpgraderTest)
#include "test_custom_upgrader.moc"
