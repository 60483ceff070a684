// The local backend over real HTTP and a real WebSocket on loopback, driven by a plain
// QNetworkAccessManager and QWebSocket with stamps signed here through OpenSSL.
#include "support/backend_crypto.h"
#include "support/test_backend.h"
#include "utils/bytes.h"
#include "utils/crypto.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QWebSocket>

#include <openssl/rand.h>

using namespace vandrel;
using namespace std::chrono_literals;
using nlohmann::ordered_json;
using Outcome = TestBackend::UploadOutcome;

// Exercises the local test backend end to end over loopback, with one QNetworkAccessManager per
// HTTP request and a QWebSocket for pushed results, while the Ed25519 stamps the backend checks
// are signed here by random identities. Every test gets a fresh FakeClock and TestBackend from
// init, with alice added directly to the backend state, so stamps signed at the fake clock's time
// match the server's own time. Each test calls the public endpoints and then reads the backend's
// state, recorded requests, signals and counters to confirm what the HTTP answers claim. Faults
// such as canned answers, held or dropped results and closed connections are armed on the backend
// before the request they target, and the metatype registration lets BackendAnswer values sit in
// QTest data columns.
Q_DECLARE_METATYPE(vandrel::BackendAnswer)

namespace {

// ----- signing, as the client will -----

QByteArray randomBytes(int count)
{
    // Uninitialized storage is enough because RAND_bytes writes every one of the count bytes.
    QByteArray bytes(count, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count);
    return bytes;
}

// A throwaway signing identity: a key pair derived from a random phrase, keeping the private seed
// for signing and the public key in the form sent as PublicKey or public_key.
struct Identity {
    QByteArray seed;
    QString publicKey; // Base58

    static Identity make()
    {
        // A fresh random phrase on each call, so each identity has its own key pair and can stand
        // for a user, a new key or a vault.
        const KeyPair pair = getKeyPairFromMnemonic(backend::randomHexToken(16));
        return {pair.privateKey, pair.address};
    }

    // Signs the raw message bytes; Stamp then hex-encodes both the message and this signature.
    QByteArray sign(const QByteArray& message) const { return ed25519Sign(seed, message); }
};

// The signed time: ISO-8601 UTC with milliseconds, and microseconds when they are not zero.
QByteArray signedTimeText(UtcTime at)
{
    // Only the sub-millisecond part: with the clock set in init, microsSinceEpoch ends in 123456,
    // so micros is 456 and the text ends in .123456Z; an instant on a whole millisecond gives
    // micros 0 and the text ends in .123Z.
    const qint64 micros = at.microsSinceEpoch % 1000;
    QByteArray text = at.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1();
    // Padded to three digits, so 7 microseconds is written as 007 after the three millisecond
    // digits and the fraction is six digits whenever it goes past milliseconds.
    if (micros != 0) text += QByteArray::number(micros).rightJustified(3, '0');
    return text + 'Z';
}

// The three values the backend checks on a signed request: the signer's public key, the signed
// message as uppercase hex and the signature over those same bytes as uppercase hex.
struct Stamp {
    QString publicKey;
    QString msgHex;
    QString signatureHex;

    // Any message can be signed, which lets refusal tests stamp text that is not a time or sign
    // bytes other than the ones sent.
    static Stamp of(const Identity& identity, const QByteArray& message)
    {
        return {identity.publicKey, QString::fromLatin1(message.toHex().toUpper()),
                QString::fromLatin1(identity.sign(message).toHex().toUpper())};
    }
    // The usual stamp: the identity's own signature over the time text of the given instant.
    static Stamp at(const Identity& identity, UtcTime time) { return of(identity, signedTimeText(time)); }

    // Keys are added after whatever the body already holds, so a login or registration body lists
    // its own fields first and the stamp last, the order registrationRefusals reads back.
    void addTo(ordered_json& body) const
    {
        body["public_key"] = publicKey.toStdString();
        body["msg_hex"] = msgHex.toStdString();
        body["signature_hex"] = signatureHex.toStdString();
    }
    // The order PublicKey, MsgHex, SignatureHex opens the upload header order the upload test
    // checks on the received request.
    HeaderList headers() const
    {
        return {{"PublicKey", publicKey.toLatin1()},
                {"MsgHex", msgHex.toLatin1()},
                {"SignatureHex", signatureHex.toLatin1()}};
    }
};

// ----- HTTP, one client per request as the client does -----

struct HttpResult {
    // Stays zero when no HTTP response arrived, as after a connection the server closed.
    int status = 0;
    QByteArray reason;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    // Throws on a body that is not JSON; detail() is the form to use on bodies that may not be.
    ordered_json json() const { return ordered_json::parse(body.begin(), body.end()); }
    QString detail() const
    {
        // Parses without exceptions: a body that is not JSON gives a discarded value, which is not
        // an object, so detail() returns an empty string; an object without detail does the same.
        const auto parsed = ordered_json::parse(body.begin(), body.end(), nullptr, false);
        return parsed.is_object() && parsed.contains("detail")
                   ? QString::fromStdString(parsed["detail"].get<std::string>())
                   : QString();
    }
};

// Keeps the per-request manager beside its reply so it outlives the request; start() hands these
// out so a test can act while the request is still open.
struct PendingReply {
    std::unique_ptr<QNetworkAccessManager> manager;
    QNetworkReply* reply;

    HttpResult finish()
    {
        // Waits at most ten seconds and only when the reply is still running, since a spy made
        // after finished was emitted would never see it.
        if (!reply->isFinished()) QSignalSpy(reply, &QNetworkReply::finished).wait(10000);
        // Status and reason come from the reply attributes, which are empty or zero when the
        // server closed the connection without answering.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(), reply->readAll(),
                reply->error()};
    }
};

// Builds a request with the raw headers set in list order.
QNetworkRequest makeRequest(const QString& url, const HeaderList& headers)
{
    QNetworkRequest request{QUrl(url)};
    // Kept on HTTP/1.1, whose status line carries the reason phrase that cannedAnswers and the
    // size-limit test compare; HTTP/2 has no reason phrase.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    return request;
}

// Each call makes its own manager, so no connection is shared between requests; sendCustomRequest
// takes any verb, including PUT and DELETE, with an optional body.
PendingReply start(const QByteArray& method, const QString& url, const QByteArray& body = {},
                   const HeaderList& headers = {})
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkReply* reply = manager->sendCustomRequest(makeRequest(url, headers), method, body);
    return {std::move(manager), reply};
}

HttpResult send(const QByteArray& method, const QString& url, const QByteArray& body = {},
                const HeaderList& headers = {})
{
    // Blocks until the reply finishes or the ten-second wait in finish() runs out.
    return start(method, url, body, headers).finish();
}

HttpResult sendJson(const QByteArray& method, const QString& url, const ordered_json& body, HeaderList headers = {})
{
    // Prepended so Content-Type comes before any stamp or bearer headers the caller passes.
    headers.prepend({"Content-Type", "application/json"});
    return send(method, url, QByteArray::fromStdString(body.dump()), headers);
}

// Appended after any stamp headers already in the list, the order the endpoints receive them.
HeaderList withBearer(const QString& token, HeaderList headers = {})
{
    headers.append({"Authorization", "Bearer " + token.toLatin1()});
    return headers;
}

// ----- uploads as the client sends them -----

struct UploadFields {
    QString singleHash;
    QString salt;
    QString doubleHash;
    QString reqId;
    QString encryptedFilepath;

    // A valid set: SingleHash is 32 random bytes in Base58, DoubleHash the Base58 of their
    // SHA-256, Salt 16 random bytes in Base58, ReqId a random UUID from QUuid::createUuid and
    // EncryptedFilepath 64 random bytes in base64; uploadRefusals breaks one of these at a time.
    static UploadFields make()
    {
        const QByteArray single = randomBytes(32);
        return {toBase58(single), toBase58(randomBytes(16)), toBase58(bytesSha256(single)),
                QUuid::createUuid().toString(QUuid::WithoutBraces), QString::fromLatin1(randomBytes(64).toBase64())};
    }
};

