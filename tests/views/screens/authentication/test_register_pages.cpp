// The two registration steps against the local backend: the e-mail and phone checks, the
// phone number built from the dial code, the next images, the password confirmation, a
// registration the backend takes and one it refuses.
#include "views/screens/authentication/register_pages.h"

#include "account_screen_support.h"
#include "constants.h"
#include "models/multi_page_forms.h"
#include "state/multi_page_form_provider.h"
#include "views/components/inputs/phone_number_input.h"
#include "views/screens/authentication/next_image_button.h"

using namespace vandrel;
using namespace vandrel::test;

namespace {
using OptionalText = std::optional<QString>;
// Drives the two registration screens, /register and /register/register2, against the local
// backend of a shared ClientSession, and calls validateRegistrationEmail directly. openAt opens a
// logged-out window with a chosen MultiPageForms already on multiPageFormProvider, so the second
// step can start from a prepared RegisterStep1. step1() numbers each form with made_ so that
// phones and e-mails differ between tests, and registrations() lists the requests the backend
// received on the register endpoint. The tests check the form each step leaves behind, the errors
// under fields, the next images, the busy overlay while a request is held, and the alerts on
// refusal.
const QString kPassword = QStringLiteral("Vault#2026");
} // namespace

class RegisterPagesTest : public QObject {
    Q_OBJECT

    ClientSession session_;
    // Built from session_, so it must stay declared after it.
    KeptWindows screens_{session_};
    // Counts step1() calls across the whole test object and is only ever incremented, so each call
    // yields a number not used before.
    int made_ = 0;

    ScreenFixture& openAt(const QString& url, MultiPageForms form = MultiPageForms())
    {
        ScreenFixture& f = screens_.open();
        f.show(User::loggedOut());
        // The form is placed on the provider before navigation, so the page opens with it.
        f.read()(multiPageFormProvider).set(std::move(form));
        f.go(url);
        return f;
    }
    QString image(ScreenFixture& f, const char* key)
    {
        // Returns the image name currently shown by the NextImageButton with the given object
        // name.
        return byKey<NextImageButton>(f, QString::fromLatin1(key))->image();
    }
    QList<ReceivedRequest> registrations() { return session_.backend.requestsTo(pathOf(kEndpoints().register_)); }
    // The first step's form of a new user.
    MultiPageForms step1()
    {
        ++made_;
        return RegisterStep1({.phone = QStringLiteral("+1202555%1").arg(made_, 4, 10, QLatin1Char('0')),
                              .email = QStringLiteral("new%1@example.org").arg(made_)});
    }

private slots:
    void initTestCase() { QVERIFY(session_.startBackend()); }
    void init() { session_.clearBackend(); }

