// The two SMS code pages against the local backend: an empty code, a refused code, the code
// the backend sent (by SUBMIT and by the keyboard), one navigation per success, the back
// buttons, and an answer that comes after the user left.
#include "views/screens/authentication/sms_verification_pages.h"

#include "account_screen_support.h"
#include "constants.h"
#include "models/multi_page_forms.h"
#include "services/bip39_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "state/multi_page_form_provider.h"
#include "state/user_auth_notifier.h"
#include "utils/crypto.h"

using namespace vandrel;
using namespace vandrel::test;

namespace {
const QString kPassword = QStringLiteral("Vault#2026");
} // namespace

// Each test starts from a backend cleared by init(). The backend is started once for the whole
// case, and a failed start stops every test.
class SmsVerificationPagesTest : public QObject {
    Q_OBJECT

    ClientSession session_;
    KeptWindows screens_{session_};
    // Counter behind every phone, user name and e-mail the helpers make. newPhone() bumps it, and
    // the names read its current value, so one setup's name and phone share a number.
    int made_ = 0;

    ScreenFixture& newFixture() { return screens_.open(); }
    // The number is padded to four digits. With made_ at 1 this gives "+13035550001", and the
    // matching login name is "twofa1".
    QString newPhone() { return QStringLiteral("+1303555%1").arg(++made_, 4, 10, QLatin1Char('0')); }

    // A login of a two-factor account that the backend answered with an SMS code: the form
    // the phrase screen leaves, on the code page. Gives the code sent.
    QString atLoginCode(ScreenFixture& f)
    {
        // A fresh phrase for each account. The same phrase creates the account, signs the
        // timestamp and goes into the form, so all three agree.
        const QString phrase = Bip39Service().generateMnemonic();
        const QString phone = newPhone();
        const QString name = QStringLiteral("twofa%1").arg(made_);
        createTwoFactorAccount(session_.backend, name, phone, kPassword, phrase);
        const SignedTimestamp stamp =
            awaitTask(f.c->read(mnemonicServiceProvider).generateSignatureForMnemonic(phrase, true));
        // For a two-factor account the backend refuses the login with APIException and sends the
        // SMS. Only that type is caught; any other exception ends the test.
        try {
            awaitTask(f.c->read(apiServiceProvider).login(QStringLiteral("username"), name, kPassword, stamp));
        } catch (const APIException&) {
            // "require two factor: " and the phone: the code is on its way
        }
        // The locked user is shown and the Sms2faForm is set before going to "/login/sms_verify",
        // so the page starts with the phone, password and phrase already in place.
        f.show(User::locked({name}));
        f.read()(multiPageFormProvider)
            .set(Sms2faForm({.phoneNumber = phone, .password = kPassword, .mnemonic = phrase}));
        f.go(QStringLiteral("/login/sms_verify"));
        // Read after the login, which is what made the backend send a code to this phone.
        return session_.backend.lastSmsCode(phone);
    }
    // A registration the backend took, waiting for its code. Gives the code sent.
    QString registrationTaken(ScreenFixture& f)
    {
        const QString phone = newPhone();
        // Logged out before register_ is awaited. The form holds the same phone that lastSmsCode
        // is read for afterwards.
        f.auth().setState(User::loggedOut());
        f.read()(multiPageFormProvider)
            .set(RegisterStep1({.phone = phone, .email = QStringLiteral("reg%1@example.org").arg(made_)}));
        awaitTask(f.auth().register_(QStringLiteral("reg%1").arg(made_), kPassword));
        return session_.backend.lastSmsCode(phone);
    }
    // The same, on its code page after the two registration steps.
    QString atRegistrationCode(ScreenFixture& f)
    {
        const QString code = registrationTaken(f);
        // The router goes through the steps in order. Back on the code page therefore lands on
        // "/register/register2" (see theBackButtons).
        f.showRouter();
        f.go(QStringLiteral("/register"));
        f.go(QStringLiteral("/register/register2"));
        f.go(QStringLiteral("/register/sms_verify"));
        return code;
    }
    // Counts requests to both verify endpoints, so one check works for either page.
    int verifications()
    {
        return int(session_.backend.requestsTo(pathOf(kEndpoints().loginVerifySms)).size() +
                   session_.backend.requestsTo(pathOf(kEndpoints().registerVerifySms)).size());
    }

private slots:
    void initTestCase() { QVERIFY(session_.startBackend()); }
    void init() { session_.clearBackend(); }