// Stamp headers first, then the bearer token, then the five upload fields; the upload test checks
// that the backend received them in exactly this order.
HeaderList uploadHeaders(const Stamp& stamp, const QString& token, const UploadFields& fields)
{
    HeaderList headers = stamp.headers();
    headers.append({"Authorization", "Bearer " + token.toLatin1()});
    headers.append({"SingleHash", fields.singleHash.toLatin1()});
    headers.append({"Salt", fields.salt.toLatin1()});
    headers.append({"DoubleHash", fields.doubleHash.toLatin1()});
    headers.append({"ReqId", fields.reqId.toLatin1()});
    headers.append({"EncryptedFilepath", fields.encryptedFilepath.toLatin1()});
    return headers;
}

// Posts one multipart form part named file with the given file name, the way the client uploads,
// and waits for the answer.
HttpResult postUpload(const QString& url, const HeaderList& headers, const QByteArray& bytes, const QString& fileName)
{
    auto manager = std::make_unique<QNetworkAccessManager>();
    // Made on the heap because it must live until the whole body has been sent; setParent below
    // ties its lifetime to the reply.
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    part.setBody(bytes);
    multipart->append(part);
    QNetworkReply* reply = manager->post(makeRequest(url, headers), multipart);
    // From here the reply owns the multipart object, so it is freed with the reply instead of
    // leaking or going away mid-send.
    multipart->setParent(reply);
    return PendingReply{std::move(manager), reply}.finish();
}

// ----- WebSocket -----

struct SocketClient {
    // The lambdas connected in open() capture this, so a SocketClient must stay where it was
    // built.
    QWebSocket socket;
    // Every text frame received, in arrival order; tests poll its size with QTRY_COMPARE because
    // frames come after the HTTP answer.
    QStringList texts;
    QList<QByteArray> binaries;
    // Set by any socket error, which also ends the wait in open() early.
    bool failed = false;

    // True once connected; false when the handshake fails.
    bool open(const QString& url, const QString& token)
    {
        // Connected before the socket opens so frames sent right after the handshake, such as
        // queued ones, are not missed.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) { texts.append(t); });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& b) { binaries.append(b); });
        QObject::connect(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         [this] { failed = true; });
        QNetworkRequest request{QUrl(url)};
        // An empty token sends no Authorization header at all, which is the no-token handshake
        // case.
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        socket.open(request);
        (void)QTest::qWaitFor([this] { return failed || socket.state() == QAbstractSocket::ConnectedState; }, 10000);
        return socket.state() == QAbstractSocket::ConnectedState;
    }

    // The frame at index must be JSON text; parse throws otherwise.
    ordered_json message(int index) const { return ordered_json::parse(texts.at(index).toStdString()); }
};

// A JSON text as text, any other value in its JSON form, for comparisons.
QString str(const ordered_json& value)
{
    // Objects dump in ordered_json's insertion order, so comparing str of two objects also
    // compares their key order, which the vault, outcome and lookup tests rely on.
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

QStringList keysOf(const ordered_json& object)
{
    QStringList keys;
    // Keys in the order the object holds them; for a parsed response that is the order the backend
    // wrote them.
    for (const auto& item : object.items()) keys.append(QString::fromStdString(item.key()));
    return keys;
}

// The keys of a transaction in the order the backend must emit them; the WebSocket result adds
// shared at the end.
const QStringList kTransactionKeys{"reqId",
                                   "hash",
                                   "salt",
                                   "cid",
                                   "fileSizeBytes",
                                   "requestedAt",
                                   "fullpath",
                                   "encryptedFilepath",
                                   "encryptionCorrespondingPubkey",
                                   "runtimeType"};

} // namespace

// Each slot runs against a backend rebuilt by init, so no account, fault, held request or queued
// frame carries over between tests or data rows.
class TestTestBackend : public QObject {
    Q_OBJECT

private:
    // Owned here and passed to the backend as a raw pointer, so it must outlive the backend;
    // cleanup resets them in that order.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<TestBackend> backend;
    Identity alice;
    QString aliceToken;

    QString url(const QString& path) const { return backend->baseUrl() + path; }
    // Signed at the fake clock's current time, the same clock the backend reads, so the stamp
    // lands at the server's own time.
    Stamp stampNow(const Identity& identity) const { return Stamp::at(identity, clock->now()); }

    // Adds an account through the backend state, skipping HTTP and SMS; the email is the username
    // at example.org and the password is pw- plus the username, and the token from the state's
    // answer is returned.
    QString createAccount(const QString& username, const Identity& identity, const QString& phone)
    {
        const ordered_json answer =
            backend->state().createAccount({username, username + QStringLiteral("@example.org"), phone,
                                            QStringLiteral("pw-") + username, identity.publicKey, 0});
        return QString::fromStdString(answer["token"].get<std::string>());
    }

    // A login-shaped body: one identifying field (username, email or phone), the password, then
    // the stamp; change_pubkey takes the same shape.
    ordered_json loginBody(const QString& key, const QString& value, const QString& password, const Stamp& stamp)
    {
        ordered_json body{{key.toStdString(), value.toStdString()}, {"password", password.toStdString()}};
        stamp.addTo(body);
        return body;
    }

    // Uploads with a stamp from signer, which is alice for her own files or a vault identity for
    // shared ones, and names the file part after the double hash.
    HttpResult upload(const Identity& signer, const QString& token, const UploadFields& fields, const QByteArray& bytes)
    {
        return postUpload(url("/transaction/upload"), uploadHeaders(stampNow(signer), token, fields), bytes,
                          fields.doubleHash);
    }

    // A vault made through the API, so its record is what the endpoints made.
    Identity createVault(bool canMembersUpload, bool canMembersDelete)
    {
        // The vault's own key signs the stamp while alice's token names the owner.
        const Identity vault = Identity::make();
        const auto created = sendJson("POST", url("/vault/share"),
                                      {{"encrypted_mnemonic", "ENC-MNEMONIC-ALICE"},
                                       {"encrypted_name", "ENC-NAME"},
                                       {"can_members_upload", canMembersUpload},
                                       {"can_members_delete", canMembersDelete}},
                                      withBearer(aliceToken, stampNow(vault).headers()));
        // Aborts the run, since every later step of the calling test depends on the vault
        // existing.
        if (created.status != 200) qFatal("vault not created: %s", created.body.constData());
        return vault;
    }

private slots:
    // Fake time with a non-zero sub-millisecond part, so ordinary stamps use the six-digit
    // fraction form of signedTimeText.
    void init()
    {
        clock = std::make_unique<FakeClock>(UtcTime{1767225600LL * 1000000 + 123456});
        backend = std::make_unique<TestBackend>(clock.get());
        // Fails the test at once if the backend cannot start listening.
        QVERIFY(backend->listen());
        alice = Identity::make();
        aliceToken = createAccount(QStringLiteral("alice"), alice, QStringLiteral("+1 555 010 0001"));
    }

    void cleanup()
    {
        // Backend first, because it keeps a raw pointer to the clock.
        backend.reset();
        clock.reset();
    }

    // Checks the helpers the stamp and upload checks rest on against a published Ed25519 vector
    // and a known content identifier.
    void cryptoHelpersMatchPublishedVectors()
    {
        // RFC 8032, section 7.1, test 1 (empty message)
        const QByteArray publicKey =
            QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
        QByteArray signature = QByteArray::fromHex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb"
                                                   "8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
        // Only the unchanged vector verifies; a different message, a 63-byte signature and a
        // single flipped bit are each refused.
        QVERIFY(ed25519Verify(publicKey, {}, signature));
        QVERIFY(!ed25519Verify(publicKey, "x", signature));
        QVERIFY(!ed25519Verify(publicKey, {}, signature.left(63)));
        signature[0] = char(signature[0] ^ 1);
        QVERIFY(!ed25519Verify(publicKey, {}, signature));

        // Hex parsing takes either case; an odd length or a non-hex character gives nullopt rather
        // than partial bytes.
        QCOMPARE(backend::fromHex(QStringLiteral("000F10ff")), QByteArray("\x00\x0f\x10\xff", 4));
        QCOMPARE(backend::fromHex(QStringLiteral("ABC")), std::nullopt);
        QCOMPARE(backend::fromHex(QStringLiteral("zz")), std::nullopt);

        // the CIDv1 an IPFS node gives an empty raw block
        QCOMPARE(backend::contentIdentifierOf({}),
                 QStringLiteral("bafkreihdwdcefgh4dqkjv67uzcmw7ojee6xedzdetojuzjevtenxquvyku"));
    }

