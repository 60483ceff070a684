/*
 * Tests showAlertDialog and alertFuture inside a ScreenFixture window. They cover which buttons
 * AlertOptions produce, when onPressed and onUnmount run, how a critical choice requires the exact
 * word DELETE, how focus and keys behave, and how dialogs stack and close with their screen. An
 * open dialog is a CustomAlertDialog child of the fixture's window and an entry in
 * f.host->routes(), so tests check closing by that list emptying. onUnmount runs only on a later
 * turn, so tests call settle() before counting it. The alertFuture tests start a coroutine with
 * fireAndForget and wait for it with QTRY_VERIFY.
 */
#include "support/screen_fixture.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/theme.h"
#include "views/components/modals/custom_alert_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace vandrel;
using namespace vandrel::test;

namespace {

CustomAlertDialog* openDialog(const ScreenFixture& f)
{
    // Returns null when no dialog is open, so tests verify the pointer before using it.
    return f.window->findChild<CustomAlertDialog*>();
}

QStringList buttonKeys(const CustomAlertDialog* d)
{
    QStringList keys;
    // Collects the object name of every button in the dialog, in findChildren order. The expected
    // names have the form "Alert" + button text + "Button", e.g. "AlertUPDATEButton".
    for (auto* b : d->findChildren<QAbstractButton*>()) keys.append(b->objectName());
    return keys;
}

QString labelText(const CustomAlertDialog* d, const char* name)
{
    return d->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

void tapOutside(const ScreenFixture& f)
{
    // A click at (5, 5) of the host's top widget, which the tests treat as a tap outside the
    // dialog. A click on the dialog itself at (10, 10) is tested separately and keeps it open.
    QTest::mouseClick(f.host->top(), Qt::LeftButton, {}, QPoint(5, 5));
}

struct Counts {
    int pressed = 0;
    int unmounted = 0;
};

AlertOptions counting(Counts& c, AlertOptions o)
{
    // Both counters are captured by reference, so each callback run shows up in the Counts the
    // test reads.
    o.onPressed = [&c] { ++c.pressed; };
    o.onUnmount = [&c] { ++c.unmounted; };
    return o;
}

QCoro::Task<int> failWith(int kind)
{
    // Kinds 0 to 2 each throw a different failure: an API error with a message, a state error, or
    // an API error with no message. Any other kind returns 7. These map onto the rows of the
    // alertFuture tests.
    if (kind == 0) throw APIException(QStringLiteral("Code expired"));
    if (kind == 1) throw StateError(QStringLiteral("Not unlocked"));
    if (kind == 2) throw APIException();
    co_return 7;
}

} // namespace

class CustomAlertDialogTest : public QObject {
    Q_OBJECT
private slots:

    void contextAloneShowsErrorWithOneOkButton()
    {
        ScreenFixture f;
        // Given only a context, the dialog defaults to the title "Error", an empty body and a
        // single OK button.
        showAlertDialog(f.page());
        auto* d = openDialog(f);
        QVERIFY(d && d->isVisible());
        QCOMPARE(labelText(d, "AlertTitle"), QStringLiteral("Error"));
        QCOMPARE(labelText(d, "AlertBody"), QString());
        QCOMPARE(buttonKeys(d), QStringList{QStringLiteral("AlertOKButton")});
        QCOMPARE(d->button(QStringLiteral("OK"))->text(), QStringLiteral("OK"));
    }

    void buttonsFollowTheForm_data()
    {
        // A choice adds CANCEL before the choice button. Making it non-ignorable drops CANCEL, and
        // a non-ignorable message has no buttons at all. The key becomes the dialog's object name,
        // which is how it is found.
        QTest::addColumn<bool>("isChoice");
        QTest::addColumn<bool>("ignorable");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("message") << false << true << QStringList{"AlertOKButton"};
        QTest::newRow("choice") << true << true << QStringList{"AlertCANCELButton", "AlertUPDATEButton"};
        QTest::newRow("blocking choice") << true << false << QStringList{"AlertUPDATEButton"};
        QTest::newRow("blocking message") << false << false << QStringList{};
    }
    void buttonsFollowTheForm()
    {
        QFETCH(bool, isChoice);
        QFETCH(bool, ignorable);
        QFETCH(QStringList, keys);
        ScreenFixture f;
        showAlertDialog(f.page(), {.title = "App out of Date",
                                   .isChoice = isChoice,
                                   .choiceText = "UPDATE",
                                   .ignorable = ignorable,
                                   .key = "OutdatedKey"});
        auto* d = f.window->findChild<CustomAlertDialog*>(QStringLiteral("OutdatedKey"));
        QVERIFY(d);
        QCOMPARE(buttonKeys(d), keys);
    }

