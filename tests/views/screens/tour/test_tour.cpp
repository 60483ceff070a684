/*
 * Exercises the slide tour widget and the onboarding screen built on it through a ScreenFixture,
 * which shows widgets, follows routes, records analytics events and drives a clock by hand. The
 * helpers in the anonymous namespace find the Tour inside a screen, read the shared disabled-pages
 * state, press Next, and open the onboarding route for an unlocked account. Each test builds its
 * own fixture, so no state carries from one test to the next. The tests cover paging by button,
 * slow drag, fling and arrow keys, and the dots that follow the page. They also cover the
 * disabled-page hold and the confirm box that releases it, tab order, copying the phrase with a
 * one-second notice, and what remains after leaving.
 */
#include "support/log_capture.h"
#include "support/mouse_drag.h"
#include "support/screen_fixture.h"

#include "views/components/buttons/image_button.h"
#include "views/screens/tour/onboarding_tour.h"
#include "views/screens/tour/tour.h"
#include "views/screens/tour/tour_page.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

namespace {

// The phrase comes from the same unlocked test user that openOnboarding shows, so the comparisons
// below match whatever that user holds.
const QString kPhrase = unlockedUser("alice").dek();

Tour* tourIn(QWidget* screen)
{
    // findChild searches recursively and returns the first match, or null when the screen holds no
    // Tour; the last test relies on that null.
    return screen->findChild<Tour*>();
}

QList<int> disabledPages(ScreenFixture& f)
{
    // Reads the disabled set through the fixture's reader, so a test sees the same state that the
    // tour's blocking follows.
    return f.read()(disabledPagesProvider)->value();
}

void clickNext(Tour* tour)
{
    // Clicks the centre of Next. A disabled button ignores the click, which is how the holding
    // tests show that Next does nothing.
    QTest::mouseClick(tour->nextButton(), Qt::LeftButton);
}

// The router on the onboarding of a freshly unlocked account.
Tour* openOnboarding(ScreenFixture& f)
{
    f.show(User(unlockedUser("alice")));
    f.go(QStringLiteral("/onboarding"));
    // Null when routing built no OnboardingTour. It is also null when the screen shows its error
    // instead of a tour, because tourIn then finds nothing.
    auto* screen = f.window->findChild<OnboardingTour*>();
    return screen ? tourIn(screen) : nullptr;
}

QCheckBox* confirmBox(ScreenFixture& f)
{
    // Looked up by object name on each call; null when no onboarding confirm box is on screen.
    return f.window->findChild<QCheckBox*>(QStringLiteral("ConfirmMnemonicCopyKey"));
}

bool anyLabelHolds(QWidget* root, const QString& text)
{
    // Matches substrings and searches only QLabel text, so a title inside a longer label still
    // counts.
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->text().contains(text)) return true;
    return false;
}

} // namespace