    void theEmailCheck_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<OptionalText>("message");
        // An empty address gets one message and any malformed one gets another, while an empty
        // optional means the address is accepted. As the rows show, the part after the last dot
        // passes with two to four letters and fails with one or five.
        const OptionalText invalid(QStringLiteral("Invalid email address"));
        QTest::newRow("plain") << "alice@example.org" << OptionalText();
        QTest::newRow("dots and dashes before the @") << "first.last-x@mail.example.com" << OptionalText();
        QTest::newRow("a dashed domain") << "user_1@sub-domain.co" << OptionalText();
        QTest::newRow("four letters at the end") << "a@b.info" << OptionalText();
        QTest::newRow("empty") << "" << OptionalText(QStringLiteral("Please enter a valid email address"));
        QTest::newRow("no dot after the @") << "alice@example" << invalid;
        QTest::newRow("five letters at the end") << "alice@example.abcde" << invalid;
        QTest::newRow("one letter at the end") << "alice@example.c" << invalid;
        QTest::newRow("a line feed after it") << "alice@example.org\n" << invalid;
        QTest::newRow("a space inside") << "al ice@example.org" << invalid;
        QTest::newRow("two @") << "alice@@example.org" << invalid;
    }
    void theEmailCheck()
    {
        QFETCH(QString, email);
        QFETCH(OptionalText, message);
        // validateRegistrationEmail is checked on its own, with no window.
        QCOMPARE(validateRegistrationEmail(email), message);
    }

    // The phone number of the form is the dial code followed by the number without it.
    void thePhoneCheckAndTheNumberBuilt_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("phone");
        // For example, US with 2015550123 gives +1 followed by the ten digits, +12015550123, while
        // GB's +44 followed by 74001 gives +4474001, which is accepted with only five digits.
        QTest::newRow("untouched") << "US"
                                   << ""
                                   << "Please enter a valid phone number"
                                   << "";
        QTest::newRow("too short for +1") << "US"
                                          << "201555"
                                          << "Please enter a valid phone number"
                                          << "";
        QTest::newRow("ten digits with +1") << "US"
                                            << "2015550123"
                                            << ""
                                            << "+12015550123";
        QTest::newRow("another dial code takes any number") << "GB"
                                                            << "74001"
                                                            << ""
                                                            << "+4474001";
    }
    void thePhoneCheckAndTheNumberBuilt()
    {
        QFETCH(QString, country);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, phone);
        ScreenFixture& f = openAt(QStringLiteral("/register"));
        typeInto(f, QStringLiteral("SignUpEmailKey"), QStringLiteral("alice@example.org"));
        // The country is set on the PhoneNumberInput before typing, so the row's dial code
        // applies.
        shownScreen(f)->findChild<PhoneNumberInput*>()->setCountry(country);
        // In the untouched row the phone field is never typed into.
        if (!typed.isEmpty()) typeInto(f, QStringLiteral("SignUpPhoneKey"), typed);
        clickKey(f, QStringLiteral("SignUpNextButton"));
        settle();
        QCOMPARE(errorUnder(f, QStringLiteral("SignUpPhoneKey")), error);
        // A refused first step stays on /register and leaves the form at its default value, and
        // the row ends there.
        if (!error.isEmpty()) {
            QCOMPARE(currentPath(f), QStringLiteral("/register"));
            QCOMPARE(f.read()(multiPageFormProvider).value(), MultiPageForms());
            return;
        }
        QCOMPARE(currentPath(f), QStringLiteral("/register/register2"));
        // An accepted first step stores a RegisterStep1 with the built phone and the typed e-mail,
        // and moves on to /register/register2.
        QCOMPARE(f.read()(multiPageFormProvider).value(),
                 MultiPageForms(RegisterStep1({.phone = phone, .email = QStringLiteral("alice@example.org")})));
    }

    void aWrongAddressStopsTheFirstStep()
    {
        ScreenFixture& f = openAt(QStringLiteral("/register"));
        // alice@example has no dot after the @ and the phone has ten digits, so only the e-mail
        // check can fail.
        typeInto(f, QStringLiteral("SignUpEmailKey"), QStringLiteral("alice@example"));
        typeInto(f, QStringLiteral("SignUpPhoneKey"), QStringLiteral("2015550123"));
        QCOMPARE(errorUnder(f, QStringLiteral("SignUpEmailKey")), QString()); // nothing while typing
        clickKey(f, QStringLiteral("SignUpNextButton"));
        settle();
        QCOMPARE(errorUnder(f, QStringLiteral("SignUpEmailKey")), QStringLiteral("Invalid email address"));
        QCOMPARE(currentPath(f), QStringLiteral("/register"));
    }

    // The two messages of the first step start at the same left edge, under the fields' icons.
    void theMessagesOfBothFieldsLineUp()
    {
        ScreenFixture& f = openAt(QStringLiteral("/register"));
        clickKey(f, QStringLiteral("SignUpNextButton"));
        settle();
        QVERIFY(!errorUnder(f, QStringLiteral("SignUpEmailKey")).isEmpty());
        QVERIFY(!errorUnder(f, QStringLiteral("SignUpPhoneKey")).isEmpty());
        // Each field's message label is found under its key with Error appended, and its left edge
        // is mapped into window coordinates so that labels in different parents can be compared.
        const auto leftOf = [&f](const QString& key) {
            QWidget* line = byKey<QLabel>(f, key + QStringLiteral("Error"));
            return line->mapTo(f.window.get(), QPoint()).x();
        };
        QCOMPARE(leftOf(QStringLiteral("SignUpPhoneKey")), leftOf(QStringLiteral("SignUpEmailKey")));
        // Under the phone's underline, not beside its country code.
        QWidget* phone = fieldOf(f, QStringLiteral("SignUpPhoneKey"));
        // The top of the phone's message must lie below the bottom edge of the phone field, both
        // mapped into the same window coordinates.
        QVERIFY(byKey<QLabel>(f, QStringLiteral("SignUpPhoneKeyError"))->mapTo(f.window.get(), QPoint()).y() >
                phone->mapTo(f.window.get(), QPoint(0, phone->height())).y());
    }

    void theNextImages_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("image");
        QTest::newRow("e-mail, phone untouched") << "alice@example.org"
                                                 << "" << NextImageButton::kGrey;
        QTest::newRow("phone only") << ""
                                    << "2015550123" << NextImageButton::kGrey;
        // "a" and "2" are far from valid, yet the image turns green, so it depends only on whether
        // the fields are empty, not on whether they pass the checks.
        QTest::newRow("both") << "a"
                              << "2" << NextImageButton::kGreen;
    }
    void theNextImages()
    {
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, image);
        ScreenFixture& f = openAt(QStringLiteral("/register"));
        typeInto(f, QStringLiteral("SignUpEmailKey"), email);
        typeInto(f, QStringLiteral("SignUpPhoneKey"), phone);
        QCOMPARE(this->image(f, "SignUpNextButton"), image);

        ScreenFixture& second = openAt(QStringLiteral("/register/register2"));
        // The same two strings fill the second step, the e-mail text as username and confirmation
        // and the phone text as password, so the final image is green only when both are
        // non-empty.
        const QStringList texts{email, phone, email};
        const QStringList keys{"SignUpUsernameKey", "SignUpPasswordKey", "ConfirmPasswordKey"};
        for (int i = 0; i < 3; ++i) typeInto(second, keys[i], texts[i]);
        const bool allThree = !email.isEmpty() && !phone.isEmpty();
        QCOMPARE(this->image(second, "SignUpFinalButtonKey"),
                 allThree ? NextImageButton::kGreen : NextImageButton::kGrey);
    }

    void aConfirmationThatDiffersIsRefused()
    {
        // A confirmation that differs from the password puts the message under the confirmation
        // only, sends no registration and leaves the page not busy.
        ScreenFixture& f = openAt(QStringLiteral("/register/register2"), step1());
        typeInto(f, QStringLiteral("SignUpUsernameKey"), QStringLiteral("newuser"));
        typeInto(f, QStringLiteral("SignUpPasswordKey"), kPassword);
        typeInto(f, QStringLiteral("ConfirmPasswordKey"), QStringLiteral("Vault#2027"));
        clickKey(f, QStringLiteral("SignUpFinalButtonKey"));
        settle();
        QCOMPARE(errorUnder(f, QStringLiteral("ConfirmPasswordKey")), QStringLiteral("Passwords do not match"));
        QCOMPARE(errorUnder(f, QStringLiteral("SignUpPasswordKey")), QString());
        QCOMPARE(registrations().size(), 0);
        QVERIFY(!shownScreen(f)->isBusy());
    }

    void aRegistrationTheBackendTakesGoesOnToTheCode_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("the final button") << false;
        QTest::newRow("Enter in the confirmation") << true;
    }
    void aRegistrationTheBackendTakesGoesOnToTheCode()
    {
        QFETCH(bool, byEnter);
        const MultiPageForms form = step1();
        ScreenFixture& f = openAt(QStringLiteral("/register/register2"), form);
        // made_ was just raised by step1(), so the username is unique, like the form's phone and
        // e-mail.
        const QString username = QStringLiteral("newuser%1").arg(made_);
        typeInto(f, QStringLiteral("SignUpUsernameKey"), username);
        typeInto(f, QStringLiteral("SignUpPasswordKey"), kPassword);
        typeInto(f, QStringLiteral("ConfirmPasswordKey"), kPassword);
        // Holding the next register request keeps the page waiting, so the busy overlay can be
        // checked; a heldCount of 1 shows the request arrived, and releaseHeld lets it finish.
        session_.backend.holdNext(pathOf(kEndpoints().register_));
        if (byEnter)
            QTest::keyClick(fieldOf(f, QStringLiteral("ConfirmPasswordKey")), Qt::Key_Return);
        else
            clickKey(f, QStringLiteral("SignUpFinalButtonKey"));
        QTRY_COMPARE(session_.backend.heldCount(), 1);
        QVERIFY(shownScreen(f)->busyOverlay()->isVisible());
        session_.backend.releaseHeld();
        QTRY_COMPARE(currentPath(f), QStringLiteral("/register/sms_verify"));
        // The form becomes an IncompleteRegister carrying step one's phone, the typed password and
        // a new twelve-word mnemonic.
        const IncompleteRegister incomplete = asIncompleteRegister(f.read()(multiPageFormProvider).value());
        QCOMPARE(incomplete.phone(), asRegisterStep1(form).phone());
        QCOMPARE(incomplete.password(), kPassword);
        QCOMPARE(incomplete.mnemonic().split(u' ').size(), 12);
        // The body of the first register request must carry the typed username and the e-mail from
        // step one.
        const auto body = registrations().first().json();
        QCOMPARE(QString::fromStdString(body["username"].get<std::string>()), username);
        QCOMPARE(QString::fromStdString(body["email"].get<std::string>()), *asRegisterStep1(form).email());
    }

    void aRefusedRegistrationIsShownAndKeepsTheTyping()
    {
        // The username of an account already on the backend makes the backend refuse the
        // registration.
        const UnlockedUserAuth taken = createAccount(session_.backend);
        ScreenFixture& f = openAt(QStringLiteral("/register/register2"), step1());
        typeInto(f, QStringLiteral("SignUpUsernameKey"), taken.username());
        typeInto(f, QStringLiteral("SignUpPasswordKey"), kPassword);
        typeInto(f, QStringLiteral("ConfirmPasswordKey"), kPassword);
        clickKey(f, QStringLiteral("SignUpFinalButtonKey"));
        QTRY_VERIFY(openAlert(f));
        QCOMPARE(openAlert(f)->objectName(), QStringLiteral("RegisterFailureAlertKey"));
        QCOMPARE(alertText(openAlert(f), "AlertTitle"), QStringLiteral("Register Failure"));
        QCOMPARE(alertText(openAlert(f), "AlertBody"), QStringLiteral("Username already registered"));
        QCOMPARE(currentPath(f), QStringLiteral("/register/register2"));
        QCOMPARE(fieldOf(f, QStringLiteral("SignUpUsernameKey"))->text(), taken.username());
        QVERIFY(!shownScreen(f)->isBusy());
    }

    // Back on the second step after the code screen, the form is no longer the first step's:
    // the button does nothing visible.
    void aSecondRegistrationOfTheSameFormDoesNothing()
    {
        // The form is an IncompleteRegister, not a RegisterStep1, so submitting sends no request
        // and opens no alert; the test waits until the page is no longer busy.
        ScreenFixture& f = openAt(QStringLiteral("/register/register2"), IncompleteRegister({}));
        typeInto(f, QStringLiteral("SignUpUsernameKey"), QStringLiteral("again"));
        typeInto(f, QStringLiteral("SignUpPasswordKey"), kPassword);
        typeInto(f, QStringLiteral("ConfirmPasswordKey"), kPassword);
        clickKey(f, QStringLiteral("SignUpFinalButtonKey"));
        QTRY_VERIFY(!shownScreen(f)->isBusy());
        settle();
        QVERIFY(!openAlert(f));
        QCOMPARE(currentPath(f), QStringLiteral("/register/register2"));
        QCOMPARE(registrations().size(), 0);
    }

    void theBackButtons_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("formKept");
        // Back from the first step goes to / and keeps the form; back from the second returns to
        // /register and resets the form to its default.
        QTest::newRow("first step") << "/register"
                                    << "/" << true;
        QTest::newRow("second step") << "/register/register2"
                                     << "/register" << false;
    }
    void theBackButtons()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, formKept);
        const MultiPageForms form = step1();
        // The window always opens at /register with the form and then goes to the row's route, so
        // the second step has the first beneath it.
        ScreenFixture& f = openAt(QStringLiteral("/register"), form);
        f.go(from);
        clickKey(f, QStringLiteral("RegisterBackButtonKey"));
        settle();
        QCOMPARE(currentPath(f), to);
        QCOMPARE(f.read()(multiPageFormProvider).value(), formKept ? form : MultiPageForms());
    }
};

// QTEST_MAIN supplies main(), and the .moc include builds the meta-object code for
// RegisterPagesTest.
QTEST_MAIN(RegisterPagesTest)
#include "test_register_pages.moc"
