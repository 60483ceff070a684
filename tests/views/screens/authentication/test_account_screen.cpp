// The conventions every account screen shares: tapping a field that dims raises the dimming
// layer, a tap outside the controls takes the focus away and ends it, and the busy overlay
// takes every tap and key while it is up.
#include "views/screens/authentication/account_screen.h"
#include "views/screens/authentication/sms_verification_pages.h"

#include "account_screen_support.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/inputs/input_field.h"

#include <QVBoxLayout>

using namespace vandrel;
using namespace vandrel::test;

// Registers Platform as a metatype so the keyboard test's data column can hold it.
Q_DECLARE_METATYPE(vandrel::Platform)

namespace {

// An account screen with one field and one button, showing its busy flag on demand.
class ProbeScreen : public AccountScreen {
public:
    explicit ProbeScreen(Reader read) : AccountScreen(read, QStringLiteral("ProbeScreen"))
    {
        // The field's key is ProbeField. The button counts presses and the back arrow counts
        // backs, so the tests can tell which of them took an input.
        field = new InputField(QStringLiteral("Hint"), {}, QStringLiteral("ProbeField"), {}, this);
        column()->addWidget(field);
        addButtonRow(nullptr, accentPill(
                                  QStringLiteral("Go"), QStringLiteral("ProbeButton"), [this] { ++presses; }, this));
        addBackButton(QStringLiteral("ProbeBack"), [this] { ++backs; });
    }
    using AccountScreen::setBusy;

    InputField* field;
    int presses = 0;
    int backs = 0;
};

// A click where the control lies on the window, taken by whatever is on top there.
void clickThroughTheWindow(ScreenFixture& f, const QString& key)
{
    QWidget* target = byKey(f, key);
    // The target's centre is mapped into window coordinates and the click is sent to the window
    // handle. Whatever widget lies on top at that point takes it, so a busy overlay over the
    // button gets the click instead of the button.
    const QPoint at = target->mapTo(f.window.get(), target->rect().center());
    QTest::mouseClick(f.window->windowHandle(), Qt::LeftButton, {}, at);
}

} // namespace