    void criticalChoiceActsOnlyOnExactDelete_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pressed");
        // Only the exact, case-sensitive word counts: "delete", an empty field and " DELETE" with
        // a leading space all fail.
        QTest::newRow("lower case") << "delete" << 0;
        QTest::newRow("nothing typed") << "" << 0;
        QTest::newRow("leading space") << " DELETE" << 0;
        QTest::newRow("exact") << "DELETE" << 1;
    }
    void criticalChoiceActsOnlyOnExactDelete()
    {
        QFETCH(QString, typed);
        QFETCH(int, pressed);
        ScreenFixture f;
        Counts c;
        showAlertDialog(f.page(),
                        counting(c, {.title = "Are You Sure?",
                                     .body = "This will permanently delete this vault. Type DELETE below to confirm.",
                                     .isChoice = true,
                                     .choiceText = "DELETE",
                                     .isCritical = true}));
        auto* field = f.window->findChild<QLineEdit*>(QStringLiteral("customAlertDialogDeleteFieldKey"));
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), QStringLiteral("DELETE"));
        // When the exact word is typed, the field is grabbed and pixels within 40 of the accent
        // colour on each channel are counted; more than 20 must be found. The field is then
        // cleared so keyClicks types into an empty field.
        if (typed == u"DELETE") { // the typed word is drawn red
            field->setText(typed);
            const QImage drawn = field->grab().toImage();
            const QColor red = theme::color(kSunsetAccentColor);
            int reddish = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (qAbs(c.red() - red.red()) < 40 && qAbs(c.green() - red.green()) < 40 &&
                        qAbs(c.blue() - red.blue()) < 40)
                        ++reddish;
                }
            QVERIFY(reddish > 20);
            field->clear();
        }
        QTest::keyClicks(field, typed);
        // The DELETE button closes the dialog whatever was typed. A wrong word counts no press,
        // and onUnmount then runs after settle. The exact word counts a press and no unmount, so
        // the two counters always sum to one.
        QTest::mouseClick(openDialog(f)->button(QStringLiteral("DELETE")), Qt::LeftButton);
        QVERIFY(f.host->routes().isEmpty()); // an ignorable dialog closes on either word
        QCOMPARE(c.pressed, pressed);
        settle();
        QCOMPARE(c.unmounted, 1 - pressed);
    }

    void okOfACriticalMessageIgnoresTheWord()
    {
        ScreenFixture f;
        Counts c;
        // A critical message with no choice has only OK, and OK counts as a press without any word
        // typed.
        showAlertDialog(f.page(), counting(c, {.isCritical = true}));
        QTest::mouseClick(openDialog(f)->button(QStringLiteral("OK")), Qt::LeftButton);
        QCOMPARE(c.pressed, 1);
    }

    void enterInTheDeleteFieldPressesNoButton()
    {
        ScreenFixture f;
        Counts c;
        showAlertDialog(f.page(), counting(c, {.isChoice = true, .choiceText = "DELETE", .isCritical = true}));
        auto* field = f.window->findChild<QLineEdit*>(QStringLiteral("customAlertDialogDeleteFieldKey"));
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("DELETE"));
        // Neither Return nor Enter may press DELETE from the field, and the dialog must stay open.
        // The dialog has no QPushButton children, so none can become a default button that Enter
        // would trigger.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        settle();
        QCOMPARE(c.pressed, 0);
        QCOMPARE(f.host->routes().size(), 1);
        QVERIFY(openDialog(f)->findChildren<QPushButton*>().isEmpty()); // nothing a dialog could make default
        QTest::keyClick(field, Qt::Key_Escape);                         // Escape from the field still closes it
        QVERIFY(f.host->routes().isEmpty());
        settle();
        QCOMPARE(c.pressed, 0);
        QCOMPARE(c.unmounted, 1);
    }

    void blockingChoiceActsAndStaysUntilTappedOutside()
    {
        ScreenFixture f;
        Counts c;
        showAlertDialog(
            f.page(),
            counting(c, {.title = "App out of Date", .isChoice = true, .choiceText = "UPDATE", .ignorable = false}));
        // The non-ignorable UPDATE button runs onPressed on each click and leaves the dialog open.
        // Only a tap outside removes it, and because a press came first, no unmount runs.
        auto* update = openDialog(f)->button(QStringLiteral("UPDATE"));
        QTest::mouseClick(update, Qt::LeftButton);
        QTest::mouseClick(update, Qt::LeftButton);
        QCOMPARE(c.pressed, 2);
        QCOMPARE(f.host->routes().size(), 1);
        tapOutside(f);
        QVERIFY(f.host->routes().isEmpty());
        settle();
        QCOMPARE(c.unmounted, 0); // a valid press came first
    }

    void tapOnTheDialogItselfKeepsItOpen()
    {
        ScreenFixture f;
        showAlertDialog(f.page(), {.title = "No Internet"});
        QTest::mouseClick(openDialog(f), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(f.host->routes().size(), 1);
    }

    void unmountRunsOnceOneTurnAfterLeavingWithoutAValidPress_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("unmounted");
        // Cancel, a tap outside and Escape each count as leaving without a valid press, so each
        // gives one unmount and no press. The action button gives the reverse. Escape is sent to
        // whichever widget holds focus.
        QTest::newRow("cancel") << "cancel" << 1;
        QTest::newRow("tap outside") << "outside" << 1;
        QTest::newRow("escape") << "escape" << 1;
        QTest::newRow("action") << "action" << 0;
    }
    void unmountRunsOnceOneTurnAfterLeavingWithoutAValidPress()
    {
        QFETCH(QString, how);
        QFETCH(int, unmounted);
        ScreenFixture f;
        Counts c;
        showAlertDialog(f.page(), counting(c, {.isChoice = true, .choiceText = "REMOVE"}));
        auto* d = openDialog(f);
        if (how == u"cancel") QTest::mouseClick(d->button(QStringLiteral("CANCEL")), Qt::LeftButton);
        if (how == u"outside") tapOutside(f);
        if (how == u"escape") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        if (how == u"action") QTest::mouseClick(d->button(QStringLiteral("REMOVE")), Qt::LeftButton);
        QVERIFY(f.host->routes().isEmpty());
        QCOMPARE(c.unmounted, 0); // never during the removal itself
        settle();
        QCOMPARE(c.unmounted, unmounted);
        QCOMPARE(c.pressed, 1 - unmounted);
        QVERIFY(!f.window->findChild<CustomAlertDialog*>());
    }

    void theDialogGoesWithItsScreen()
    {
        ScreenFixture f;
        Counts c;
        // Deleting the screen the dialog was shown on closes the dialog and runs onUnmount once on
        // a later turn.
        auto* screen = f.add(new QWidget);
        showAlertDialog(screen, counting(c, {.title = "No Internet"}));
        delete screen;
        QVERIFY(f.host->routes().isEmpty());
        settle();
        QCOMPARE(c.unmounted, 1);
        QVERIFY(!f.window->findChild<CustomAlertDialog*>());
    }

    void tabStaysInsideTheDialog()
    {
        ScreenFixture f;
        auto* below = new QLineEdit(f.page());
        below->setObjectName("PageField");
        below->show();
        below->setFocus();
        showAlertDialog(f.page(), {.isChoice = true, .choiceText = "DELETE", .isCritical = true});
        auto* d = openDialog(f);
        QStringList visited;
        // Tab must cycle only among CANCEL, DELETE and the field, never reaching PageField below.
        // Six presses cover two full laps.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, (QStringList{"AlertCANCELButton", "AlertDELETEButton", "customAlertDialogDeleteFieldKey",
                                       "AlertCANCELButton", "AlertDELETEButton", "customAlertDialogDeleteFieldKey"}));
        QTest::mouseClick(d->button(QStringLiteral("CANCEL")), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), below); // the focus goes back where it was
    }

    void enterOnAFocusedButtonPressesIt()
    {
        ScreenFixture f;
        Counts c;
        showAlertDialog(f.page(), counting(c, {.isChoice = true, .choiceText = "YES"}));
        auto* yes = openDialog(f)->button(QStringLiteral("YES"));
        // The choice button receives focus some time after the dialog opens, so the test waits for
        // it before pressing Return.
        QTRY_VERIFY(yes->hasFocus());
        QTest::keyClick(yes, Qt::Key_Return);
        QCOMPARE(c.pressed, 1);
    }

    void stackedDialogsCloseFromTheTop()
    {
        ScreenFixture f;
        showAlertDialog(f.page(), {.title = "First", .key = "First"});
        showAlertDialog(f.page(), {.title = "Second", .key = "Second"});
        // Two dialogs are on the host at once; one tap outside must close only the one on top.
        QCOMPARE(f.host->routes().size(), 2);
        tapOutside(f);
        settle();
        QVERIFY(f.window->findChild<CustomAlertDialog*>("First"));
        QVERIFY(!f.window->findChild<CustomAlertDialog*>("Second"));
    }

    void toldAnswersUseTheDialogsOwnButtons_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("unmounted");
        // setNextAnswer makes the fixture answer the next dialog through the dialog's own buttons.
        // A press without the word behaves like a failed critical press, so it counts an unmount
        // instead of a press.
        QTest::newRow("press with the word") << int(AlertAnswer::press) << "DELETE" << 1 << 0;
        QTest::newRow("press without the word") << int(AlertAnswer::press) << "" << 0 << 1;
        QTest::newRow("cancel") << int(AlertAnswer::cancel) << "" << 0 << 1;
        QTest::newRow("dismiss") << int(AlertAnswer::dismiss) << "" << 0 << 1;
    }
    void toldAnswersUseTheDialogsOwnButtons()
    {
        QFETCH(int, answer);
        QFETCH(QString, typed);
        QFETCH(int, pressed);
        QFETCH(int, unmounted);
        ScreenFixture f;
        Counts c;
        f.alerts().setNextAnswer(AlertAnswer(answer), typed);
        showAlertDialog(f.page(), counting(c, {.isChoice = true, .choiceText = "DELETE", .isCritical = true}));
        QCOMPARE(c.pressed, 0); // answered on a later turn, as a user would
        QTRY_VERIFY(f.host->routes().isEmpty());
        settle();
        QCOMPARE(c.pressed, pressed);
        QCOMPARE(c.unmounted, unmounted);
    }

    void alertFutureShowsFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("body");
        QTest::newRow("api message") << 0 << "Code expired";
        QTest::newRow("other error") << 1 << "Not unlocked";
        QTest::newRow("api without message") << 2 << "";
    }
    void alertFutureShowsFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, body);
        ScreenFixture f;
        bool gotValue = false;
        bool done = false;
        // The outer coroutine must still finish after a failure, and the success callback must not
        // run.
        auto run = [&]() -> QCoro::Task<> {
            co_await alertFuture(f.page(), failWith(kind), [&](int) -> QCoro::Task<> {
                gotValue = true;
                co_return;
            });
            done = true;
        };
        fireAndForget(run());
        QTRY_VERIFY(done);
        QVERIFY(!gotValue);
        // A failure opens a dialog whose key and title are both "SMS2FAFailure", with the error's
        // message as the body. An API error without a message gives an empty body.
        auto* d = f.window->findChild<CustomAlertDialog*>(QStringLiteral("SMS2FAFailure"));
        QVERIFY(d);
        QCOMPARE(labelText(d, "AlertTitle"), QStringLiteral("SMS2FAFailure"));
        QCOMPARE(labelText(d, "AlertBody"), body);
    }

    void alertFuturePassesTheValueOnAndShowsNothing()
    {
        ScreenFixture f;
        int got = 0;
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            // On success, the value 7 reaches the callback and no dialog is opened.
            co_await alertFuture(f.page(), failWith(3), [&](int v) -> QCoro::Task<> {
                got = v;
                co_return;
            });
            done = true;
        };
        fireAndForget(run());
        QTRY_VERIFY(done);
        QCOMPARE(got, 7);
        QVERIFY(f.host->routes().isEmpty());
    }

    void alertFutureOutlivingItsScreenTouchesNothing()
    {
        ScreenFixture f;
        auto* screen = new QWidget(f.page());
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            // The task fails only after the fixture clock moves one second. The screen is deleted
            // before then, so the late failure must open nothing, and the coroutine must still
            // finish.
            co_await alertFuture(
                screen,
                [&]() -> QCoro::Task<int> {
                    co_await f.clock.delay(std::chrono::seconds(1));
                    throw APIException(QStringLiteral("late"));
                }(),
                [](int) -> QCoro::Task<> { co_return; });
            done = true;
        };
        fireAndForget(run());
        delete screen;
        f.clock.advance(std::chrono::seconds(1));
        QTRY_VERIFY(done);
        QVERIFY(f.host->routes().isEmpty());
    }
};

// Unlike the model test, these cases need real widgets, focus and painting, so a full GUI
// application is created.
QTEST_MAIN(CustomAlertDialogTest)
#include "test_custom_alert_dialog.moc"