    // Walks registration from the signed request through SMS verification to login by each
    // identifier.
    void registrationVerificationAndLogin()
    {
        const Identity bob = Identity::make();
        // Counts SMS sends; registration must send exactly one.
        QSignalSpy sms(backend.get(), &TestBackend::smsSent);
        ordered_json body{{"phone", "+1 (555) 010-0002"},
                          {"email", "bob@example.org"},
                          {"username", "bob"},
                          {"password", "hunter22"}};
        stampNow(bob).addTo(body);
        QCOMPARE(sendJson("POST", url("/user/register"), body).status, 200);
        QCOMPARE(sms.count(), 1);
        const QString code = backend->lastSmsCode(QStringLiteral("bob"));
        // Anchored so the code is exactly six digits with nothing around it.
        QVERIFY(QRegularExpression(QStringLiteral("\\A\\d{6}\\z")).match(code).hasMatch());
        // Looked up by the phone's digits alone, the same code comes back, so codes are found by a
        // normalized number rather than the text sent.
        QCOMPARE(backend->lastSmsCode(QStringLiteral("+15550100002")), code);

        const auto early =
            sendJson("POST", url("/user/login"), loginBody("username", "bob", "hunter22", stampNow(bob)));
        // Correct credentials still fail with 403 while the account is unverified.
        QCOMPARE(early.status, 403);
        QCOMPARE(early.detail(), QStringLiteral("Account not verified"));

        // Seven digits, so refused whatever the real code is.
        const auto wrongCode = sendJson("POST", url("/user/register/verify_sms"),
                                        {{"phone_number", "+1 (555) 010-0002"}, {"six_digit_code", "1234567"}});
        QCOMPARE(wrongCode.status, 400);
        QCOMPARE(wrongCode.detail(), QStringLiteral("Invalid verification code"));

        // Sent as three digits, a space and three digits; it is accepted, so the space is ignored
        // when the code is compared.
        const auto verified = sendJson("POST", url("/user/register/verify_sms"),
                                       {{"phone_number", "+1 (555) 010-0002"},
                                        {"six_digit_code", (code.left(3) + " " + code.mid(3)).toStdString()}});
        QCOMPARE(verified.status, 200);
        const ordered_json account = verified.json();
        // Key order matters here, not only the set of keys.
        QCOMPARE(keysOf(account),
                 (QStringList{"id", "guid", "username", "email", "phone", "twoFactor", "totalBytesPinned", "token"}));
        QVERIFY(account["id"].is_number_integer());
        QVERIFY(account["twoFactor"].is_number_integer());
        QVERIFY(account["totalBytesPinned"].is_number_integer());
        QCOMPARE(str(account["username"]), "bob");
        // The phone keeps the formatting it was registered with, even though lookups normalize it.
        QCOMPARE(str(account["phone"]), "+1 (555) 010-0002");

        // The code is used up.
        QCOMPARE(sendJson("POST", url("/user/register/verify_sms"),
                          {{"phone_number", "+1 (555) 010-0002"}, {"six_digit_code", code.toStdString()}})
                     .status,
                 400);

        // Login by username, by email in other case and by phone in digits only; each succeeds and
        // issues a token different from the one verification returned.
        for (const auto& [key, value] :
             {std::pair{"username", "bob"}, {"email", "BOB@example.org"}, {"phone", "+15550100002"}}) {
            const auto login = sendJson("POST", url("/user/login"), loginBody(key, value, "hunter22", stampNow(bob)));
            QCOMPARE(login.status, 200);
            QCOMPARE(str(login.json()["username"]), "bob");
            QVERIFY(login.json()["token"] != account["token"]);
        }
    }

    // A refused registration must leave no account and send no SMS code.
    void registrationRefusals()
    {
        const Identity carol = Identity::make();
        ordered_json body{
            {"phone", "+1 555 999 0000"}, {"email", "ALICE@example.org"}, {"username", "carol"}, {"password", "pw"}};
        stampNow(carol).addTo(body);
        const auto taken = sendJson("POST", url("/user/register"), body);
        QCOMPARE(taken.status, 409);
        QCOMPARE(taken.detail(), QStringLiteral("Email already registered"));
        // The recorded body keeps the client's key order: the account fields, then the three stamp
        // fields.
        QCOMPARE(backend->requestsTo(QStringLiteral("/user/register")).last().jsonKeys(),
                 (QStringList{"phone", "email", "username", "password", "public_key", "msg_hex", "signature_hex"}));

        body["email"] = "carol@example.org";
        // Only the signature is replaced, with one by another key over the same time text, so it
        // no longer matches public_key and msg_hex.
        body["signature_hex"] = Stamp::of(Identity::make(), signedTimeText(clock->now())).signatureHex.toStdString();
        const auto forged = sendJson("POST", url("/user/register"), body);
        QCOMPARE(forged.status, 401);
        QCOMPARE(forged.detail(), QStringLiteral("Invalid signature"));
        QVERIFY(!backend->state().account(QStringLiteral("carol")));
        QVERIFY(backend->lastSmsCode(QStringLiteral("+1 555 999 0000")).isEmpty());
    }

    // A pending registration does not reserve its phone number, and verification checks the number
    // again.
    void pendingRegistrationNeverReachesAnotherAccount()
    {
        const Identity carol = Identity::make();
        ordered_json body{
            {"phone", "+1 555 999 0000"}, {"email", "carol@example.org"}, {"username", "carol"}, {"password", "pw"}};
        stampNow(carol).addTo(body);
        QCOMPARE(sendJson("POST", url("/user/register"), body).status, 200);
        // Meanwhile alice takes the same phone number; the pending registration does not count.
        QCOMPARE(sendJson("PUT", url("/user/edit/phone"), {{"new_phone", "+1 555 999 0000"}, {"password", "pw-alice"}},
                          withBearer(aliceToken))
                     .status,
                 200);

        // The number in digits only now finds alice.
        const auto login =
            sendJson("POST", url("/user/login"), loginBody("phone", "+15559990000", "pw-alice", stampNow(alice)));
        QCOMPARE(str(login.json()["username"]), "alice");
        const auto verified = sendJson(
            "POST", url("/user/register/verify_sms"),
            {{"phone_number", "+1 555 999 0000"}, {"six_digit_code", backend->lastSmsCode("carol").toStdString()}});
        // Verifying carol's code now collides with alice's number, and carol's record stays
        // unverified.
        QCOMPARE(verified.status, 409);
        QCOMPARE(verified.detail(), QStringLiteral("Phone number already registered"));
        QVERIFY(!backend->state().account(QStringLiteral("carol"))->verified);
    }

