// The password reset page against the local backend: the value of the input edited last is
// sent, nothing is checked first, the event is sent and the page goes back once the backend
// has taken the request; a refusal or a broken connection is shown and the page stays.
#include "views/screens/authentication/reset_password_page.h"

#include "account_screen_support.h"
#include "constants.h"

using namespace vandrel;
using namespace vandrel::test;

namespace {
// One edit: typing into the text input ("text") or the phone input ("phone").
struct Edit {
    QString input;
    QString typed;

    QString fieldKey() const
    {
        return input == u"text" ? QStringLiteral("ResetPasswordTextKey") : QStringLiteral("SignUpPhoneKey");
    }
};
} // namespace
Q_DECLARE_METATYPE(QList<Edit>)

class ResetPasswordPageTest : public QObject {
    Q_OBJECT

    ClientSession session_;
    KeptWindows screens_{session_};

private slots:
    void initTestCase() { QVERIFY(session_.startBackend()); }
    void init() { session_.clearBackend(); }

    // Sent by RESET, or by Enter in the input edited last.
    void theInputEditedLastIsSent_data()
    {
        QTest::addColumn<QList<Edit>>("edits");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("a username") << QList<Edit>{{"text", "alice"}} << false << "username"
                                    << "alice";
        QTest::newRow("an e-mail address") << QList<Edit>{{"text", "a@example.org"}} << false << "email"
                                           << "a@example.org";
        QTest::newRow("a username, then a phone")
            << QList<Edit>{{"text", "alice"}, {"phone", "2015550123"}} << false << "phone"
            << "+12015550123";
        QTest::newRow("then the text again")
            << QList<Edit>{{"text", "alice"}, {"phone", "2015550123"}, {"text", "x"}} << false << "username"
            << "alicex";
        QTest::newRow("Enter in the text") << QList<Edit>{{"text", "alice"}} << true << "username"
                                           << "alice";
        QTest::newRow("Enter in the phone") << QList<Edit>{{"phone", "2015550123"}} << true << "phone"
                                            << "+12015550123";
    }
    void theInputEditedLastIsSent()
    {
        QFETCH(QList<Edit>, edits);
        QFETCH(bool, byEnter);
        QFETCH(QString, key);
        QFETCH(QString, value);
        ScreenFixture& f = screens_.open({.platform = Platform::Android});
        f.show(User::locked({QStringLiteral("alice")}));
        f.go(QStringLiteral("/password_reset"));
        QCOMPARE(currentPath(f), QStringLiteral("/password_reset")); // shown while locked
        for (const Edit& edit : edits) typeInto(f, edit.fieldKey(), edit.typed);
        if (byEnter)
            QTest::keyClick(fieldOf(f, edits.last().fieldKey()), Qt::Key_Return);
        else
            clickKey(f, QStringLiteral("ResetPasswordButtonKey"));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/lock_screen")); // back once the backend has it
        QVERIFY(!openAlert(f));
        QTRY_VERIFY(f.analytics().events.contains(QStringLiteral("reset_password_requested")));
        const QString path = pathOf(kEndpoints().requestPasswordReset);
        QTRY_COMPARE(session_.backend.requestsTo(path).size(), 1);
        const auto body = session_.backend.requestsTo(path).first().json();
        QCOMPARE(session_.backend.requestsTo(path).first().jsonKeys(), QStringList{key});
        QCOMPARE(QString::fromStdString(body[key.toStdString()].get<std::string>()), value);
    }

    // Nothing is checked before sending: an empty value goes too, and the backend's refusal
    // of it shows like any other.
    void aFailedRequestIsShownAndThePageStays_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body");
        QTest::newRow("refused") << "refusal"
                                 << "alice"
                                 << "Too many reset requests";
        QTest::newRow("connection dropped") << "drop"
                                            << "alice"
                                            << "Problem with Internet Connection";
        QTest::newRow("nothing entered") << ""
                                         << ""
                                         << "Field required: username";
    }
    void aFailedRequestIsShownAndThePageStays()
    {
        QFETCH(QString, fault);
        QFETCH(QString, typed);
        QFETCH(QString, body);
        const QString path = pathOf(kEndpoints().requestPasswordReset);
        if (fault == u"refusal")
            session_.backend.answerNext(path, BackendAnswer::refusal(429, QStringLiteral("Too many reset requests")));
        if (fault == u"drop") session_.backend.closeConnectionNext(path);
        ScreenFixture& f = screens_.open();
        f.show(User::locked({QStringLiteral("alice")}));
        f.go(QStringLiteral("/password_reset"));
        if (!typed.isEmpty()) typeInto(f, QStringLiteral("ResetPasswordTextKey"), typed);
        clickKey(f, QStringLiteral("ResetPasswordButtonKey"));
        QTRY_VERIFY(openAlert(f));
        QCOMPARE(alertText(openAlert(f), "AlertTitle"), QStringLiteral("Error"));
        QCOMPARE(alertText(openAlert(f), "AlertBody"), body);
        QCOMPARE(openAlert(f)->objectName(), QStringLiteral("ResetPasswordFailureAlert"));
        QCOMPARE(currentPath(f), QStringLiteral("/password_reset"));
        QVERIFY(!shownScreen(f)->isBusy());
        // What was entered is still there to correct.
        QCOMPARE(fieldOf(f, QStringLiteral("ResetPasswordTextKey"))->text(), typed);
        if (fault.isEmpty()) QVERIFY(session_.backend.requestsTo(path).first().json()["username"] == "");
    }
};

QTEST_MAIN(ResetPasswordPageTest)
#include "test_reset_password_page.moc"
