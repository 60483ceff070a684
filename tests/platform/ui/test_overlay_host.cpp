/*
 * Checks the overlay host's routes and snack bars through a ScreenFixture that supplies a window,
 * a host and a fake clock. Sheets pushed with bottom placement must sit on the window's bottom
 * edge, centred. Routes must close from their own buttons, with their owner, or on Escape, and Tab
 * must cycle within the top route. A second snack bar replaces the first on the clock's timing,
 * and the last test checks the theme's font family mapping.
 */
#include "support/screen_fixture.h"

#include "views/components/buttons/text_button.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

namespace {
// Builds a sheet with one QLineEdit per key, each named by its key so the focus tests can read
// which field holds focus; the minimum height gives the sheet something to place.
QWidget* sheetWith(std::initializer_list<const char*> fields)
{
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    for (const char* key : fields) {
        auto* edit = new QLineEdit(sheet);
        edit->setObjectName(key);
        layout->addWidget(edit);
    }
    sheet->setMinimumHeight(200);
    return sheet;
}
} // namespace

class OverlayHostTest : public QObject {
    Q_OBJECT
private slots:
    void sheetsLieAlongTheBottomEdge_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("sheetWidth");
        QTest::newRow("wide window") << 1400 << 640;
        QTest::newRow("narrow window") << 500 << 500;
    }
    void sheetsLieAlongTheBottomEdge()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, sheetWidth);
        ScreenFixture f;
        f.window->resize(windowWidth, 700);
        QWidget* sheet = sheetWith({"A"});
        f.host->push(sheet, OverlayRoute::Placement::bottom);
        // QRect::bottom is y + height - 1, so 699 means the sheet ends on the last row of a
        // 700-high window.
        QTRY_COMPARE(sheet->geometry().bottom(), 699);
        QCOMPARE(sheet->width(), sheetWidth);
        // Centred: in the wide window (1400 - 640) / 2 = 380, while in the narrow one the sheet
        // fills the width and x is 0.
        QCOMPARE(sheet->x(), (windowWidth - sheetWidth) / 2);
        // The top route itself covers the whole window; only the sheet inside it is placed.
        QCOMPARE(f.host->top()->geometry(), f.window->rect());
    }

    void aButtonMayCloseItsOwnRoute()
    {
        ScreenFixture f;
        auto* content = new QWidget;
        auto* close = new TextButton(
            "CLOSE", Qt::white, [content] { OverlayRoute::of(content)->close(); }, content);
        (new QVBoxLayout(content))->addWidget(close);
        QPointer<QWidget> alive(content);
        f.host->push(content, OverlayRoute::Placement::centre);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(f.host->routes().isEmpty());
        QVERIFY(alive); // deleted later, not under the running handler
        // Letting events run carries out the deferred deletion.
        settle();
        QVERIFY(!alive);
    }

    // A route closes when the screen that owns it goes; that screen, half destroyed by then, is
    // not called back, while everybody else still hears of the end.
    void aRouteClosesWithItsOwnerWithoutCallingBackIntoIt()
    {
        ScreenFixture f;
        auto* owner = f.add(new QWidget);
        OverlayRoute* route = f.host->push(sheetWith({"A"}), OverlayRoute::Placement::centre);
        route->closeWith(owner);
        int heardByOwner = 0;
        int heardByOthers = 0;
        QObject other;
        // The owner's lambda is expected never to run, because the owner is being destroyed when
        // the route closes.
        connect(route, &OverlayRoute::closed, owner, [&heardByOwner] { ++heardByOwner; });
        connect(route, &OverlayRoute::closed, &other, [&heardByOthers] { ++heardByOthers; });
        // Deleting the owner alone must close the route.
        delete owner;
        QVERIFY(f.host->routes().isEmpty());
        QCOMPARE(heardByOwner, 0);
        QCOMPARE(heardByOthers, 1);
    }

    void tabCyclesInsideTheTopRouteAndEscapeClosesIt()
    {
        ScreenFixture f;
        auto* below = f.add(new QLineEdit);
        below->setFocus();
        f.host->push(sheetWith({"A", "B"}), OverlayRoute::Placement::bottom);
        // Pushing moves focus into the route's first field, away from the line edit below.
        QCOMPARE(f.window->focusWidget()->objectName(), QStringLiteral("A"));
        QStringList seen;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(f.window->focusWidget(), Qt::Key_Tab);
            seen.append(f.window->focusWidget()->objectName());
        }
        // Tab wraps from B back to A instead of leaving the route for the field below.
        QCOMPARE(seen, (QStringList{"B", "A", "B"}));
        QTest::keyClick(f.window->focusWidget(), Qt::Key_Escape);
        QVERIFY(f.host->routes().isEmpty());
        // Closing returns focus to the widget that had it before the push.
        QCOMPARE(f.window->focusWidget(), below);
    }

    void escapeReachesARouteWithNothingFocusable()
    {
        ScreenFixture f;
        auto* label = new QLabel("Working");
        f.host->push(label, OverlayRoute::Placement::centre);
        // The label takes no focus, yet Escape sent through the window must still close the route.
        QTest::keyClick(f.window->focusWidget(), Qt::Key_Escape);
        QVERIFY(f.host->routes().isEmpty());
    }

    void aNewSnackBarReplacesTheShownOne()
    {
        ScreenFixture f;
        f.host->showSnackBar("First", 1000ms);
        f.clock.advance(600ms);
        // The second bar starts at 600 ms, so at 1200 ms it shows with 400 ms left, and at 1600 ms
        // its full 1000 ms have passed; the first bar's end at 1000 ms must not remove it.
        f.host->showSnackBar("Second", 1000ms);
        f.clock.advance(600ms);
        settle();
        QCOMPARE(qobject_cast<QLabel*>(f.host->snackBar())->text(), QStringLiteral("Second"));
        f.clock.advance(400ms);
        settle();
        QVERIFY(!f.host->snackBar());
    }

    void theSfProFamiliesMapOntoInter()
    {
        // Fonts are loaded first so that the SF Pro names can resolve to the Inter families.
        theme::loadFonts();
        QCOMPARE(QFontInfo(QFont("SF-Pro-Text")).family(), QStringLiteral("Inter"));
        QCOMPARE(QFontInfo(QFont("SF-Pro-Display")).family(), QStringLiteral("Inter Display"));
        QCOMPARE(QFontInfo(theme::textFont(15)).family(), QStringLiteral("Inter"));
    }
};

QTEST_MAIN(OverlayHostTest)
#include "test_overlay_host.moc"