    // One row per case; the detail is compared only when the status is a refusal.
    void loginRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        QTest::newRow("signed now") << 200 << QString();
        QTest::newRow("signed with milliseconds only") << 200 << QString();
        QTest::newRow("wrong password") << 401 << "Incorrect username or password";
        QTest::newRow("unknown user") << 401 << "Incorrect username or password";
        // A valid signature by a key that is not alice's; the detail names the user whose key did
        // not match.
        QTest::newRow("key of another phrase") << 401 << "invalid pubkey signature: alice";
        QTest::newRow("signature of other bytes") << 401 << "Invalid signature";
        // Six minutes either side is past the five-minute window the detail states.
        QTest::newRow("signed six minutes ago")
            << 401 << "Signed time is more than 5 minutes away from the server's time";
        QTest::newRow("signed six minutes ahead")
            << 401 << "Signed time is more than 5 minutes away from the server's time";
        QTest::newRow("signed text is no time") << 401 << "Signed message is not a UTC time";
        QTest::newRow("time without fraction") << 401 << "Signed message is not a UTC time";
        QTest::newRow("public key not Base58") << 422 << "Malformed public key";
        QTest::newRow("msg not hex") << 422 << "Malformed msg_hex";
        QTest::newRow("password missing") << 422 << "Field required: password";
        QTest::newRow("body not an object") << 422 << "Body must be a JSON object";
    }

    // Starts from a login that succeeds and changes one thing per row, so each refusal comes from
    // that row alone.
    void loginRefusals()
    {
        QFETCH(int, status);
        QFETCH(QString, detail);
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        QString username = QStringLiteral("alice");
        QString password = QStringLiteral("pw-alice");
        // The time offsets of 360000000 microseconds are 360 seconds, six minutes; the
        // fractionless row keeps the first 19 characters, yyyy-MM-ddTHH:mm:ss, then adds Z.
        Stamp stamp = stampNow(alice);
        // Truncating to whole milliseconds drops the 456 microseconds, giving a .123Z time that
        // must still be accepted.
        if (row == "signed with milliseconds only")
            stamp = Stamp::at(alice, {clock->now().microsSinceEpoch / 1000 * 1000});
        else if (row == "wrong password")
            password = QStringLiteral("pw-bob");
        else if (row == "unknown user")
            username = QStringLiteral("nobody");
        else if (row == "key of another phrase")
            stamp = stampNow(Identity::make());
        else if (row == "signature of other bytes")
            stamp.signatureHex = Stamp::of(alice, "other").signatureHex;
        else if (row == "signed six minutes ago")
            stamp = Stamp::at(alice, {clock->now().microsSinceEpoch - 360000000});
        else if (row == "signed six minutes ahead")
            stamp = Stamp::at(alice, {clock->now().microsSinceEpoch + 360000000});
        else if (row == "signed text is no time")
            stamp = Stamp::of(alice, "hello");
        else if (row == "time without fraction")
            stamp = Stamp::of(alice, signedTimeText(clock->now()).left(19) + 'Z');
        else if (row == "public key not Base58")
            stamp.publicKey = QStringLiteral("0OIl");
        else if (row == "msg not hex")
            stamp.msgHex = QStringLiteral("XYZ");

        ordered_json body = loginBody(QStringLiteral("username"), username, password, stamp);
        // Removed after the body is built, so only the password is absent and the stamp stays
        // valid.
        if (row == "password missing") body.erase("password");
        // A JSON array is valid JSON but not an object.
        const QByteArray bytes =
            row == "body not an object" ? QByteArray("[1, 2]") : QByteArray::fromStdString(body.dump());
        // send() rather than sendJson, so the raw bytes of the array row go out unchanged.
        const auto result = send("POST", url("/user/login"), bytes, {{"Content-Type", "application/json"}});
        QCOMPARE(result.status, status);
        if (status == 200)
            QCOMPARE(str(result.json()["username"]), "alice");
        else
            QCOMPARE(result.detail(), detail);
    }

    // The two-factor setting takes an integer flag; login then stops at an SMS challenge, and the
    // code sent completes it.
    void twoFactorLogin()
    {
        // A JSON boolean is refused with 422 even though it reads the same; only the integer form
        // is stored.
        const auto refusedFlag = sendJson("PUT", url("/user/settings"), {{"twoFactor", true}}, withBearer(aliceToken));
        QCOMPARE(refusedFlag.status, 422);
        const auto on = sendJson("PUT", url("/user/settings"), {{"twoFactor", 1}}, withBearer(aliceToken));
        QCOMPARE(on.status, 200);
        QCOMPARE(backend->state().account(QStringLiteral("alice"))->twoFactor, 1);

        const auto login =
            sendJson("POST", url("/user/login"), loginBody("email", "alice@example.org", "pw-alice", stampNow(alice)));
        QCOMPARE(login.status, 401);
        // The refusal detail carries the phone as stored, and an SMS code is sent at the same
        // time.
        QCOMPARE(login.detail(), QStringLiteral("require two factor: +1 555 010 0001"));
        const QString code = backend->lastSmsCode(QStringLiteral("alice"));
        QVERIFY(!code.isEmpty());

        // A separate verify endpoint for login, distinct from registration's, answering with the
        // account and a fresh token.
        const auto verified = sendJson("POST", url("/user/login/verify_sms"),
                                       {{"phone_number", "+1 555 010 0001"}, {"six_digit_code", code.toStdString()}});
        QCOMPARE(verified.status, 200);
        QCOMPARE(verified.json()["twoFactor"].get<int>(), 1);
        QVERIFY(!verified.json()["token"].get<std::string>().empty());
    }

    void bearerTokenIsRequired_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QString>("detail");
        QTest::newRow("none") << QByteArray() << "Not authenticated";
        QTest::newRow("unknown token") << QByteArray("Bearer 00ff") << "Invalid token";
        QTest::newRow("not a bearer") << QByteArray("Basic YWxpY2U6cHc=") << "Invalid token";
    }

    // Settings is the probe with a valid body, so only the Authorization header decides the
    // answer.
    void bearerTokenIsRequired()
    {
        QFETCH(QByteArray, authorization);
        QFETCH(QString, detail);
        HeaderList headers;
        // An empty column value leaves the header out entirely.
        if (!authorization.isEmpty()) headers.append({"Authorization", authorization});
        const auto result = sendJson("PUT", url("/user/settings"), {{"twoFactor", 1}}, headers);
        QCOMPARE(result.status, 401);
        QCOMPARE(result.detail(), detail);
    }

    // Contact edits need the current password and refuse a phone already owned; password-reset
    // requests are then answered alike.
    void contactEditsAndPasswordReset()
    {
        createAccount(QStringLiteral("bob"), Identity::make(), QStringLiteral("+1 555 010 0002"));
        const auto wrongPassword =
            sendJson("PUT", url("/user/edit/email"), {{"new_email", "a2@example.org"}, {"password", "nope"}},
                     withBearer(aliceToken));
        QCOMPARE(wrongPassword.status, 401);
        QCOMPARE(wrongPassword.detail(), QStringLiteral("Incorrect password"));
        // +15550100002 matches bob's +1 555 010 0002, so the clash is found after normalizing.
        const auto taken = sendJson("PUT", url("/user/edit/phone"),
                                    {{"new_phone", "+15550100002"}, {"password", "pw-alice"}}, withBearer(aliceToken));
        QCOMPARE(taken.status, 409);
        QCOMPARE(taken.detail(), QStringLiteral("Phone number already registered"));

        QCOMPARE(sendJson("PUT", url("/user/edit/email"), {{"new_email", "a2@example.org"}, {"password", "pw-alice"}},
                          withBearer(aliceToken))
                     .status,
                 200);
        QCOMPARE(sendJson("PUT", url("/user/edit/phone"), {{"new_phone", "+1 555 010 0009"}, {"password", "pw-alice"}},
                          withBearer(aliceToken))
                     .status,
                 200);
        const auto edited = backend->state().account(QStringLiteral("alice"));
        // Both edits are stored as entered.
        QCOMPARE(edited->email, QStringLiteral("a2@example.org"));
        QCOMPARE(edited->phone, QStringLiteral("+1 555 010 0009"));

        // Answered alike whether or not an account matches.
        const auto known = sendJson("POST", url("/user/request_password_reset"), {{"email", "a2@example.org"}});
        const auto unknown = sendJson("POST", url("/user/request_password_reset"), {{"username", "nobody"}});
        QCOMPARE(known.status, 200);
        // The same body for a known and an unknown account, yet both requests are recorded as
        // field and value pairs in arrival order.
        QCOMPARE(unknown.body, known.body);
        QCOMPARE(backend->state().passwordResetRequests(),
                 (QList<QPair<QString, QString>>{{"email", "a2@example.org"}, {"username", "nobody"}}));
    }

    // change_pubkey takes the login body signed by the new key and replaces the account's key with
    // it.
    void changePubkeyReplacesTheAccountKey()
    {
        const Identity renewed = Identity::make();
        const auto changed = sendJson("POST", url("/user/change_pubkey"),
                                      loginBody("phone", "+1 555 010 0001", "pw-alice", stampNow(renewed)));
        QCOMPARE(changed.status, 200);
        QCOMPARE(str(changed.json()["username"]), "alice");

        const auto oldKey =
            sendJson("POST", url("/user/login"), loginBody("username", "alice", "pw-alice", stampNow(alice)));
        // The old key is now refused as a key that does not belong to alice.
        QCOMPARE(oldKey.detail(), QStringLiteral("invalid pubkey signature: alice"));
        QCOMPARE(
            sendJson("POST", url("/user/login"), loginBody("username", "alice", "pw-alice", stampNow(renewed))).status,
            200);
    }

    // Paging of the account's own uploads, newest first, with shared-vault files left out.
    void pagesOfUploads()
    {
        // With five own uploads at two per page, pages 0 to 3 hold 2, 2, 1 and 0 items.
        backend->state().setPageSize(2);
        QStringList reqIds;
        for (int i = 0; i < 5; ++i) {
            // Prepending makes reqIds run from the last added to the first, the order the listing
            // must return across pages.
            reqIds.prepend(QUuid::createUuid().toString(QUuid::WithoutBraces));
            backend->state().addUpload(QStringLiteral("alice"),
                                       {reqIds.first(), "hash", "salt", "ENC", QByteArray(i + 1, 'x'), {}, 1000 + i});
        }
        // A shared-vault file is listed with its vault, not among the account's own files.
        const Identity vault = createVault(true, false);
        // Owned by alice but tagged with the vault key, so it must not appear on any of her pages.
        backend->state().addUpload(QStringLiteral("alice"), {"shared-req", "h", "s", "E", "y", vault.publicKey, 2000});

        QStringList listed;
        for (int page = 0; page < 4; ++page) {
            HeaderList headers = stampNow(alice).headers();
            headers.append({"Page-Number", QByteArray::number(page)});
            const auto result = send("GET", url("/transaction/all"), {}, withBearer(aliceToken, headers));
            QCOMPARE(result.status, 200);
            const ordered_json list = result.json();
            // Page 3 is past the end and answers an empty list rather than an error.
            QCOMPARE(int(list.size()), page < 2 ? 2 : page == 2 ? 1 : 0);
            for (const auto& transaction : list) {
                QCOMPARE(keysOf(transaction), kTransactionKeys);
                listed.append(QString::fromStdString(transaction["reqId"].get<std::string>()));
            }
        }
        QCOMPARE(listed, reqIds);

        const auto noPage = send("GET", url("/transaction/all"), {}, withBearer(aliceToken, stampNow(alice).headers()));
        QCOMPARE(noPage.status, 422);
        QCOMPARE(noPage.detail(), QStringLiteral("Missing header: Page-Number"));
        // Stamped by a key that is not alice's with a valid page header, so only the key is wrong.
        HeaderList foreign = stampNow(Identity::make()).headers();
        foreign.append({QByteArray("Page-Number"), QByteArray("0")});
        const auto otherKey = send("GET", url("/transaction/all"), {}, withBearer(aliceToken, foreign));
        QCOMPARE(otherKey.status, 401);
        QCOMPARE(otherKey.detail(), QStringLiteral("invalid pubkey signature: alice"));
    }

    // A real upload: HTTP answer, header order as received, the pushed result, the gateway copy,
    // lookup by request id and the pinned total.
    void uploadIsReportedOverTheWebSocketAndServedByTheGateway()
    {
        SocketClient socket;
        QVERIFY(socket.open(backend->webSocketUrl(), aliceToken));
        QCOMPARE(backend->webSocketCount(), 1);
        // The handshake is recorded like any request, with the bearer header as sent.
        QCOMPARE(backend->requestsTo(TestBackend::kWebSocketPath).last().header("Authorization"),
                 "Bearer " + aliceToken.toLatin1());

        const UploadFields fields = UploadFields::make();
        // 70000 random bytes plus a line that looks like a multipart boundary, so the stored file
        // must end at the real boundary and keep that line.
        const QByteArray bytes = randomBytes(70000) + QByteArray("\r\n--not-a-boundary\r\n");
        const auto answer = upload(alice, aliceToken, fields, bytes);
        QCOMPARE(answer.status, 200);
        QCOMPARE(str(answer.json()["reqId"]), fields.reqId);

        const ReceivedRequest received = backend->requestsTo(QStringLiteral("/transaction/upload")).last();
        const QList<QByteArray> uploadHeaderNames{"PublicKey",     "MsgHex",     "SignatureHex",
                                                  "Authorization", "SingleHash", "Salt",
                                                  "DoubleHash",    "ReqId",      "EncryptedFilepath"};
        // Qt adds headers of its own; filtering to the upload names leaves the order in which the
        // client sent them.
        QList<QByteArray> sentInOrder = received.headerNames();
        sentInOrder.removeIf([&](const QByteArray& name) { return !uploadHeaderNames.contains(name); });
        QCOMPARE(sentInOrder, uploadHeaderNames);
        // The file part's name is the double hash, as upload() sets it.
        QCOMPARE(received.multipartParts()->first().fileName, fields.doubleHash.toLatin1());

        // The result arrives over the socket after the HTTP answer, so it is polled.
        QTRY_COMPARE(socket.texts.size(), 1);
        const ordered_json result = socket.message(0);
        QCOMPARE(keysOf(result), kTransactionKeys + QStringList{"shared"});
        QCOMPARE(str(result["reqId"]), fields.reqId);
        QCOMPARE(str(result["hash"]), fields.doubleHash);
        QCOMPARE(str(result["salt"]), fields.salt);
        QCOMPARE(str(result["encryptedFilepath"]), fields.encryptedFilepath);
        QCOMPARE(str(result["encryptionCorrespondingPubkey"]), alice.publicKey);
        QCOMPARE(result["fileSizeBytes"].get<qint64>(), bytes.size());
        // requestedAt is in milliseconds: the fake time's microseconds divided by 1000.
        QCOMPARE(result["requestedAt"].get<qint64>(), clock->now().microsSinceEpoch / 1000);
        QCOMPARE(result["shared"].get<bool>(), false);

        const QString cid = QString::fromStdString(result["cid"].get<std::string>());
        // Only the prefix is checked here; the gateway fetch below confirms the identifier maps to
        // the bytes.
        QVERIFY(cid.startsWith(QStringLiteral("bafkrei")));
        // The gateway returns exactly the uploaded bytes for that identifier; an unknown one is
        // 404.
        const auto download = send("GET", backend->gatewayUrl() + "/ipfs/" + cid);
        QCOMPARE(download.status, 200);
        QCOMPARE(download.body, bytes);
        QCOMPARE(send("GET", backend->gatewayUrl() + "/ipfs/bafkreiunknown").status, 404);

        const auto byReqId = send("GET", url("/transaction/reqid/" + fields.reqId), {},
                                  withBearer(aliceToken, stampNow(alice).headers()));
        QCOMPARE(byReqId.status, 200);
        QCOMPARE(str(byReqId.json()["cid"]), cid);
        QCOMPARE(str(byReqId.json()["runtimeType"]), "default");

        const auto login =
            sendJson("POST", url("/user/login"), loginBody("username", "alice", "pw-alice", stampNow(alice)));
        // The pinned total on the account now equals the upload's size.
        QCOMPARE(login.json()["totalBytesPinned"].get<qint64>(), bytes.size());
    }

    void uploadRefusals_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value"); // empty: the header is left out
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("detail");
        // One row per required header, each left out in turn.
        for (const QByteArray header :
             {"PublicKey", "MsgHex", "SignatureHex", "SingleHash", "Salt", "DoubleHash", "ReqId", "EncryptedFilepath"})
            QTest::newRow("no " + header)
                << header << QByteArray() << 422 << QString::fromLatin1("Missing header: " + header);
        QTest::newRow("no token") << QByteArray("Authorization") << QByteArray() << 401 << "Not authenticated";
        QTest::newRow("double hash of something else")
            << QByteArray("DoubleHash") << toBase58(randomBytes(32)).toLatin1() << 422
            << "DoubleHash is not the SHA-256 of SingleHash";
        QTest::newRow("salt of 15 bytes") << QByteArray("Salt") << toBase58(randomBytes(15)).toLatin1() << 422
                                          << "Salt must be the Base58 text of 16 bytes";
        QTest::newRow("request id not a UUID")
            << QByteArray("ReqId") << QByteArray("req-1") << 422 << "ReqId must be a version-4 UUID";
        QTest::newRow("request id of version 1")
            << QByteArray("ReqId") << QByteArray("3b241101-e2bb-11d4-a716-446655440000") << 422
            << "ReqId must be a version-4 UUID";
        QTest::newRow("path not base64") << QByteArray("EncryptedFilepath") << QByteArray("%%%") << 422
                                         << "EncryptedFilepath must be base64";
        // Signed by another key over other bytes, while PublicKey and MsgHex stay alice's.
        QTest::newRow("signature of other bytes")
            << QByteArray("SignatureHex") << Identity::make().sign("other").toHex().toUpper() << 401
            << "Invalid signature";
        // Special-cased in uploadRefusals: the whole stamp comes from a fresh identity with no
        // account or vault and nothing else changes, which gives 403 rather than 401.
        QTest::newRow("key of no vault") << QByteArray("PublicKey") << QByteArray() << 403
                                         << "invalid pubkey signature: alice";
    }

    void uploadRefusals()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        QFETCH(int, status);
        QFETCH(QString, detail);
        const bool foreignKey = QByteArray(QTest::currentDataTag()) == "key of no vault";
        // A valid upload; one named header is then dropped or replaced below.
        HeaderList headers =
            uploadHeaders(stampNow(foreignKey ? Identity::make() : alice), aliceToken, UploadFields::make());
        // Only the first header of that name is changed; the foreign-key row skips the loop.
        for (qsizetype i = 0; i < headers.size(); ++i) {
            if (headers[i].first == header && !foreignKey) {
                if (value.isEmpty())
                    headers.removeAt(i);
                else
                    headers[i].second = value;
                break;
            }
        }
        // No refused upload may reach the accepted signal.
        QSignalSpy accepted(backend.get(), &TestBackend::uploadAccepted);
        const auto result = postUpload(url("/transaction/upload"), headers, "bytes", "name");
        QCOMPARE(result.status, status);
        QCOMPARE(result.detail(), detail);
        QCOMPARE(accepted.count(), 0);
    }

    void uploadSizeLimitAndRepeatedRequestId()
    {
        // The limit is inclusive: 11 bytes is refused, exactly 10 goes through.
        backend->state().setMaxUploadBytes(10);
        const UploadFields fields = UploadFields::make();
        const auto tooLarge = upload(alice, aliceToken, fields, QByteArray(11, 'x'));
        QCOMPARE(tooLarge.status, 413);
        // The standard reason phrase for 413 comes with the status.
        QCOMPARE(tooLarge.reason, "Payload Too Large");
        // The same fields are used after the 413, so a refused upload does not claim its request
        // id; this success does, and the repeat is 409.
        QCOMPARE(upload(alice, aliceToken, fields, QByteArray(10, 'x')).status, 200);
        const auto again = upload(alice, aliceToken, fields, QByteArray(10, 'x'));
        QCOMPARE(again.status, 409);
        QCOMPARE(again.detail(), QStringLiteral("Duplicate request id"));
    }

    // Queued outcomes apply one per upload in the order set, fail, drop, hold; the fourth upload
    // goes through normally.
    void uploadOutcomes()
    {
        SocketClient socket;
        QVERIFY(socket.open(backend->webSocketUrl(), aliceToken));
        backend->setNextUploadOutcome(Outcome::Fail, QStringLiteral("pin refused"));
        backend->setNextUploadOutcome(Outcome::Drop);
        backend->setNextUploadOutcome(Outcome::Hold);

        const UploadFields failed = UploadFields::make();
        // A failed pin still answers 200 over HTTP; the failure arrives only over the socket, as
        // reqId, shared and error in that order, and nothing is pinned.
        QCOMPARE(upload(alice, aliceToken, failed, "one").status, 200);
        QTRY_COMPARE(socket.texts.size(), 1);
        QCOMPARE(str(socket.message(0)),
                 str({{"reqId", failed.reqId.toStdString()}, {"shared", false}, {"error", "pin refused"}}));
        QVERIFY(!backend->state().pinnedBytes(backend::contentIdentifierOf("one")));

        const UploadFields dropped = UploadFields::make();
        // Dropped: pinned and findable by request id, yet no socket frame is sent for it.
        QCOMPARE(upload(alice, aliceToken, dropped, "two").status, 200);
        QVERIFY(backend->state().pinnedBytes(backend::contentIdentifierOf("two")));
        QCOMPARE(send("GET", url("/transaction/reqid/" + dropped.reqId), {},
                      withBearer(aliceToken, stampNow(alice).headers()))
                     .status,
                 200);

        const UploadFields held = UploadFields::make();
        // Held: the result waits in the backend and the transaction cannot be found by request id
        // until released.
        QCOMPARE(upload(alice, aliceToken, held, "three").status, 200);
        QCOMPARE(backend->heldUploadResultCount(), 1);
        QCOMPARE(
            send("GET", url("/transaction/reqid/" + held.reqId), {}, withBearer(aliceToken, stampNow(alice).headers()))
                .status,
            404);
        // A delivered result after both shows that the dropped one was never sent.
        const UploadFields delivered = UploadFields::make();
        QCOMPARE(upload(alice, aliceToken, delivered, "four").status, 200);
        QTRY_COMPARE(socket.texts.size(), 2);
        // The second frame is the fourth upload's, so the dropped result was never sent and the
        // held one is still waiting.
        QCOMPARE(str(socket.message(1)["reqId"]), delivered.reqId);

        // Releasing delivers the held result as the third frame and empties the hold.
        backend->releaseUploadResults();
        QTRY_COMPARE(socket.texts.size(), 3);
        QCOMPARE(str(socket.message(2)["reqId"]), held.reqId);
        QCOMPARE(backend->heldUploadResultCount(), 0);
    }

    void renameAndUnpin()
    {
        // addUpload returns the content identifier that names the file for the endpoints below.
        const QString cid =
            backend->state().addUpload(QStringLiteral("alice"), {"req-a", "h", "s", "OLD", "payload", {}, {}});
        const auto renamed = sendJson("PUT", url("/transaction/edit_nickname"),
                                      {{"cid", cid.toStdString()}, {"encrypted_filepath", "NEW"}},
                                      withBearer(aliceToken, stampNow(alice).headers()));
        QCOMPARE(renamed.status, 200);
        // The new encrypted path replaces the old one on the stored transaction.
        QCOMPARE(backend->state().transactions().front().encryptedFilepath, QStringLiteral("NEW"));

        const Identity bob = Identity::make();
        const QString bobToken = createAccount(QStringLiteral("bob"), bob, QStringLiteral("+15550100002"));
        // Another account unpinning alice's identifier gets 404, as if the file did not exist, and
        // nothing is removed.
        const auto notBobs =
            send("DELETE", url("/transaction/unpin/" + cid), {}, withBearer(bobToken, stampNow(bob).headers()));
        QCOMPARE(notBobs.status, 404);
        QCOMPARE(backend->state().transactions().size(), 1u);

        QCOMPARE(send("DELETE", url("/transaction/unpin/" + cid), {}, withBearer(aliceToken, stampNow(alice).headers()))
                     .status,
                 200);
        // Unpinning removes the transaction and the gateway stops serving it; a second unpin is
        // 404 with File not found.
        QVERIFY(backend->state().transactions().empty());
        QCOMPARE(send("GET", backend->gatewayUrl() + "/ipfs/" + cid).status, 404);
        const auto again =
            send("DELETE", url("/transaction/unpin/" + cid), {}, withBearer(aliceToken, stampNow(alice).headers()));
        QCOMPARE(again.status, 404);
        QCOMPARE(again.detail(), QStringLiteral("File not found"));
    }

    void sharedVaultLifecycle()
    {
        const Identity bob = Identity::make();
        const QString bobToken = createAccount(QStringLiteral("bob"), bob, QStringLiteral("+15550100002"));
        const Identity vault = createVault(false, false);
        // A second create with the same vault key is refused with 409 whatever the other fields
        // hold.
        const auto duplicate = sendJson("POST", url("/vault/share"),
                                        {{"encrypted_mnemonic", "E"},
                                         {"encrypted_name", "N"},
                                         {"can_members_upload", false},
                                         {"can_members_delete", false}},
                                        withBearer(aliceToken, stampNow(vault).headers()));
        QCOMPARE(duplicate.status, 409);

        // bob joins with his own encrypted copy of the phrase, stamped by the vault key.
        const auto joined = sendJson("POST", url("/vault/share/user"), {{"encrypted_mnemonic", "ENC-MNEMONIC-BOB"}},
                                     withBearer(bobToken, stampNow(vault).headers()));
        QCOMPARE(joined.status, 200);
        // The whole answer is compared in key order, with the owner listed first among the
        // members.
        QCOMPARE(str(joined.json()), str({{"publicKey", vault.publicKey.toStdString()},
                                          {"ownerUsername", "alice"},
                                          {"encryptedName", "ENC-NAME"},
                                          {"encryptedMnemonic", "ENC-MNEMONIC-BOB"},
                                          {"canMembersUpload", false},
                                          {"canMembersDelete", false},
                                          {"memberUsernames", {"alice", "bob"}}}));
        const auto bobsVaults =
            send("GET", url("/vault/share/memberships"), {}, withBearer(bobToken, stampNow(bob).headers()));
        QCOMPARE(int(bobsVaults.json().size()), 1);
        QCOMPARE(str(bobsVaults.json()[0]["encryptedMnemonic"]), "ENC-MNEMONIC-BOB");

        const UploadFields refused = UploadFields::make();
        // Members may not upload while can_members_upload is false.
        const auto notAllowed = upload(vault, bobToken, refused, "x");
        QCOMPARE(notAllowed.status, 403);
        QCOMPARE(notAllowed.detail(), QStringLiteral("Members may not upload to this shared vault"));
        // Only the owner may change the vault settings.
        const auto notOwner =
            sendJson("PUT", url("/vault/share"),
                     {{"encrypted_name", "N2"}, {"can_members_upload", true}, {"can_members_delete", true}},
                     withBearer(bobToken, stampNow(vault).headers()));
        QCOMPARE(notOwner.status, 403);
        // alice turns member upload on, which the upload by bob further down needs.
        QCOMPARE(sendJson("PUT", url("/vault/share"),
                          {{"encrypted_name", "N2"}, {"can_members_upload", true}, {"can_members_delete", false}},
                          withBearer(aliceToken, stampNow(vault).headers()))
                     .status,
                 200);

        SocketClient aliceSocket;
        SocketClient bobSocket;
        QVERIFY(aliceSocket.open(backend->webSocketUrl(), aliceToken));
        QVERIFY(bobSocket.open(backend->webSocketUrl(), bobToken));
        const UploadFields fields = UploadFields::make();
        // One upload by a member reaches both the owner's and the member's sockets, marked shared
        // and carrying the vault key.
        QCOMPARE(upload(vault, bobToken, fields, "shared bytes").status, 200);
        QTRY_COMPARE(aliceSocket.texts.size(), 1);
        QTRY_COMPARE(bobSocket.texts.size(), 1);
        QCOMPARE(aliceSocket.message(0)["shared"].get<bool>(), true);
        QCOMPARE(str(aliceSocket.message(0)["encryptionCorrespondingPubkey"]), vault.publicKey);

        const auto files =
            send("GET", url("/vault/share/files"), {}, withBearer(aliceToken, stampNow(vault).headers()));
        QCOMPARE(files.status, 200);
        QCOMPARE(int(files.json().size()), 1);
        QCOMPARE(str(files.json()[0]["reqId"]), fields.reqId);

        // Archiving a membership hides it from bob's list and cuts his access to the files, yet
        // the vault still counts two members.
        const auto left = sendJson("POST", url("/vault/share/memberships"),
                                   {{"archived", true}, {"encrypted_mnemonic", "ENC-MNEMONIC-BOB"}},
                                   withBearer(bobToken, stampNow(vault).headers()));
        QCOMPARE(left.status, 200);
        QVERIFY(send("GET", url("/vault/share/memberships"), {}, withBearer(bobToken, stampNow(bob).headers()))
                    .json()
                    .empty());
        const auto outsider =
            send("GET", url("/vault/share/files"), {}, withBearer(bobToken, stampNow(vault).headers()));
        QCOMPARE(outsider.status, 403);
        QCOMPARE(backend->state().sharedVault(vault.publicKey)->members.size(), 2);
        // A stamp key with no vault behind it.
        QCOMPARE(
            send("GET", url("/vault/share/files"), {}, withBearer(aliceToken, stampNow(Identity::make()).headers()))
                .detail(),
            QStringLiteral("Shared vault not found"));
    }

    void webSocketHandshakes_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("connects");
        // alice stands for alice's token, which only exists once init has run.
        QTest::newRow("account token") << QStringLiteral("alice") << true;
        QTest::newRow("no token") << QString() << false;
        QTest::newRow("unknown token") << QStringLiteral("feedface") << false;
    }

    void webSocketHandshakes()
    {
        QFETCH(QString, token);
        QFETCH(bool, connects);
        SocketClient socket;
        // Maps the placeholder to the real token.
        QCOMPARE(socket.open(backend->webSocketUrl(), token == "alice" ? aliceToken : token), connects);
        QCOMPARE(backend->webSocketCount(), connects ? 1 : 0);
        // A refused handshake leaves both counters at zero and sets failed; a successful one
        // counts once in each.
        QCOMPARE(backend->webSocketsAccepted(), connects ? 1 : 0);
        QCOMPARE(socket.failed, !connects);
    }

    // Frames for a user with no connection are queued and delivered once a socket opens, texts and
    // binaries alike.
    void webSocketFramesWaitForAConnectionAndCloseOnRequest()
    {
        backend->sendWebSocketText(QStringLiteral("alice"), QStringLiteral("{\"error\": \"unpin failure\"}"));
        backend->sendWebSocketBinary(QStringLiteral("alice"), "\x01\x02");
        SocketClient socket;
        QVERIFY(socket.open(backend->webSocketUrl(), aliceToken));
        QTRY_COMPARE(socket.texts.size(), 1);
        QCOMPARE(socket.texts.first(), QStringLiteral("{\"error\": \"unpin failure\"}"));
        QTRY_COMPARE(socket.binaries.size(), 1);
        // The backend's log of sent texts holds the one frame.
        QCOMPARE(backend->sentWebSocketTexts().size(), 1);

        QSignalSpy closed(&socket.socket, &QWebSocket::disconnected);
        // Closing from the backend uses the going-away close code, and the connection count drops
        // to zero once the close completes.
        backend->closeWebSockets();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(socket.socket.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
        QTRY_COMPARE(backend->webSocketCount(), 0);

        // A canned refusal applies to one handshake only, so the next open succeeds.
        backend->answerNext(TestBackend::kWebSocketPath, BackendAnswer::refusal(503, QStringLiteral("busy")));
        SocketClient refused;
        QVERIFY(!refused.open(backend->webSocketUrl(), aliceToken));
        SocketClient next;
        QVERIFY(next.open(backend->webSocketUrl(), aliceToken));
    }

    void cannedAnswers_data()
    {
        QTest::addColumn<BackendAnswer>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QByteArray>("body");
        // refusal writes the usual detail body with the standard reason phrase for its status.
        QTest::newRow("refusal") << BackendAnswer::refusal(400, QStringLiteral("Nope")) << 400
                                 << QByteArray("Bad Request") << QByteArray("{\"detail\":\"Nope\"}");
        QTest::newRow("internal server error")
            << BackendAnswer::internalServerError() << 500 << QByteArray("Internal Server Error")
            << QByteArray("Internal Server Error");
        // A 200 whose body stops partway through a JSON string.
        QTest::newRow("malformed body") << BackendAnswer::malformedJson() << 200 << QByteArray("OK")
                                        << QByteArray("{\"username\": \"ali");
        // A reason phrase given outright is sent as is.
        QTest::newRow("own reason phrase") << BackendAnswer{413, "Entity Way Too Big", "application/json", "{}"} << 413
                                           << QByteArray("Entity Way Too Big") << QByteArray("{}");
        QTest::newRow("refusal without detail")
            << BackendAnswer::json(ordered_json::object(), 403) << 403 << QByteArray("Forbidden") << QByteArray("{}");
    }

    void cannedAnswers()
    {
        QFETCH(BackendAnswer, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(QByteArray, body);
        // Armed for the next login only; the second login below gets the real answer.
        backend->answerNext(QStringLiteral("/user/login"), answer);
        const ordered_json login = loginBody("username", "alice", "pw-alice", stampNow(alice));
        const auto faulted = sendJson("POST", url("/user/login"), login);
        QCOMPARE(faulted.status, status);
        QCOMPARE(faulted.reason, reason);
        QCOMPARE(faulted.body, body);
        QCOMPARE(sendJson("POST", url("/user/login"), login).status, 200); // once only
    }

    // A path prefix also matches the paths below it, and a count of -1 keeps the answer until
    // clearFaults.
    void faultsMatchPathsBelowAndCanLast()
    {
        const QString cid = backend->state().addUpload(QStringLiteral("alice"), {"r", "h", "s", "E", "file", {}, {}});
        backend->answerNext(QStringLiteral("/ipfs"), BackendAnswer::internalServerError(), -1);
        QCOMPARE(send("GET", backend->gatewayUrl() + "/ipfs/" + cid).status, 500);
        QCOMPARE(send("GET", backend->gatewayUrl() + "/ipfs/" + cid).status, 500);
        // Paths outside the prefix keep their real answers.
        QCOMPARE(send("GET", url("/lookup?bundleId=x")).status, 200);
        backend->clearFaults();
        QCOMPARE(send("GET", backend->gatewayUrl() + "/ipfs/" + cid).body, QByteArray("file"));
    }

    void closedConnection()
    {
        backend->closeConnectionNext(QStringLiteral("/user/login"));
        const ordered_json login = loginBody("username", "alice", "pw-alice", stampNow(alice));
        const auto closed = sendJson("POST", url("/user/login"), login);
        // No response at all: status 0 and the remote-closed error.
        QCOMPARE(closed.status, 0);
        QCOMPARE(closed.error, QNetworkReply::RemoteHostClosedError);
        QCOMPARE(backend->requestsTo(QStringLiteral("/user/login")).size(), 2); // Qt's client sent it again
        // A later login answers normally.
        QCOMPARE(sendJson("POST", url("/user/login"), login).status, 200);
    }

    // A held request gets no answer until release, and the answer is built from the state at
    // release time.
    void heldAnswerWaitsForRelease()
    {
        backend->holdNext(QStringLiteral("/lookup"));
        QSignalSpy heldSpy(backend.get(), &TestBackend::requestHeld);
        PendingReply pending = start("GET", url("/lookup?bundleId=com.vandrel.client"));
        QTRY_COMPARE(heldSpy.count(), 1);
        QCOMPARE(backend->heldCount(), 1);
        // Gives the reply a chance to finish, so the check that follows is meaningful.
        QCoreApplication::processEvents();
        QVERIFY(!pending.reply->isFinished());

        // Changed while the request is held, and the released answer shows 2.3.4, so the answer is
        // computed on release.
        backend->state().setAppStoreVersion(QStringLiteral("2.3.4"));
        backend->releaseHeld();
        const auto answer = pending.finish();
        QCOMPARE(answer.status, 200);
        QCOMPARE(str(answer.json()),
                 str({{"resultCount", 1}, {"results", {{{"bundleId", "com.vandrel.client"}, {"version", "2.3.4"}}}}}));
        QCOMPARE(backend->heldCount(), 0);
    }

    // The default version is 1.0.0; an empty version gives zero results; the query is recorded as
    // sent.
    void appStoreLookup()
    {
        QCOMPARE(
            str(send("GET", backend->lookupUrl() + "?bundleId=com.vandrel.client").json()["results"][0]["version"]),
            "1.0.0");
        backend->state().setAppStoreVersion(QString());
        QCOMPARE(str(send("GET", backend->lookupUrl() + "?bundleId=com.vandrel.client").json()),
                 str({{"resultCount", 0}, {"results", ordered_json::array()}}));
        QCOMPARE(backend->requestsTo(QStringLiteral("/lookup")).last().query.queryItemValue("bundleId"),
                 QStringLiteral("com.vandrel.client"));
    }

    // An unknown path is 404, while a known path with the wrong method is 405, each with a detail.
    void unknownPathsAndMethods()
    {
        const auto missing = send("GET", url("/user/nothing"));
        QCOMPARE(missing.status, 404);
        QCOMPARE(missing.detail(), QStringLiteral("Not Found"));
        const auto wrongMethod = send("GET", url("/user/login"));
        QCOMPARE(wrongMethod.status, 405);
        QCOMPARE(wrongMethod.detail(), QStringLiteral("Method Not Allowed"));
    }

    void devBackendPrintsItsAddress()
    {
        QProcess process;
        // Port 0 lets the system pick a free port; the process prints the address it got.
        process.start(QStringLiteral(VANDREL_DEV_BACKEND_PATH), {QStringLiteral("--port"), QStringLiteral("0")});
        QVERIFY(process.waitForStarted());
        QRegularExpressionMatch listening;
        QByteArray output;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Output accumulates across reads because the line may arrive in pieces; multiline
                // mode and the optional carriage return allow either line ending.
                listening = QRegularExpression(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:(\\d+))\\r?$"),
                                               QRegularExpression::MultilineOption)
                                .match(QString::fromLatin1(output += process.readAllStandardOutput()));
                return listening.hasMatch();
            },
            10000));
        // The printed port is a real one, not the 0 that was asked for.
        QVERIFY(listening.captured(2).toInt() > 0);

        // It checks stamps against its own clock and prints the SMS codes it sends.
        const Identity dev = Identity::make();
        ordered_json body{
            {"phone", "+1 555 010 0042"}, {"email", "dev@example.org"}, {"username", "dev"}, {"password", "pw"}};
        // Real time, since the process checks stamps against its own clock, not the fake one.
        Stamp::at(dev, SystemClock().now()).addTo(body);
        QCOMPARE(sendJson("POST", listening.captured(1) + "/user/register", body).status, 200);
        QByteArray log;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The SMS code goes to standard error.
                log += process.readAllStandardError();
                return QRegularExpression(QStringLiteral("SMS to \\+1 555 010 0042 - verification code \\d{6}"))
                    .match(QString::fromLatin1(log))
                    .hasMatch();
            },
            10000));
        process.kill();
        process.waitForFinished();

        QProcess badPort;
        // A port that is not a number makes the process exit with code 2.
        badPort.start(QStringLiteral(VANDREL_DEV_BACKEND_PATH), {QStringLiteral("--port"), QStringLiteral("http")});
        QVERIFY(badPort.waitForFinished());
        QCOMPARE(badPort.exitCode(), 2);
    }
};

// A core application only: the tests need networking and an event loop but no GUI.
QTEST_GUILESS_MAIN(TestTestBackend)
#include "test_test_backend.moc"
