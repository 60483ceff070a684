/*
 * Checks the bottom bar's three tabs and their routes "/", "/search" and "/settings". It checks
 * which tab is active for a given navigator location, that a tap pushes its route even on the
 * active tab with one haptic click per tap, and the bar's width for a window width. Each test
 * builds its own ProviderContainer with recorded haptics, so feedback never carries over between
 * tests. Tests that need navigation or layout add the menu to a ScreenFixture with a
 * RecordingNavigator under its window.
 */
#include "support/screen_fixture.h"

#include "platform/haptics.h"
#include "views/components/bottom_navigation_menu.h"

using namespace vandrel;
using namespace vandrel::test;

namespace {
// The bar's scope, its haptics recorded.
struct Scope {
    // Haptics are replaced by a RecordingHaptics. The static_cast in feedback() is valid only
    // because of this override.
    ProviderContainer c{{hapticsProvider.overrideWith([](Reader) { return std::make_unique<RecordingHaptics>(); })}};
    QStringList feedback() { return static_cast<RecordingHaptics&>(c.read(hapticsProvider)).feedback; }
};
} // namespace

class BottomNavigationMenuTest : public QObject {
    Q_OBJECT
private slots:
    void tabsLeadToTheirScreens()
    {
        Scope scope;
        // No fixture or navigator here, so only each tab's object name and route path are checked.
        BottomNavigationMenu menu(scope.c.reader());
        const QStringList paths{"/", "/search", "/settings"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(menu.tab(i)->objectName(), QStringLiteral("NavigationButton%1").arg(i));
            QCOMPARE(menu.tab(i)->routePath(), paths[i]);
        }
    }

    void theTabOfTheShownScreenIsActive_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("active");
        // Active -1 means no tab is active. Both vault filesystem paths mark the search tab, the
        // shared one also through its route name "vaultFilesystem". "/details/r1" and
        // "/settings?x=1" match no tab, so a query string stops the match.
        QTest::newRow("home") << "/" << QStringList{} << 0;
        QTest::newRow("vault") << "/search" << QStringList{} << 1;
        QTest::newRow("settings") << "/settings" << QStringList{} << 2;
        QTest::newRow("my vault file system") << "/myVaultFilesystem" << QStringList{} << 1;
        QTest::newRow("shared vault file system") << "/vaultFilesystem/8Xq" << QStringList{"vaultFilesystem"} << 1;
        QTest::newRow("file details") << "/details/r1" << QStringList{} << -1;
        QTest::newRow("settings with a query") << "/settings?x=1" << QStringList{} << -1;
    }
    void theTabOfTheShownScreenIsActive()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, names);
        QFETCH(int, active);
        Scope scope;
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        auto* menu = f.add(new BottomNavigationMenu(scope.c.reader()));
        navigator->setLocation(path, names);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(menu->tab(i)->isActive(), i == active);
            // The active tab aims at a 30 px icon and the others at 24 px.
            QCOMPARE(menu->tab(i)->targetIconSize(), i == active ? 30.0 : 24.0);
        }
    }

    void aTapGoesToTheTabAlsoWhenItIsActive()
    {
        Scope scope;
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        auto* menu = f.add(new BottomNavigationMenu(scope.c.reader()));
        // Already on "/settings", a tap on the settings tab still pushes "/settings", then the
        // home tab pushes "/".
        navigator->setLocation("/settings");
        QTest::mouseClick(menu->tab(2), Qt::LeftButton);
        QTest::mouseClick(menu->tab(0), Qt::LeftButton);
        QCOMPARE(navigator->visited, (QStringList{"/settings", "/"}));
        // Both taps give a selection click, the one on the active tab included.
        QCOMPARE(scope.feedback(), (QStringList{"selectionClick", "selectionClick"}));
        QVERIFY(menu->tab(0)->isActive());
        QVERIFY(!menu->tab(2)->isActive());
    }

    void widthFollowsTheWindow_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("bar");
        // A 449 px window gives a 334 px bar. From 450 px up the bar stays 335 px, as the 1400 row
        // shows.
        QTest::newRow("449") << 449 << 334;
        QTest::newRow("450") << 450 << 335;
        QTest::newRow("1400") << 1400 << 335;
    }
    void widthFollowsTheWindow()
    {
        QFETCH(int, window);
        QFETCH(int, bar);
        QCOMPARE(BottomNavigationMenu::barWidthFor(window), bar);
        Scope scope;
        ScreenFixture f;
        auto* menu = f.add(new BottomNavigationMenu(scope.c.reader()));
        f.window->resize(window, 700);
        // Polled, because the menu takes its new width only once the resize has passed through
        // layout.
        QTRY_COMPARE(menu->width(), bar);
    }
};

QTEST_MAIN(BottomNavigationMenuTest)
#include "test_bottom_navigation_menu.moc"
