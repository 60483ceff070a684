// The landing page's ways on, and the login form: its validation on submit only, the
// classification of the identifier into the form the phrase screen signs in with, the next
// image and the keyboard.
#include "views/screens/authentication/login_page.h"

#include "account_screen_support.h"
#include "constants.h"
#include "models/multi_page_forms.h"
#include "platform/url_launcher.h"
#include "state/multi_page_form_provider.h"
#include "views/screens/authentication/next_image_button.h"

using namespace vandrel;
using namespace vandrel::test;

namespace {
using OptionalText = std::optional<QString>;

// Drives the logged-out landing page and the login form through a fresh ScreenFixture per test,
// finding controls by object name, and checks the resulting route, the analytics events and the
// MultiPageForms value held by multiPageFormProvider. openLogin shows a logged-out user and goes
// to /login, and nextImage reads the image of the NextImageButton keyed LoginButtonKey. Submits go
// through clickKey or Return, and settle() runs before the route and the form are read back. Each
// data function feeds its rows, by column name, into the test slot of the same name.
void openLogin(ScreenFixture& f)
{
    f.show(User::loggedOut());
    f.go(QStringLiteral("/login"));
}

QString nextImage(ScreenFixture& f)
{
    return byKey<NextImageButton>(f, QStringLiteral("LoginButtonKey"))->image();
}
} // namespace

class LoginPageTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs the objectName of a landing-page button with the route it must lead to;
    // QFETCH in the test below reads the columns by these names.
    void landingLeadsToLoginAndRegistration_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::newRow("LOG IN") << "LandingPageLoginKey"
                                << "/login";
        QTest::newRow("SIGN UP") << "SignUpButtonKey"
                                 << "/register";
    }
    // A fresh logged-out fixture per row goes straight to /landing, so the path compared after the
    // click and settle() can only come from that button.
    void landingLeadsToLoginAndRegistration()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        ScreenFixture f;
        f.show(User::loggedOut());
        f.go(QStringLiteral("/landing"));
        clickKey(f, button);
        settle();
        QCOMPARE(currentPath(f), path);
    }

    void landingGoesBackAndOpensTheHomePage()
    {
        // The lambda wraps the raw pointer in a unique_ptr, so the provider owns the launcher and
        // the test keeps launcher only to read the URLs it recorded.
        auto* launcher = new RecordingUrlLauncher;
        ScreenFixture f({.overrides = {urlLauncherProvider.overrideWith(
                             [launcher](Reader) { return std::unique_ptr<UrlLauncher>(launcher); })}});
        // /login is opened before /landing so that the back image has a page to return to; the
        // final comparison expects exactly /login.
        openLogin(f);
        f.go(QStringLiteral("/landing"));
        clickKey(f, QStringLiteral("LandingHowItWorksLink"));
        // The link must have opened one URL, kHomePageURL(), and nothing else.
        QCOMPARE(launcher->opened, QList<QUrl>{QUrl(kHomePageURL())});
        QTest::mouseClick(shownScreen(f)->findChild<QAbstractButton*>(), Qt::LeftButton); // the back image
        settle();
        QCOMPARE(currentPath(f), QStringLiteral("/login"));
    }

    void landingLogsItsPageViewOnPhones()
    {
        // Platform::Android makes the fixture run as a phone; QTRY_VERIFY keeps polling the
        // recorded analytics events until landingPage appears or the wait times out.
        ScreenFixture f({.platform = Platform::Android});
        f.show(User::loggedOut());
        f.go(QStringLiteral("/landing"));
        QTRY_VERIFY(f.analytics().events.contains(QStringLiteral("landingPage")));
    }

    // What the login form hands on: the identifier as typed under the key it reads as, and
    // the password untouched; a phone number only keeps its letters, digits and underscores.
    void classifiesTheIdentifier_data()
    {
        // Exactly one of the three expected keys is set per row. For example, "(555) 123-4567"
        // loses its brackets, space and dash, leaving the ten digits 5551234567 as the phone,
        // while "555-1234" leaves only seven digits, is not taken as a phone, and goes on as the
        // username with its dash kept.
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<OptionalText>("username");
        QTest::addColumn<OptionalText>("phone");
        QTest::addColumn<OptionalText>("email");
        QTest::newRow("an @ gives the e-mail")
            << "Alice@Example.org" << OptionalText() << OptionalText() << OptionalText("Alice@Example.org");
        QTest::newRow("digits with spaces and dashes")
            << "555-123 4567" << OptionalText() << OptionalText("5551234567") << OptionalText();
        QTest::newRow("a number in brackets")
            << "(555) 123-4567" << OptionalText() << OptionalText("5551234567") << OptionalText();
        QTest::newRow("letters give the username")
            << "Alice_W" << OptionalText("Alice_W") << OptionalText() << OptionalText();
        QTest::newRow("too few digits for a phone")
            << "555-1234" << OptionalText("555-1234") << OptionalText() << OptionalText();
    }
    void classifiesTheIdentifier()
    {
        QFETCH(QString, identifier);
        QFETCH(OptionalText, username);
        QFETCH(OptionalText, phone);
        QFETCH(OptionalText, email);
        ScreenFixture f;
        openLogin(f);
        // Leading, inner and trailing spaces in the password show that it is passed on with no
        // trimming or other change.
        const QString password = QStringLiteral(" Pass word ");
        typeInto(f, QStringLiteral("LoginUserKey"), identifier);
        typeInto(f, QStringLiteral("LoginPasswordKey"), password);
        clickKey(f, QStringLiteral("LoginButtonKey"));
        settle();
        QCOMPARE(currentPath(f), QStringLiteral("/enter_mnemonic"));
        // Comparing the whole MultiPageForms checks both that the right key is filled and that the
        // other two stay empty optionals.
        QCOMPARE(f.read()(multiPageFormProvider).value(),
                 MultiPageForms(UnlockNeedingMnemonic(
                     {.username = username, .phone = phone, .email = email, .password = password})));
    }

    void validatesOnlyOnSubmit_data()
    {
        // An empty expected error means that no message may appear under that field after submit.
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("identifierError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Please enter email or username"
                                    << "Please enter password";
        QTest::newRow("no password") << "alice"
                                     << ""
                                     << ""
                                     << "Please enter password";
        QTest::newRow("no identifier") << ""
                                       << "secret"
                                       << "Please enter email or username"
                                       << "";
    }
    void validatesOnlyOnSubmit()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(QString, identifierError);
        QFETCH(QString, passwordError);
        ScreenFixture f;
        openLogin(f);
        // Typing and clearing a field shows nothing yet.
        typeInto(f, QStringLiteral("LoginUserKey"), QStringLiteral("x"));
        // Backspace removes the typed x, so the identifier field has been edited and emptied
        // before the row's own text goes in.
        QTest::keyClick(fieldOf(f, QStringLiteral("LoginUserKey")), Qt::Key_Backspace);
        typeInto(f, QStringLiteral("LoginUserKey"), identifier);
        typeInto(f, QStringLiteral("LoginPasswordKey"), password);
        QCOMPARE(errorUnder(f, QStringLiteral("LoginUserKey")), QString());
        QCOMPARE(errorUnder(f, QStringLiteral("LoginPasswordKey")), QString());
        // Every row has at least one empty field, so the image stays grey.
        QCOMPARE(nextImage(f), NextImageButton::kGrey);

        clickKey(f, QStringLiteral("LoginButtonKey"));
        QCOMPARE(errorUnder(f, QStringLiteral("LoginUserKey")), identifierError);
        QCOMPARE(errorUnder(f, QStringLiteral("LoginPasswordKey")), passwordError);
        // The popup is looked for right after the click, before settle(), and every row expects
        // it, whichever field is missing.
        CustomAlertDialog* alert = openAlert(f);
        QVERIFY(alert);
        QCOMPARE(alert->objectName(), QStringLiteral("LoginFormValidationPopup"));
        QCOMPARE(alertText(alert, "AlertTitle"), QStringLiteral("Invalid login form"));
        QCOMPARE(alertText(alert, "AlertBody"), QStringLiteral("Please enter your phone/email/username and password"));
        settle();
        QCOMPARE(currentPath(f), QStringLiteral("/login"));
        // A refused submit leaves the form provider at its default-constructed value and the route
        // on /login.
        QCOMPARE(f.read()(multiPageFormProvider).value(), MultiPageForms());
    }

    void theNextImageTurnsGreenWithBothFields_data()
    {
        // Only the row with both fields filled expects kGreen; the image depends only on whether
        // each field is empty.
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("image");
        QTest::newRow("empty") << ""
                               << "" << NextImageButton::kGrey;
        QTest::newRow("identifier only") << "alice"
                                         << "" << NextImageButton::kGrey;
        QTest::newRow("password only") << ""
                                       << "pw" << NextImageButton::kGrey;
        QTest::newRow("both") << "alice"
                              << "pw" << NextImageButton::kGreen;
    }
    void theNextImageTurnsGreenWithBothFields()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(QString, image);
        ScreenFixture f;
        openLogin(f);
        typeInto(f, QStringLiteral("LoginUserKey"), identifier);
        typeInto(f, QStringLiteral("LoginPasswordKey"), password);
        QCOMPARE(nextImage(f), image);
    }

    // Tab walks the page top to bottom; Enter in the identifier moves on, in the password it
    // submits.
    void keyboard()
    {
        ScreenFixture f;
        openLogin(f);
        // Focus starts on the back control, and four Tab presses then record five names in all,
        // which must follow the page from top to bottom.
        byKey(f, QStringLiteral("BackPostKey"))->setFocus(Qt::TabFocusReason);
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"BackPostKey", "LoginUserKey", "LoginPasswordKey", "ForgotPasswordButtonKey",
                                     "LoginButtonKey"}));

        typeInto(f, QStringLiteral("LoginUserKey"), QStringLiteral("alice"));
        // Return in the identifier only moves focus; the route changes only when Return is pressed
        // in the password, which submits like the button.
        QTest::keyClick(fieldOf(f, QStringLiteral("LoginUserKey")), Qt::Key_Return);
        QVERIFY(fieldOf(f, QStringLiteral("LoginPasswordKey"))->hasFocus());
        QTest::keyClicks(fieldOf(f, QStringLiteral("LoginPasswordKey")), QStringLiteral("pw"));
        QTest::keyClick(fieldOf(f, QStringLiteral("LoginPasswordKey")), Qt::Key_Return);
        settle();
        QCOMPARE(currentPath(f), QStringLiteral("/enter_mnemonic"));
        // "alice" has no @ and no digits, so the submitted form carries it as the username.
        QCOMPARE(asUnlockNeedingMnemonic(f.read()(multiPageFormProvider).value()).username(), QStringLiteral("alice"));
    }

    void theLinksLeave_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        // Each row pairs a login-page control with the route it must open; the back control leads
        // to the root route /.
        QTest::newRow("Forgot Password?") << "ForgotPasswordButtonKey"
                                          << "/password_reset";
        QTest::newRow("back") << "BackPostKey"
                              << "/";
    }
    void theLinksLeave()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        ScreenFixture f;
        openLogin(f);
        clickKey(f, button);
        settle();
        QCOMPARE(currentPath(f), path);
    }

    // The password field hides what is typed, and the keyboard treats it as a secret.
    void thePasswordIsHidden()
    {
        ScreenFixture f;
        openLogin(f);
        QLineEdit* password = fieldOf(f, QStringLiteral("LoginPasswordKey"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // ImhSensitiveData is one flag among the hints, so it is tested with a bitwise and rather
        // than equality.
        QVERIFY(password->inputMethodHints() & Qt::ImhSensitiveData);
    }
};

// QTEST_MAIN supplies main() for LoginPageTest, and the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(LoginPageTest)
#include "test_login_page.moc"