    void anEmptyCodeSendsNothing_data()
    {
        QTest::addColumn<bool>("login");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("submit");
        QTest::newRow("login") << true << "VerifyCodedKey"
                               << "SubmitButtonKey";
        QTest::newRow("registration") << false << "AuthCodeKey"
                                      << "registerVerificationSubmitAuthKey";
    }
    void anEmptyCodeSendsNothing()
    {
        QFETCH(bool, login);
        QFETCH(QString, field);
        QFETCH(QString, submit);
        ScreenFixture& f = newFixture();
        // The code is thrown away; only the page that each helper opens matters here.
        login ? atLoginCode(f) : atRegistrationCode(f);
        // Clears the login or registration requests from the setup, so the zero below counts only
        // what the empty submit sent.
        session_.backend.clearRequests();
        clickKey(f, submit);
        QCOMPARE(errorUnder(f, field), QStringLiteral("Please enter the code"));
        // Enter is tried too. settle() lets anything queued by either key run before the requests
        // are counted.
        QTest::keyClick(fieldOf(f, field), Qt::Key_Return);
        settle();
        QCOMPARE(verifications(), 0);
        QVERIFY(!shownScreen(f)->isBusy());
    }

    void aRefusedLoginCodeIsShownAndKept()
    {
        ScreenFixture& f = newFixture();
        atLoginCode(f);
        // "000000" is taken to differ from the code the backend sent, so the verify request is
        // refused.
        typeInto(f, QStringLiteral("VerifyCodedKey"), QStringLiteral("000000"));
        clickKey(f, QStringLiteral("SubmitButtonKey"));
        QTRY_VERIFY(openAlert(f));
        QCOMPARE(openAlert(f)->objectName(), QStringLiteral("SMS2FAFailure"));
        QVERIFY(!alertText(openAlert(f), "AlertBody").isEmpty());
        // QTRY because the busy flag may clear after the alert has appeared.
        QTRY_VERIFY(!shownScreen(f)->isBusy());
        QCOMPARE(currentPath(f), QStringLiteral("/login/sms_verify"));
        QCOMPARE(fieldOf(f, QStringLiteral("VerifyCodedKey"))->text(), QStringLiteral("000000"));
        // A refused code leaves the account locked.
        QVERIFY(f.auth().isLocked());
    }

    void theLoginCodeUnlocks()
    {
        ScreenFixture& f = newFixture();
        const QString code = atLoginCode(f);
        QVERIFY(!code.isEmpty());
        typeInto(f, QStringLiteral("VerifyCodedKey"), code);
        clickKey(f, QStringLiteral("SubmitButtonKey"));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QVERIFY(f.auth().isUnlocked());
    }

    void aRefusedRegistrationCodeIsShownAndKept()
    {
        ScreenFixture& f = newFixture();
        atRegistrationCode(f);
        typeInto(f, QStringLiteral("AuthCodeKey"), QStringLiteral("000000"));
        clickKey(f, QStringLiteral("registerVerificationSubmitAuthKey"));
        QTRY_VERIFY(openAlert(f));
        QCOMPARE(alertText(openAlert(f), "AlertTitle"), QStringLiteral("Error"));
        QVERIFY(!alertText(openAlert(f), "AlertBody").isEmpty());
        QVERIFY(!shownScreen(f)->isBusy());
        QCOMPARE(currentPath(f), QStringLiteral("/register/sms_verify"));
        QCOMPARE(fieldOf(f, QStringLiteral("AuthCodeKey"))->text(), QStringLiteral("000000"));
    }