class TourTest : public QObject {
    Q_OBJECT
private slots:
    void theTourShowsItsSlidesInOrderWithTheFirstDotActive()
    {
        ScreenFixture f;
        auto* page = f.add(new TourPage(f.read()));
        Tour* tour = tourIn(page);
        QCOMPARE(tour->pageCount(), 3);
        const QStringList keys{"TourOne", "TourTwo", "TourThree"};
        const QStringList titles{"Trust", "Privacy", "Verification"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tour->page(i)->objectName(), keys[i]);
            QVERIFY(anyLabelHolds(tour->page(i), titles[i]));
            // Only dot 0 starts with the active width; every other dot has the inactive width.
            QCOMPARE(tour->dot(i)->width(), i == 0 ? StatusDot::kActiveWidth : StatusDot::kInactiveWidth);
        }
        QCOMPARE(tour->nextButton()->objectName(), QStringLiteral("NextTourKey"));
    }

    void nextMovesOnePageAndTheDotsFollow()
    {
        ScreenFixture f;
        Tour* tour = tourIn(f.add(new TourPage(f.read())));
        clickNext(tour);
        // QTRY_* polls until the value holds or times out, since the move is not finished when the
        // click returns. position is a fractional page offset, and 1.0 means it rests exactly on
        // the second page.
        QTRY_COMPARE(tour->currentIndex(), 1);
        QTRY_COMPARE(tour->position(), 1.0);
        QTRY_COMPARE(tour->dot(1)->width(), StatusDot::kActiveWidth);
        QTRY_COMPARE(tour->dot(0)->width(), StatusDot::kInactiveWidth);
        QVERIFY(tour->dot(1)->isActive() && !tour->dot(0)->isActive() && !tour->dot(2)->isActive());
    }

    void nextOnTheLastSlideGoesHome()
    {
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        Tour* tour = tourIn(f.add(new TourPage(f.read())));
        clickNext(tour);
        // Each press waits for its slide to land first. At position 2.0, the last of three pages,
        // Next navigates home instead of paging.
        QTRY_COMPARE(tour->position(), 1.0);
        clickNext(tour);
        QTRY_COMPARE(tour->position(), 2.0);
        QVERIFY(navigator->visited.isEmpty());
        clickNext(tour);
        QCOMPARE(navigator->visited, QStringList{"/"});
        // The second press of a double click goes nowhere.
        clickNext(tour);
        // Runs pending events, so a late second navigation would be recorded before the compare.
        settle();
        QCOMPARE(navigator->visited, QStringList{"/"});
    }

    // The dots change as a drag passes half-way, before the pages settle; releasing slowly there
    // settles on the nearer page.
    void aSlowDragPastHalfWayMovesTheActiveDot()
    {
        ScreenFixture f;
        Tour* tour = tourIn(f.add(new TourPage(f.read())));
        // Trace with the tour width w: the drag starts at 0.8w. Moving to 0.45w covers 0.35w,
        // under half, so the index stays 0. Moving to 0.2w covers 0.6w, past half, so the index
        // becomes 1 while position is still below 1.0. Each move takes 2000 ms to keep the speed
        // low.
        const int w = tour->width();
        const qreal y = tour->height() / 3.0;
        MouseDrag drag(tour, {w * 0.8, y});
        drag.moveTo({w * 0.45, y}, 2000);
        QCOMPARE(tour->currentIndex(), 0);
        drag.moveTo({w * 0.2, y}, 2000);
        QCOMPARE(tour->currentIndex(), 1);
        QVERIFY(tour->dot(1)->isActive());
        QVERIFY(tour->position() < 1.0);
        drag.release();
        QTRY_COMPARE(tour->position(), 1.0);
    }

    void aFastShortFlingTurnsThePage_data()
    {
        QTest::addColumn<qreal>("toFraction");
        QTest::addColumn<int>("ms");
        QTest::addColumn<qreal>("settles");
        // Both rows drag from 0.8w to 0.6w, a fifth of the width. Done in 100 ms, the page turns
        // to 1.0. Done in 3000 ms, it settles back at 0.0.
        QTest::newRow("fast, a fifth of the way") << 0.6 << 100 << 1.0;
        QTest::newRow("slow, a fifth of the way") << 0.6 << 3000 << 0.0;
    }
    void aFastShortFlingTurnsThePage()
    {
        QFETCH(qreal, toFraction);
        QFETCH(int, ms);
        QFETCH(qreal, settles);
        ScreenFixture f;
        Tour* tour = tourIn(f.add(new TourPage(f.read())));
        const int w = tour->width();
        // dragAcross presses at the first point, moves to the second over ms milliseconds, then
        // releases.
        dragAcross(tour, {w * 0.8, 100.0}, {w * toFraction, 100.0}, ms);
        QTRY_COMPARE(tour->position(), settles);
    }

    void theArrowKeysStepWithoutFinishing()
    {
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        Tour* tour = tourIn(f.add(new TourPage(f.read())));
        tour->setFocus();
        // Four Right presses give positions 1, 2, 2, 2, because qMin clamps at the last page.
        // Unlike Next, the key on the last page never navigates home.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(tour, Qt::Key_Right);
            QTRY_COMPARE(tour->position(), qreal(qMin(i + 1, 2)));
        }
        QVERIFY(navigator->visited.isEmpty());
        QTest::keyClick(tour, Qt::Key_Left);
        QTRY_COMPARE(tour->position(), 1.0);
    }

    // A page in the disabled set holds the user: Next, dragging and the keys do nothing until
    // it leaves the set.
    void aDisabledPageHoldsTheUser()
    {
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        // A two-page Tour is built directly with a finish callback that records "/", so this test
        // sets the disabled set itself instead of going through onboarding.
        Tour* tour = f.add(new Tour(f.read(), {new Page("One", "1", "P1"), new Page("Two", "2", "P2")},
                                    [navigator] { navigator->go("/"); }));
        // Disabling the current page 0 blocks the tour and disables Next at once, without a turn
        // of the event loop.
        f.read()(disabledPagesProvider)->set({0});
        QVERIFY(tour->isBlocked());
        QVERIFY(!tour->nextButton()->isEnabled());
        // The button, the Right key and a fast near-full-width fling are all tried; after
        // settling, the position is still 0.
        clickNext(tour);
        tour->setFocus();
        QTest::keyClick(tour, Qt::Key_Right);
        dragAcross(tour, {tour->width() * 0.9, 50.0}, {tour->width() * 0.1, 50.0}, 100);
        settle();
        QCOMPARE(tour->position(), 0.0);

        // Emptying the set re-enables Next synchronously, and paging works again.
        f.read()(disabledPagesProvider)->set({});
        QVERIFY(tour->nextButton()->isEnabled());
        clickNext(tour);
        QTRY_COMPARE(tour->position(), 1.0);
    }

    void onboardingHoldsTheUserUntilTheBoxIsTicked()
    {
        // Events are expected on this platform; the Windows test below expects none.
        ScreenFixture f({.platform = Platform::Android});
        Tour* tour = openOnboarding(f);
        QVERIFY(tour);
        QCOMPARE(f.router().currentPath(), QStringLiteral("/onboarding"));
        // As soon as it is shown, onboarding puts its phrase page, index 0, into the disabled set.
        QCOMPARE(disabledPages(f), QList<int>{0});
        QVERIFY(!tour->nextButton()->isEnabled());
        clickNext(tour);
        settle();
        QCOMPARE(f.router().currentPath(), QStringLiteral("/onboarding"));

        // Ticking the box empties the disabled set and enables Next at once.
        QTest::mouseClick(confirmBox(f), Qt::LeftButton);
        QVERIFY(confirmBox(f)->isChecked());
        QCOMPARE(disabledPages(f), QList<int>{});
        QVERIFY(tour->nextButton()->isEnabled());

        // Unticked, it holds again; the label ticks the box like the box itself.
        QTest::mouseClick(confirmBox(f), Qt::LeftButton);
        QCOMPARE(disabledPages(f), QList<int>{0});
        QVERIFY(!tour->nextButton()->isEnabled());
        // Clicking the label beside the box ticks it, the same as clicking the box.
        QTest::mouseClick(f.window->findChild<QLabel*>("ConfirmMnemonicCopyLabel"), Qt::LeftButton);
        QVERIFY(confirmBox(f)->isChecked());

        // The event count is taken before finishing, so only the events sent by this Next are
        // checked.
        const qsizetype before = f.analytics().events.size();
        clickNext(tour);
        settle();
        QCOMPARE(f.router().currentPath(), QStringLiteral("/"));
        // The event goes first, then the page views of the move home.
        const QStringList sent = f.analytics().events.mid(before);
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first(), QStringLiteral("mnemonic_onboarding_success"));
        // The success event is counted over the whole run, so it must have been sent exactly once
        // in total.
        QCOMPARE(f.analytics().events.count(QStringLiteral("mnemonic_onboarding_success")), 1);
    }

    // Without a mouse: Space ticks the box, Tab reaches Next, Enter finishes.
    void onboardingByKeyboard()
    {
        ScreenFixture f;
        Tour* tour = openOnboarding(f);
        confirmBox(f)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(confirmBox(f), Qt::Key_Space);
        QVERIFY(confirmBox(f)->isChecked());
        // At most five Tabs are tried, so a missing stop fails at the compare below instead of
        // looping.
        for (int i = 0; i < 5 && f.window->focusWidget() != tour->nextButton(); ++i)
            QTest::keyClick(f.window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(f.window->focusWidget(), tour->nextButton());
        QTest::keyClick(tour->nextButton(), Qt::Key_Return);
        settle();
        QCOMPARE(f.router().currentPath(), QStringLiteral("/"));
    }

    // Tab goes round the page's controls, each of which shows its focus: Copy, the box, and
    // Next once the box is ticked; no stop in between that shows nothing.
    void onboardingTabStopsAreTheControlsSeen()
    {
        ScreenFixture f;
        Tour* tour = openOnboarding(f);
        // Once the page it replaced has faded out.
        QTRY_VERIFY(!f.window->findChild<QWidget*>(QStringLiteral("NavigationButton0")));
        // Trace: focus starts on Copy, and Tab reaches the box, which Space ticks. Tab then
        // reaches Next, now enabled, and the last Tab wraps back to Copy.
        QWidget* copy = f.window->findChild<QWidget*>(QStringLiteral("MnemonicCopyKey"));
        copy->setFocus(Qt::TabFocusReason);
        QStringList stops{f.window->focusWidget()->objectName()};
        const auto tab = [&] {
            QTest::keyClick(f.window->focusWidget(), Qt::Key_Tab);
            stops.append(f.window->focusWidget()->objectName());
        };
        tab();
        QTest::keyClick(confirmBox(f), Qt::Key_Space);
        QVERIFY(confirmBox(f)->isChecked());
        tab();
        tab();
        QCOMPARE(stops, (QStringList{"MnemonicCopyKey", "ConfirmMnemonicCopyKey", "NextTourKey", "MnemonicCopyKey"}));
        QVERIFY(tour->nextButton()->isEnabled());
    }

    void onboardingShowsTheAccountsPhraseAndItsTexts()
    {
        ScreenFixture f;
        openOnboarding(f);
        auto* phrase = f.window->findChild<QLabel*>(QStringLiteral("MnemonicSelectKey"));
        QVERIFY(phrase);
        // The label holds the phrase exactly and can be selected with the mouse.
        QCOMPARE(phrase->text(), kPhrase);
        QVERIFY(phrase->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(anyLabelHolds(f.window.get(), "Important!"));
        QVERIFY(anyLabelHolds(f.window.get(), "I confirm I copied this phrase down"));
        QVERIFY(anyLabelHolds(f.window.get(), "If lost, ALL your encrypted uploads will lose connection to their "
                                              "associated file. "));
    }

    void onboardingOffDesktopsSendsNoEvents()
    {
        // The fixture records no events for this platform, unlike the Android and iOS tests.
        ScreenFixture f({.platform = Platform::Windows});
        Tour* tour = openOnboarding(f);
        QTest::mouseClick(confirmBox(f), Qt::LeftButton);
        clickNext(tour);
        settle();
        QCOMPARE(f.router().currentPath(), QStringLiteral("/"));
        QVERIFY(f.analytics().events.isEmpty());
    }

    void thePhraseIsCopiedWithANoticeForOneSecond_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("the Copy pill") << "MnemonicCopyKey";
        QTest::newRow("a click on the phrase") << "MnemonicSelectKey";
    }
    void thePhraseIsCopiedWithANoticeForOneSecond()
    {
        QFETCH(QString, by);
        ScreenFixture f({.platform = Platform::IOS});
        openOnboarding(f);
        // The clipboard is cleared first, so the compare proves this click wrote the phrase.
        QGuiApplication::clipboard()->clear();
        const qsizetype before = f.analytics().events.size();
        QTest::mouseClick(f.window->findChild<QWidget*>(by), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), kPhrase);
        // Exactly one copy event is sent per click, whichever row of data is used.
        QCOMPARE(f.analytics().events.mid(before), QStringList{"mnemonic_clipboard_copy"});
        QWidget* notice = f.host->snackBar();
        QVERIFY(notice);
        QCOMPARE(static_cast<QLabel*>(notice)->text(), QStringLiteral("Copied to clipboard"));
        // The fixture clock moves by hand. At 999 ms the notice is still up and at 1000 ms it is
        // gone, which pins its life to one second.
        f.clock.advance(999ms);
        settle();
        QVERIFY(f.host->snackBar());
        f.clock.advance(1ms);
        settle();
        QVERIFY(!f.host->snackBar());
    }

    // Leaving the onboarding, even while its page still holds the user, releases the disabled
    // set and every trace of the phrase on screen; the phrase never reaches the console.
    void leavingTheOnboardingLeavesNothingBehind()
    {
        // The capture starts before the fixture, so it records output from the whole run.
        LogCapture log;
        ScreenFixture f;
        QVERIFY(openOnboarding(f));
        QTest::mouseClick(f.window->findChild<QWidget*>("MnemonicCopyKey"), Qt::LeftButton);
        QCOMPARE(disabledPages(f), QList<int>{0});
        // The route changes while the box is still unticked, so page 0 is still in the disabled
        // set.
        f.go(QStringLiteral("/"));
        QCOMPARE(f.router().currentPath(), QStringLiteral("/"));
        QTRY_VERIFY(!f.window->findChild<OnboardingTour*>());
        QVERIFY(!anyLabelHolds(f.window.get(), kPhrase));
        QCOMPARE(disabledPages(f), QList<int>{});
        // Each space-separated word is checked, followed by a space, against the captured log; a
        // match fails and names the word.
        for (const QString& word : kPhrase.split(u' ')) QVERIFY2(!log.contains(word + u' '), qPrintable(word));
    }

    void onboardingWithoutAnUnlockedAccountShowsWhy()
    {
        ScreenFixture f;
        // With a logged-out account, the screen builds no tour and shows the "Not unlocked" label
        // instead.
        f.auth().setState(User::loggedOut());
        auto* screen = f.add(new OnboardingTour(f.read()));
        settle();
        QVERIFY(!tourIn(screen));
        auto* error = screen->findChild<QLabel*>(QStringLiteral("OnboardingErrorKey"));
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("Not unlocked"));
    }
};

QTEST_MAIN(TourTest)
#include "test_tour.moc"
