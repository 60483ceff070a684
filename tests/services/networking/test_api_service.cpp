/*
 * Tests HttpService and ApiService against a local TestBackend that is started once for the whole
 * case. Before each test, init() builds a fresh ProviderContainer from the session's client
 * overrides and clears the backend. A test queues answers or faults for a path, runs a call
 * synchronously through awaitTask, and then checks either the requests the backend recorded
 * (methods, header order, JSON bodies) or the exception that came back. The failure tests run
 * through `_try`, which turns transport and backend errors into APIException user messages.
 */
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "utils/exceptions.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;
using vandrel::test::awaitTask;

namespace {
// One fixed phrase, so every stamp in this file is signed with the same key.
const QString kPhrase =
    QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");
} // namespace

class ApiServiceTest : public QObject {
    Q_OBJECT

    test::ClientSession session_;
    // Shared by all tests; the client overrides store their files under its path.
    QTemporaryDir dir_;
    // Rebuilt in init(), so no service state carries from one test into the next.
    std::unique_ptr<ProviderContainer> c_;

    ApiService& api() { return c_->read(apiServiceProvider); }
    HttpService& http() { return c_->read(httpServiceProvider); }
    TestBackend& backend() { return session_.backend; }
    // Blocks until the mnemonic service has signed a timestamp with the phrase; the login,
    // register and changeDek calls attach it to their bodies.
    SignedTimestamp stamp(const QString& phrase = kPhrase)
    {
        return awaitTask(c_->read(mnemonicServiceProvider).generateSignatureForMnemonic(phrase, true));
    }
    // The path must start with "/" because it is appended directly to the backend's base URL.
    QString url(const QString& path) { return backend().baseUrl() + path; }

private slots:
    // A failure here aborts the whole case, because no test can run without the backend.
    void initTestCase() { QVERIFY(session_.startBackend()); }
    void init()
    {
        c_ = std::make_unique<ProviderContainer>(session_.clientOverrides(dir_.path()));
        session_.clearBackend();
    }

    void jsonVerbsSendTheirHeadersInOrder()
    {
        // The 4 covers the four requests below, all of which must be answered with an empty
        // object.
        backend().answerNext(QStringLiteral("/probe"), BackendAnswer::json(Json::object()), 4);
        awaitTask(http().get(url(QStringLiteral("/probe"))));
        awaitTask(http().get(url(QStringLiteral("/probe")), QStringLiteral("tok"),
                             {{QStringLiteral("Page-Number"), QStringLiteral("0")}}));
        awaitTask(http().post(url(QStringLiteral("/probe")), Json{{"b", 1}, {"a", 2}}, QStringLiteral("tok")));
        awaitTask(http().deleteRequest(url(QStringLiteral("/probe")), QStringLiteral("tok"), {}));
        const auto requests = backend().requestsTo(QStringLiteral("/probe"));
        QCOMPARE(requests.size(), 4);
        // A GET without a token sends only Content-Type; with a token, Authorization comes next
        // and the caller's params follow it.
        QCOMPARE(test::clientHeaderNames(requests[0]), QStringList{"Content-Type"});
        QCOMPARE(test::clientHeaderNames(requests[1]), (QStringList{"Content-Type", "Authorization", "Page-Number"}));
        QCOMPARE(requests[1].header("Page-Number"), QByteArray("0"));
        QCOMPARE(requests[1].header("Authorization"), QByteArray("Bearer tok"));
        // POST adds Accept between Content-Type and Authorization.
        QCOMPARE(test::clientHeaderNames(requests[2]), (QStringList{"Content-Type", "Accept", "Authorization"}));
        // The body keeps insertion order (b before a), so the JSON is serialised without sorting
        // its keys.
        QCOMPARE(requests[2].body, QByteArray(R"({"b":1,"a":2})"));
        QCOMPARE(requests[3].method, QStringLiteral("DELETE"));
        QCOMPARE(test::clientHeaderNames(requests[3]), (QStringList{"Content-Type", "Authorization"}));
    }

    void paramsReplaceAFixedHeaderOfTheSameName()
    {
        backend().answerNext(QStringLiteral("/probe"), BackendAnswer::json(Json::object()));
        // std::nullopt means no token and therefore no Authorization header; only the caller's
        // Content-Type param is sent.
        awaitTask(http().get(url(QStringLiteral("/probe")), std::nullopt,
                             {{QStringLiteral("Content-Type"), QStringLiteral("text/plain")}}));
        // The param's value replaces the fixed Content-Type header instead of adding a second one.
        QCOMPARE(backend().requestsTo(QStringLiteral("/probe")).first().header("Content-Type"),
                 QByteArray("text/plain"));
    }

    void bodiesAreDecodedByTheirCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // A utf-8 charset decodes the two bytes C3 A9 as é.
        QTest::newRow("utf-8") << QByteArray("text/plain; charset=utf-8") << QByteArray("caf\xc3\xa9")
                               << QStringLiteral("café");
        // With no charset, latin-1 reads the same two bytes as two characters, giving "cafÃ©".
        QTest::newRow("none is latin-1") << QByteArray("application/json") << QByteArray("caf\xc3\xa9")
                                         << QStringLiteral("cafÃ©");
        // An unknown charset also falls back to latin-1, so the single byte E9 becomes é.
        QTest::newRow("unknown is latin-1")
            << QByteArray("text/plain; charset=x-nothing") << QByteArray("\xe9") << QStringLiteral("é");
        QTest::newRow("empty") << QByteArray("application/json") << QByteArray() << QString();
    }
    void bodiesAreDecodedByTheirCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        BackendAnswer answer;
        answer.contentType = contentType;
        answer.body = body;
        backend().answerNext(QStringLiteral("/probe"), answer);
        QCOMPARE(awaitTask(http().get(url(QStringLiteral("/probe")))), text);
    }

    void onlyStatus200Succeeds_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("201") << 201;
        QTest::newRow("204") << 204;
        QTest::newRow("404") << 404;
    }
    void onlyStatus200Succeeds()
    {
        QFETCH(int, status);
        BackendAnswer answer;
        answer.status = status;
        // A 204 response carries no body, so the expected failure message for that row is empty.
        answer.body = status == 204 ? QByteArray() : QByteArray("body text");
        backend().answerNext(QStringLiteral("/probe"), answer);
        try {
            awaitTask(http().get(url(QStringLiteral("/probe"))));
            QFAIL("a status other than 200 succeeded");
        } catch (const HttpFailure& failure) {
            // The failure keeps the real status, and the response body becomes its message.
            QCOMPARE(failure.statusCode(), status);
            QCOMPARE(failure.message(), status == 204 ? QString() : QStringLiteral("body text"));
        }
    }

    void malformedAddressFailsBeforeSending()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(http().get(QStringLiteral("not an address"))));
        // The address is rejected before anything is sent, so the backend records no request.
        QVERIFY(backend().requests().isEmpty());
    }

    void tryMapsEveryFailure_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        // Fault codes are handled by the ifs below: 0 is a 401 refusal with a detail message, 1 a
        // server error, 2 a dropped connection, and 3 a 400 whose JSON has no detail.
        QTest::newRow("detail") << 0 << QStringLiteral("require two factor: +15551234567");
        QTest::newRow("internal server error") << 1 << QStringLiteral("Unexpected Server Error");
        QTest::newRow("connection closed") << 2 << QStringLiteral("Problem with Internet Connection");
        QTest::newRow("json without detail") << 3 << QString();
    }
    void tryMapsEveryFailure()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        const QString path = QStringLiteral("/user/login");
        if (fault == 0) backend().answerNext(path, BackendAnswer::refusal(401, message));
        if (fault == 1) backend().answerNext(path, BackendAnswer::internalServerError());
        if (fault == 2) backend().closeConnectionNext(path);
        if (fault == 3) backend().answerNext(path, BackendAnswer::json(Json{{"error", "x"}}, 400));
        try {
            awaitTask(api().login(QStringLiteral("username"), QStringLiteral("alice"), QStringLiteral("pw"), stamp()));
            QFAIL("the login succeeded");
        } catch (const APIException& e) {
            // value_or turns an absent message into an empty string, so row 3 can compare with its
            // empty expectation.
            QCOMPARE(e.userMessage().value_or(QString()), message);
        }
    }

    // The refusals that ask for another step come typed, with what the next step needs, and
    // keep the backend's whole message; any other refusal stays a plain APIException.
    void loginRefusalsAskingForAnotherStepAreTyped_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("carried");
        QTest::newRow("two factor") << QStringLiteral("require two factor: +15551234567") << "two factor"
                                    << "+15551234567";
        QTest::newRow("key of another phrase") << QStringLiteral("invalid pubkey signature: alice") << "phrase key"
                                               << "alice";
        // The prefix appears only inside the text here, so the refusal stays plain; a refusal is
        // typed only when its whole message has the expected shape.
        QTest::newRow("the words inside another refusal")
            << QStringLiteral("Incorrect password, not require two factor: +1555") << "plain"
            << "";
        QTest::newRow("a plain refusal") << QStringLiteral("Incorrect password") << "plain"
                                         << "";
    }
    void loginRefusalsAskingForAnotherStepAreTyped()
    {
        QFETCH(QString, message);
        QFETCH(QString, kind);
        QFETCH(QString, carried);
        backend().answerNext(QStringLiteral("/user/login"), BackendAnswer::refusal(401, message));
        try {
            awaitTask(api().login(QStringLiteral("username"), QStringLiteral("alice"), QStringLiteral("pw"), stamp()));
            QFAIL("the login succeeded");
        } catch (const TwoFactorRequired& e) {
            QCOMPARE(kind, QStringLiteral("two factor"));
            QCOMPARE(e.phoneNumber(), carried);
            QCOMPARE(e.userMessage(), message);
        } catch (const PhraseKeyRefused& e) {
            QCOMPARE(kind, QStringLiteral("phrase key"));
            QCOMPARE(e.username(), carried);
            QCOMPARE(e.userMessage(), message);
        } catch (const APIException& e) {
            QCOMPARE(kind, QStringLiteral("plain"));
            QCOMPARE(e.userMessage(), message);
        }
    }

    void refusalThatIsNotJsonFailsAsFormatError()
    {
        BackendAnswer answer;
        answer.status = 500;
        answer.body = "Bad Gateway";
        backend().answerNext(QStringLiteral("/user/login"), answer);
        // A 500 with a non-JSON body cannot be read as a refusal, so it surfaces as FormatError
        // rather than as an APIException.
        QVERIFY_THROWS_EXCEPTION(FormatError, awaitTask(api().login(QStringLiteral("username"), QStringLiteral("a"),
                                                                    QStringLiteral("pw"), stamp())));
    }

    void unreachableBackendIsAConnectionProblem()
    {
        // Uses its own container because the request bypasses the backend entirely; `_try` wraps a
        // raw get.
        ProviderContainer c(session_.clientOverrides(dir_.path()));
        // Nothing listens on port 1 of the loopback address.
        try {
            awaitTask(c.read(apiServiceProvider)._try([&c]() {
                return c.read(httpServiceProvider).get(QStringLiteral("http://127.0.0.1:1/x"));
            }));
            QFAIL("reached a closed port");
        } catch (const APIException& e) {
            QCOMPARE(e.userMessage(), QStringLiteral("Problem with Internet Connection"));
        }
    }

    void transportFailureKindsBecomeMessages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("socket") << 0 << QStringLiteral("Problem with Internet Connection");
        QTest::newRow("time-out") << 1 << QStringLiteral("Connection Timeout");
        QTest::newRow("tls or protocol") << 2 << kUnexpectedFailureMessage;
    }
    void transportFailureKindsBecomeMessages()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Only the third kind logs an "Unhandled Exception" warning, which would otherwise be
        // reported as an unexpected test message.
        if (kind == 2) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unhandled Exception")));
        // The unreachable co_return makes this a coroutine, so the throw is stored in the task and
        // raised at the await inside `_try`, not raised by the call itself.
        auto fail = [kind]() -> QCoro::Task<QString> {
            if (kind == 0) throw SocketException(QStringLiteral("refused"));
            if (kind == 1) throw TimeoutException(QStringLiteral("timed out"));
            throw HttpClientException(QStringLiteral("handshake failed"));
            co_return QString();
        };
        try {
            awaitTask(api()._try(fail));
            QFAIL("the failure passed as success");
        } catch (const APIException& e) {
            QCOMPARE(e.userMessage(), message);
        }
    }

    void unexpectedFailureIsReportedNotSwallowed()
    {
        // A request that never reached the backend must not pass for an accepted one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unhandled Exception")));
        // Any other exception also becomes an APIException and must never come back as a result.
        QVERIFY_THROWS_EXCEPTION(APIException, awaitTask(api()._try([]() -> QCoro::Task<QString> {
                                     throw std::runtime_error("broken");
                                     co_return QString();
                                 })));
    }

    void accountOperationsSendTheirBodiesInOrder()
    {
        const SignedTimestamp s = stamp();
        // One standing answer on /user serves all eight calls below; clearFaults drops it
        // afterwards.
        backend().answerNext(QStringLiteral("/user"), BackendAnswer::json(Json{{"ok", true}}), -1);
        awaitTask(api().login(QStringLiteral("email"), QStringLiteral("a@b.c"), QStringLiteral("pw"), s));
        awaitTask(api().register_(QStringLiteral("+15551234567"), QStringLiteral("a@b.c"), QStringLiteral("alice"),
                                  QStringLiteral("pw"), s));
        awaitTask(api().submitLoginVerificationCode(QStringLiteral("123 456"), QStringLiteral("+15551234567")));
        awaitTask(api().submitRegisterVerificationCode(QStringLiteral("654321"), QStringLiteral("+15551234567")));
        awaitTask(api().changeDek(QStringLiteral("phone"), QStringLiteral("+15551234567"), QStringLiteral("pw"), s));
        awaitTask(api().updateUserEmail(Json{{"new_email", "n@b.c"}, {"password", "pw"}}, QStringLiteral("tok")));
        awaitTask(
            api().updateUserPhone(Json{{"new_phone", "+15550000000"}, {"password", "pw"}}, QStringLiteral("tok")));
        awaitTask(api().putTwoFactor(1, QStringLiteral("tok")));
        backend().clearFaults();

        const auto r = backend().requests();
        QCOMPARE(r.size(), 8);
        // The three stamp fields always follow the operation's own keys, in this order.
        const QStringList stampKeys{QStringLiteral("public_key"), QStringLiteral("msg_hex"),
                                    QStringLiteral("signature_hex")};
        QCOMPARE(r[0].path, QStringLiteral("/user/login"));
        QCOMPARE(r[0].jsonKeys(), QStringList({QStringLiteral("email"), QStringLiteral("password")}) + stampKeys);
        QCOMPARE(r[1].path, QStringLiteral("/user/register"));
        QCOMPARE(r[1].jsonKeys(), QStringList({QStringLiteral("phone"), QStringLiteral("email"),
                                               QStringLiteral("username"), QStringLiteral("password")}) +
                                      stampKeys);
        QCOMPARE(r[2].path, QStringLiteral("/user/login/verify_sms"));
        // The code is sent exactly as typed, space included, with phone_number first.
        QCOMPARE(r[2].body, QByteArray(R"({"phone_number":"+15551234567","six_digit_code":"123 456"})"));
        QCOMPARE(r[3].path, QStringLiteral("/user/register/verify_sms"));
        QCOMPARE(r[4].path, QStringLiteral("/user/change_pubkey"));
        QCOMPARE(r[4].jsonKeys(), QStringList({QStringLiteral("phone"), QStringLiteral("password")}) + stampKeys);
        QCOMPARE(r[5].method, QStringLiteral("PUT"));
        QCOMPARE(r[5].path, QStringLiteral("/user/edit/email"));
        QCOMPARE(r[5].header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(r[6].path, QStringLiteral("/user/edit/phone"));
        QCOMPARE(r[7].path, QStringLiteral("/user/settings"));
        QCOMPARE(r[7].body, QByteArray(R"({"twoFactor":1})"));
        // The first five calls (login, register, both code checks and changeDek) must send no
        // bearer token.
        for (const auto& request : r.mid(0, 5)) QVERIFY(!request.hasHeader("Authorization"));
    }

    void passwordResetClassifiesTheIdentifier_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("key");
        // An "@" makes the identifier an email even when it is full of digits and dashes.
        QTest::newRow("mail with digits") << QStringLiteral("555-123-4567@x.io") << QStringLiteral("email");
        QTest::newRow("dashes") << QStringLiteral("555-123-4567") << QStringLiteral("phone");
        QTest::newRow("brackets") << QStringLiteral("(555) 123 4567") << QStringLiteral("phone");
        QTest::newRow("extension") << QStringLiteral("555-123-4567 ext 89") << QStringLiteral("phone");
        QTest::newRow("dotted name") << QStringLiteral("jane.doe") << QStringLiteral("username");
        // A name that ends in ten digits is classified as a phone, as the dashed, bracketed and
        // extension forms are.
        QTest::newRow("name ending in ten digits") << QStringLiteral("jane5551234567") << QStringLiteral("phone");
    }
    void passwordResetClassifiesTheIdentifier()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, key);
        awaitTask(api().forgotPasswordRequest(identifier));
        const auto requests = backend().requestsTo(QStringLiteral("/user/request_password_reset"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].jsonKeys(), QStringList{key});
        // The body has only the chosen key, and its value is the identifier unchanged.
        QCOMPARE(QString::fromStdString(requests[0].json()[key.toStdString()].get<std::string>()), identifier);
    }

    void stampHeadersKeepTheirOrder()
    {
        const SignedTimestamp s = stamp();
        const HttpParams headers = ApiService::_createSharedVaultHeaders(s);
        // HttpParams compares in order, so the static helper must give PublicKey, MsgHex,
        // SignatureHex in that sequence.
        QCOMPARE(headers, (HttpParams{{QStringLiteral("PublicKey"), s.publicKey()},
                                      {QStringLiteral("MsgHex"), s.msg()},
                                      {QStringLiteral("SignatureHex"), s.signature()}}));
    }
};

// The service tests need no widgets, so only a core application is created.
QTEST_GUILESS_MAIN(ApiServiceTest)
#include "test_api_service.moc"