    // The code the backend sent, by SUBMIT or by Enter: the account unlocks and the
    // onboarding follows, reached by one navigation.
    void theRegistrationCodeUnlocks_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("SUBMIT") << false;
        QTest::newRow("Enter") << true;
    }
    void theRegistrationCodeUnlocks()
    {
        QFETCH(bool, byKeyboard);
        ScreenFixture& f = newFixture();
        const QString code = registrationTaken(f);
        // The navigator is attached to the window, and the page is added directly rather than
        // through the router. visited therefore holds only the navigations that this page asks
        // for.
        auto* navigator = new RecordingNavigator(f.window.get());
        f.add(new RegisterVerificationPage(f.read()));
        typeInto(f, QStringLiteral("AuthCodeKey"), code);
        if (byKeyboard)
            QTest::keyClick(fieldOf(f, QStringLiteral("AuthCodeKey")), Qt::Key_Return);
        else
            clickKey(f, QStringLiteral("registerVerificationSubmitAuthKey"));
        QTRY_VERIFY(!navigator->visited.isEmpty());
        QVERIFY(f.auth().isUnlocked());
        // Settling after the first navigation gives a second one time to show. The comparison then
        // proves there was exactly one.
        settle();
        QCOMPARE(navigator->visited, QStringList{"/onboarding"});
    }

    // Through the router too, the code page leads on to the onboarding.
    void theRegistrationCodeLeadsToTheOnboarding()
    {
        ScreenFixture& f = newFixture();
        typeInto(f, QStringLiteral("AuthCodeKey"), atRegistrationCode(f));
        clickKey(f, QStringLiteral("registerVerificationSubmitAuthKey"));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/onboarding"));
    }

    void theBackButtons_data()
    {
        QTest::addColumn<bool>("login");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("formKept");
        // For login, "/" resolves to "/lock_screen" while locked, and the form is reset. For
        // registration the form is kept so the earlier step can be edited.
        QTest::newRow("login") << true << "/lock_screen" << false; // "/" while locked
        QTest::newRow("registration") << false << "/register/register2" << true;
    }
    void theBackButtons()
    {
        QFETCH(bool, login);
        QFETCH(QString, to);
        QFETCH(bool, formKept);
        ScreenFixture& f = newFixture();
        login ? atLoginCode(f) : atRegistrationCode(f);
        // A copy of the form taken before the click, to compare with afterwards.
        const MultiPageForms form = f.read()(multiPageFormProvider).value();
        // The login page's back button is found by its key. On the registration page the first
        // button child is taken as its back button.
        QAbstractButton* back = login ? byKey<QAbstractButton>(f, QStringLiteral("BackKey"))
                                      : shownScreen(f)->findChild<QAbstractButton*>();
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(currentPath(f), to);
        // A kept form must equal the copy; otherwise the form must be back to a default
        // MultiPageForms.
        QCOMPARE(f.read()(multiPageFormProvider).value(), formKept ? form : MultiPageForms());
    }

    // The user left the code page before the backend answered: nothing changes on screen.
    void anAnswerAfterLeavingChangesNothing()
    {
        ScreenFixture& f = newFixture();
        const QString code = atRegistrationCode(f);
        typeInto(f, QStringLiteral("AuthCodeKey"), code);
        // The next verify request is held on the backend, so its answer can be released only after
        // the page has gone.
        session_.backend.holdNext(pathOf(kEndpoints().registerVerifySms));
        clickKey(f, QStringLiteral("registerVerificationSubmitAuthKey"));
        // Waiting until the request is held ensures it was really sent before going back.
        QTRY_COMPARE(session_.backend.heldCount(), 1);
        f.router().back();
        // The page must be destroyed before the answer arrives.
        QTRY_VERIFY(!f.window->findChild<RegisterVerificationPage*>());
        session_.backend.releaseHeld();
        QTRY_COMPARE(session_.backend.heldCount(), 0);
        // The verification still completes and unlocks the account; only the screen ignores the
        // late answer.
        QTRY_VERIFY(f.auth().isUnlocked()); // the account state machine went on
        settle();
        QCOMPARE(currentPath(f), QStringLiteral("/register/register2"));
        QVERIFY(!openAlert(f));
    }
};

QTEST_MAIN(SmsVerificationPagesTest)
#include "test_sms_verification_pages.moc"
