/*
 * Exercises the shared button widgets and two small helpers on a ScreenFixture. It covers pill
 * shadows and sizing, tap and Enter callbacks on four button kinds, and toggle switch looks and
 * tap handling, both alone and inside a row item. It also covers the horizontal margin of a
 * background section and the copy snack bar timed by the fixture's clock. Each data-driven slot
 * pairs a _data method, which declares columns and rows, with a test that fetches each row by
 * column name, so the two must keep the same names and types. Timed checks advance the fixture
 * clock and call settle() before asserting instead of waiting on real time.
 */
#include "support/screen_fixture.h"

#include "platform/ui/theme.h"
#include "views/components/background_section.h"
#include "views/components/buttons/detail_action_button.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/buttons/toggle_switch.h"
#include "views/components/copy_to_clipboard.h"

#include <QClipboard>
#include <QLabel>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

class ButtonsTest : public QObject {
    Q_OBJECT
private slots:
    // Three rows cover the shadow rule: a filled pill gets a shadow whether or not one is given,
    // and a transparent pill gets none even when one is passed.
    void pillShadow_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("shadowGiven");
        QTest::addColumn<bool>("hasShadow");
        QTest::newRow("filled, default shadow") << theme::color(kSeafoamAccentColor) << false << true;
        QTest::newRow("filled, own shadow") << theme::color(kSeafoamAccentColor) << true << true;
        QTest::newRow("transparent with a shadow given") << QColor(Qt::transparent) << true << false;
    }
    void pillShadow()
    {
        QFETCH(QColor, color);
        QFETCH(bool, shadowGiven);
        QFETCH(bool, hasShadow);
        PillButtonOptions o{.color = color, .label = "REGISTER"};
        // Set only when the row asks for it, so the first row keeps whatever shadow the options
        // default to.
        if (shadowGiven) o.shadow = BoxShadow{Qt::black, {0, 2}, 8};
        PillButton pill(o);
        QCOMPARE(pill.hasShadow(), hasShadow);
        QVERIFY(!pill.graphicsEffect()); // the pill paints its shadow itself
        // The pill is as large as asked; a shadow gets room of its own around it.
        QCOMPARE(pill.pillRect().size(), QSize(o.width, o.height));
        // True exactly when there is no shadow: with one, the widget grows past the requested
        // width and height, while pillRect keeps the asked size.
        QCOMPARE(pill.size() == QSize(o.width, o.height), !hasShadow);
        // Any shadow margin must lie around the pill, so the pill rect stays wholly inside the
        // widget's own rect.
        QVERIFY(QRect(QPoint(), pill.size()).contains(pill.pillRect()));
    }

    void buttonsCallTheirCallbackOnTapAndOnEnter()
    {
        ScreenFixture f;
        int taps = 0;
        const auto count = [&] { ++taps; };
        // Four button kinds share one counter, each wired to the same lambda.
        QList<QAbstractButton*> buttons{
            f.add(new PillButton({.color = theme::color(kSeafoamAccentColor), .label = "SUBMIT", .onTap = count})),
            f.add(new RoundedIconButton("assets/icons/nextArrow.png", count, Qt::white)),
            f.add(new CustomBackButton(count)),
            f.add(new DetailActionButton("COPY", "assets/icons/relinkGreenIcon.png", count)),
        };
        for (QAbstractButton* b : buttons) {
            QTest::mouseClick(b, Qt::LeftButton);
            // Return is sent only after the button has focus, the way a keyboard user would reach
            // it.
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Return);
        }
        // One click and one Return per button: with four buttons the count must be exactly 8, so a
        // button that fires twice on one event or ignores Enter shows up here.
        QCOMPARE(taps, 2 * int(buttons.size()));
    }

    // On keeps one accent colour along the whole track, off runs from grey to the sunset accent,
    // and inactive stays grey end to end; only on puts the knob at the right.
    void switchLooksFollowTheState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("knobAtRight");
        QTest::addColumn<QColor>("start");
        QTest::addColumn<QColor>("end");
        QTest::newRow("on") << int(ToggleState::on) << true << theme::color(kSeafoamAccentColor)
                            << theme::color(kSeafoamAccentColor);
        QTest::newRow("off") << int(ToggleState::off) << false << theme::color(kStoneGreyColor)
                             << theme::color(kSunsetAccentColor);
        QTest::newRow("inactive") << int(ToggleState::inActive) << false << theme::color(kStoneGreyColor)
                                  << theme::color(kStoneGreyColor);
    }
    void switchLooksFollowTheState()
    {
        QFETCH(int, state);
        QFETCH(bool, knobAtRight);
        QFETCH(QColor, start);
        QFETCH(QColor, end);
        // Starts in a state other than the target (off for the on row, on for the others), so
        // setState really changes something and the looks cannot be left over from the
        // constructor.
        ToggleSwitch toggle(ToggleState::on == ToggleState(state) ? ToggleState::off : ToggleState::on);
        toggle.setState(ToggleState(state));
        QCOMPARE(toggle.knobAtRight(), knobAtRight);
        QCOMPARE(toggle.trackStart(), start);
        QCOMPARE(toggle.trackEnd(), end);
    }

    void aSwitchWithoutCallbackIgnoresTaps()
    {
        ScreenFixture f;
        // Built with no callback, so a click must leave the state unchanged and the switch must
        // refuse keyboard focus.
        auto* toggle = f.add(new ToggleSwitch(ToggleState::off));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggle->state(), ToggleState::off);
        QCOMPARE(toggle->focusPolicy(), Qt::NoFocus);
    }

    void rowPassesTheTapOnlyWhenNotInactive()
    {
        ScreenFixture f;
        int toggles = 0;
        auto* row = f.add(new ToggleSwitchRowItem(
            QString("Biometrics"), [&] { ++toggles; }, ToggleState::inActive, "BiometricsToggleKey"));
        // The row names its inner switch after the key passed last to its constructor; findChild
        // searches the whole window, so the key must be unique there.
        auto* toggle = f.window->findChild<ToggleSwitch*>("BiometricsToggleKey");
        QVERIFY(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggles, 0);
        // While inactive the click reaches no callback and the knob stays at the left.
        QVERIFY(!toggle->knobAtRight());
        // setState on the row reaches its switch; off and on both forward clicks and Space presses
        // to the callback.
        row->setState(ToggleState::off);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggles, 1);
        row->setState(ToggleState::on);
        QTest::keyClick(toggle, Qt::Key_Space);
        QCOMPARE(toggles, 2);
        // Space on an on switch leaves it on: a tap only reports to the callback, and the owner
        // sets the new state.
        QCOMPARE(toggle->state(), ToggleState::on);
    }

    // Without a margin the panel is inset by 15 pixels; an explicit 0 must be kept and not
    // replaced by that default.
    void backgroundSectionMargin_data()
    {
        QTest::addColumn<std::optional<int>>("margin");
        QTest::addColumn<int>("expected");
        QTest::newRow("default") << std::optional<int>() << 15;
        QTest::newRow("given") << std::optional<int>(0) << 0;
    }
    void backgroundSectionMargin()
    {
        QFETCH(std::optional<int>, margin);
        QFETCH(int, expected);
        BackgroundSection section(
            {.height = 60, .width = 200, .child = new QLabel("child"), .color = Qt::black, .horizontalMargin = margin});
        QCOMPARE(section.height(), 60);
        // Only the x offset moves: for the default row the panel is QRect(15, 0, 200, 60), keeping
        // the requested width of 200.
        QCOMPARE(section.panelRect(), QRect(expected, 0, 200, 60));
        // The child label must end up parented to the section itself.
        QCOMPARE(section.findChild<QLabel*>()->parentWidget(), &section);
    }

    void copyShowsTheSnackBarForOneSecond()
    {
        ScreenFixture f;
        copyToClipboard(f.page(), "orbit velvet canyon");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("orbit velvet canyon"));
        auto* bar = qobject_cast<QLabel*>(f.host->snackBar());
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("Copied to clipboard"));
        // At 999 ms after the copy the bar is still shown; one more millisecond makes a full
        // second, when it must be gone.
        f.clock.advance(999ms);
        settle();
        QVERIFY(f.host->snackBar());
        f.clock.advance(1ms);
        settle();
        QVERIFY(!f.host->snackBar());
    }
};

QTEST_MAIN(ButtonsTest)
#include "test_buttons.moc"