class AccountScreenTest : public QObject {
    Q_OBJECT

private slots:
    void dimsWhereTheFieldAsksAndTapOutsideEndsIt_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("dims");
        // All rows dim except the phrase word field on /enter_mnemonic.
        QTest::newRow("login identifier") << "/login"
                                          << "LoginUserKey" << true;
        QTest::newRow("login password") << "/login"
                                        << "LoginPasswordKey" << true;
        QTest::newRow("phrase word") << "/enter_mnemonic"
                                     << "MneumonicField0UserKey" << false;
        QTest::newRow("registration e-mail") << "/register"
                                             << "SignUpEmailKey" << true;
        QTest::newRow("registration phone") << "/register"
                                            << "SignUpPhoneKey" << true;
        QTest::newRow("confirmation") << "/register/register2"
                                      << "ConfirmPasswordKey" << true;
        QTest::newRow("login code") << "/login/sms_verify"
                                    << "VerifyCodedKey" << true;
        QTest::newRow("registration code") << "/register/sms_verify"
                                           << "AuthCodeKey" << true;
        QTest::newRow("lock screen") << "/lock_screen"
                                     << "ViewMneumonicEnterPasswordKey" << true;
        QTest::newRow("password reset") << "/password_reset"
                                        << "ResetPasswordTextKey" << true;
        QTest::newRow("view phrase") << "/key"
                                     << "ViewMnemonicEnterPasswordField" << true;
        QTest::newRow("phrase reset") << "/forgot_mnemonic"
                                      << "ForgotMnemonicEnterPasswordKey" << true;
    }
    void dimsWhereTheFieldAsksAndTapOutsideEndsIt()
    {
        QFETCH(QString, route);
        QFETCH(QString, field);
        QFETCH(bool, dims);
        ScreenFixture f;
        // An unlocked user, so routes such as /lock_screen and /key open.
        f.show(unlockedUser(QStringLiteral("alice")));
        f.go(route);
        AccountScreen* screen = shownScreen(f);
        QVERIFY(screen);
        QCOMPARE(screen->dimLevel(), 0.0);

        QTest::mouseClick(fieldOf(f, field), Qt::LeftButton);
        QVERIFY(fieldOf(f, field)->hasFocus());
        // Only a dimming field raises the level, to kDimmed; the phrase word leaves it at 0.
        QCOMPARE(screen->dimLevel(), dims ? AccountScreen::kDimmed : 0.0);
        QCOMPARE(screen->offset(), 0.0); // no on-screen keyboard takes room on a desktop

        // The click lands 4 px inside the bottom-right corner, taken here as a spot clear of any
        // control.
        QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(screen->width() - 4, screen->height() - 4));
        QVERIFY(!fieldOf(f, field)->hasFocus());
        // The focus moves to the screen itself, not to another control.
        QVERIFY(screen->hasFocus());
        QCOMPARE(screen->dimLevel(), 0.0);
        QCOMPARE(screen->offset(), 0.0);
    }

    // Tab walks each screen in the order it is drawn, top to bottom and left to right.
    void tabFollowsTheVisualOrder_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("order");
        // The phrase page order is the back arrow, the twelve word fields 0 to 11, then the forgot
        // and submit buttons: 15 stops.
        QStringList phrase{"BackPostKey"};
        for (int i = 0; i < 12; ++i) phrase << QStringLiteral("MneumonicField%1UserKey").arg(i);
        phrase << "EnterMnemonicForgotSeedButton"
               << "EnterMnemonicSubmitButton";
        QTest::newRow("landing") << "/landing"
                                 << QStringList{"Back", "LandingHowItWorksLink", "LandingPageLoginKey",
                                                "SignUpButtonKey"};
        QTest::newRow("phrase") << "/enter_mnemonic" << phrase;
        QTest::newRow("registration") << "/register"
                                      << QStringList{"RegisterBackButtonKey", "SignUpEmailKey", "SignUpPhoneKeyCountry",
                                                     "SignUpPhoneKey", "SignUpNextButton"};
        QTest::newRow("second step") << "/register/register2"
                                     << QStringList{"RegisterBackButtonKey", "SignUpUsernameKey", "SignUpPasswordKey",
                                                    "ConfirmPasswordKey", "SignUpFinalButtonKey"};
        QTest::newRow("login code") << "/login/sms_verify"
                                    << QStringList{"BackKey", "VerifyCodedKey", "SubmitButtonKey"};
        QTest::newRow("password reset") << "/password_reset"
                                        << QStringList{"Back", "ResetPasswordTextKey", "SignUpPhoneKeyCountry",
                                                       "SignUpPhoneKey", "ResetPasswordButtonKey"};
        QTest::newRow("view phrase") << "/key"
                                     << QStringList{"BackPostKey", "ViewMnemonicEnterPasswordField", "Forgot Password",
                                                    "ViewMnemonicSubmitButtonKey"};
        QTest::newRow("phrase reset") << "/forgot_mnemonic"
                                      << QStringList{"BackPostKey", "ForgotMnemonicEnterPasswordKey",
                                                     "ForgotMnemonicSubmitButton"};
    }
    void tabFollowsTheVisualOrder()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, order);
        ScreenFixture f;
        f.show(unlockedUser(QStringLiteral("alice")));
        f.go(route);
        settle();
        // A control without a key is named by its label or tooltip.
        auto nameOf = [](QWidget* w) {
            if (!w->objectName().isEmpty()) return w->objectName();
            auto* button = qobject_cast<QAbstractButton*>(w);
            return button && !button->text().isEmpty() ? button->text() : w->toolTip();
        };
        QList<QWidget*> first;
        // Only widgets named as the first stop that accept Tab focus count. The first match gets
        // the focus, so a label that shares the name is skipped.
        for (QWidget* w : shownScreen(f)->findChildren<QWidget*>())
            if (nameOf(w) == order.first() && w->focusPolicy() & Qt::TabFocus) first << w;
        QVERIFY(!first.isEmpty());
        first.first()->setFocus(Qt::TabFocusReason);
        QStringList walked{nameOf(QApplication::focusWidget())};
        // Pressing Tab order.size() - 1 times visits each remaining stop once.
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << nameOf(QApplication::focusWidget());
        }
        QCOMPARE(walked, order);
    }

    // Only the login's code page lays its form out in the height left above the offset, and
    // only on a phone, where the on-screen keyboard takes that room. On a desktop the column
    // stays, so the click that follows the one into the field lands on SUBMIT.
    void theLoginCodeRisesOverThePhoneKeyboardOnly_data()
    {
        QTest::addColumn<Platform>("platform");
        QTest::addColumn<bool>("rises");
        QTest::newRow("Android") << Platform::Android << true;
        QTest::newRow("iOS") << Platform::IOS << true;
        QTest::newRow("Linux") << Platform::Linux << false;
        QTest::newRow("Windows") << Platform::Windows << false;
        QTest::newRow("macOS") << Platform::MacOS << false;
    }
    void theLoginCodeRisesOverThePhoneKeyboardOnly()
    {
        QFETCH(Platform, platform);
        QFETCH(bool, rises);
        ScreenFixture f({.platform = platform});
        f.show(User::loggedOut());
        f.go(QStringLiteral("/login/sms_verify"));
        AccountScreen* screen = shownScreen(f);
        // Waits until the screen's origin sits at the window's origin, after its slide.
        QTRY_COMPARE(screen->mapTo(f.window.get(), QPoint()), QPoint()); // slid in
        QWidget* field = fieldOf(f, QStringLiteral("VerifyCodedKey"));
        QWidget* submit = byKey(f, QStringLiteral("SubmitButtonKey"));
        const QPoint fieldBefore = field->mapTo(f.window.get(), QPoint());
        // Where the user saw SUBMIT before clicking the field.
        const QPoint submitSeenAt = submit->mapTo(f.window.get(), submit->rect().center());

        QTest::mouseClick(field, Qt::LeftButton);
        settle();
        // On a phone the offset is 0.4 of the screen's height. A screen 700 high, for example,
        // rises by 280.
        QCOMPARE(screen->offset(), rises ? 0.4 * screen->height() : 0.0);
        QCOMPARE(field->mapTo(f.window.get(), QPoint()).y() < fieldBefore.y(), rises);
        // Phones end here; the desktop rows go on to check the click on SUBMIT.
        if (rises) return;
        QCOMPARE(field->mapTo(f.window.get(), QPoint()), fieldBefore);
        // Clicks where SUBMIT was before the field took the focus. This holds only if nothing
        // moved.
        QTest::mouseClick(f.window->windowHandle(), Qt::LeftButton, {}, submitSeenAt);
        settle();
        // SUBMIT took the click: the empty code failed its check.
        QCOMPARE(errorUnder(f, QStringLiteral("VerifyCodedKey")), SmsVerificationPage::kEmptyCodeMessage);
    }

    void theBusyOverlayTakesEveryTapAndKey()
    {
        ScreenFixture f;
        auto* screen = f.add(new ProbeScreen(f.read()));
        settle();
        // The focus is in the field before busy starts, so the test can see whether it returns
        // there.
        screen->field->lineEdit()->setFocus();
        screen->setBusy(true);
        QVERIFY(screen->busyOverlay()->isVisible());
        // The overlay covers the whole screen, so no control shows around its edges.
        QCOMPARE(screen->busyOverlay()->geometry(), screen->rect());

        // The click, the typing, Tab and Return all reach the overlay. None presses the button or
        // types into the field, and the overlay keeps the focus.
        clickThroughTheWindow(f, QStringLiteral("ProbeButton"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(screen->presses, 0);
        QCOMPARE(screen->field->text(), QString());
        QVERIFY(screen->busyOverlay()->hasFocus());

        screen->setBusy(false);
        QVERIFY(!screen->busyOverlay()->isVisible());
        QVERIFY(screen->field->lineEdit()->hasFocus()); // the keyboard is back where it was
        // Once busy ends, the same click through the window reaches the button.
        clickThroughTheWindow(f, QStringLiteral("ProbeButton"));
        QCOMPARE(screen->presses, 1);
    }

    // Escape presses the back arrow, from a field or from the screen itself (after a tap
    // outside), and like a press not while the screen is busy.
    void escapePressesTheBackArrowUnlessBusy()
    {
        ScreenFixture f;
        auto* screen = f.add(new ProbeScreen(f.read()));
        settle();
        screen->field->lineEdit()->setFocus();
        // Escape from inside the field counts as a back press.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(screen->backs, 1);
        screen->setFocus();
        QTest::keyClick(screen, Qt::Key_Escape);
        QCOMPARE(screen->backs, 2);
        screen->setBusy(true);
        // While busy the focus sits on the overlay, and Escape presses nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(screen->backs, 2);
    }

    // On each account page opened over another, Escape leads where its back arrow does.
    void escapeLeadsWhereTheBackArrowDoes_data()
    {
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("login") << QStringList{"/landing", "/login"};
        QTest::newRow("phrase page") << QStringList{"/login", "/enter_mnemonic"};
        QTest::newRow("registration") << QStringList{"/landing", "/register"};
        QTest::newRow("password reset") << QStringList{"/login", "/password_reset"};
        QTest::newRow("login code") << QStringList{"/login", "/login/sms_verify"};
    }
    void escapeLeadsWhereTheBackArrowDoes()
    {
        QFETCH(QStringList, opened);
        // Each call builds a fresh fixture, so the arrow run and the Escape run start from the
        // same opened pages. A failed navigation returns "not opened: " plus the path, which makes
        // the comparison fail visibly.
        const auto reached = [&opened](bool byEscape) {
            ScreenFixture f;
            f.show(User::loggedOut());
            for (const QString& path : opened) f.go(path);
            if (currentPath(f) != opened.last()) return QStringLiteral("not opened: ") + currentPath(f);
            if (byEscape) {
                QWidget* focused = QApplication::focusWidget();
                // Escape goes to the focused widget, or to the screen when nothing has focus.
                QTest::keyClick(focused ? focused : shownScreen(f), Qt::Key_Escape);
            } else {
                QTest::mouseClick(shownScreen(f)->findChild<CustomBackButton*>(), Qt::LeftButton);
            }
            settle();
            return currentPath(f);
        };
        const QString byArrow = reached(false);
        // The arrow must leave the page. Otherwise both runs could agree by staying put.
        QVERIFY2(byArrow != opened.last(), qPrintable(byArrow));
        QCOMPARE(reached(true), byArrow);
    }

    // On a wide window the form keeps its width in the middle instead of stretching.
    void theFormStaysCentredAtAReadableWidth()
    {
        // A window 1400 wide, wider than the column.
        ScreenFixture f({.size = QSize(1400, 900)});
        f.show(User::loggedOut());
        f.go(QStringLiteral("/login"));
        QTRY_COMPARE(shownScreen(f)->mapTo(f.window.get(), QPoint()), QPoint()); // slid in
        // The check uses the field's parent, which holds the login field.
        QWidget* field = byKey(f, QStringLiteral("LoginUserKey"))->parentWidget();
        const QRect area(field->mapTo(f.window.get(), QPoint()), field->size());
        QVERIFY(area.width() <= AccountScreen::kColumnWidth);
        // The column's centre must lie within 2 px of the window's centre, x = 700.
        QVERIFY(qAbs(area.center().x() - f.window->width() / 2) <= 2);
    }
};

QTEST_MAIN(AccountScreenTest)
#include "test_account_screen.moc"
