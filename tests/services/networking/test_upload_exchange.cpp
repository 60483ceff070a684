// The upload's own HTTP/1.1 exchange against a peer that answers with whatever bytes a test
// gives it, when it chooses: what goes out to the byte, how every kind of answer is read, and
// that each way the upload can end lets go of the file.
#include "services/networking/answer_limits.h"
#include "services/networking/http_service.h"
#include "support/await_task.h"
#include "utils/exceptions.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace vandrel;
using namespace vandrel::test;

namespace {

constexpr qint64 kJsonLimit = 4096;
constexpr qint64 kHeadLimit = 64 * 1024;

// A certificate for 127.0.0.1 that is its own authority, valid from 2000 to 2099, and its key.
const QByteArray kPeerCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBUDCB9qADAgECAhQgaBghyXuXYwWBRebvVJ5Yj4JhYjAKBggqhkjOPQQDAjAU
MRIwEAYDVQQDDAkxMjcuMC4wLjEwIBcNMDAwMTAxMDAwMDAwWhgPMjA5OTEyMzEw
MDAwMDBaMBQxEjAQBgNVBAMMCTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49
AwEHA0IABCbQk0Wm5uDqFkD3kVvvuSkSeFlDGN2hgNdCHpwqFGED44Ate6k8qBWN
t4anb5D9fj6QfA9YijtRJHNZNDZkXrCjJDAiMA8GA1UdEwEB/wQFMAMBAf8wDwYD
VR0RBAgwBocEfwAAATAKBggqhkjOPQQDAgNJADBGAiEAh4/dwYbnvH2KCX/hdBQe
N93c34RIg2P9egdAAClHueUCIQDQn4XYrIqSYbzOSrmX5YDJrnmMbOMel0QRK/je
KdfvjQ==
-----END CERTIFICATE-----)";
const QByteArray kPeerKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgBg3yAJf3iWpRJj0R
tWHpWdSaUspubd6L/BBx6Fl7cOyhRANCAAQm0JNFpubg6hZA95Fb77kpEnhZQxjd
oYDXQh6cKhRhA+OALXupPKgVjbeGp2+Q/X4+kHwPWIo7USRzWTQ2ZF6w
-----END PRIVATE KEY-----)";

// What a device went through, shared with the test: the device goes with the upload, once the
// event loop has moved on.
struct DeviceWatch {
    qint64 bytesRead = 0;
    bool open = false;
};

// `size` bytes of a repeating pattern, made as they are read, so an upload can be larger than
// anything a socket holds. With `endsAt` short of the size, reading stops there: with an error
// (-1) or, without `fails`, as if the content ended early.
class PatternDevice final : public QIODevice {
public:
    PatternDevice(std::shared_ptr<DeviceWatch> watch, qint64 size, std::optional<qint64> endsAt = std::nullopt,
                  bool fails = false)
        : watch_(std::move(watch)), size_(size), endsAt_(endsAt.value_or(size)), fails_(fails)
    {
        open(ReadOnly | Unbuffered);
        watch_->open = true;
    }
    ~PatternDevice() override { watch_->open = false; }
    void close() override
    {
        QIODevice::close();
        watch_->open = false;
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 at = watch_->bytesRead;
        if (at == endsAt_ && fails_) {
            setErrorString(QStringLiteral("The disk went away"));
            return -1;
        }
        const qint64 n = std::min(maxSize, endsAt_ - at);
        for (qint64 i = 0; i < n; ++i) data[i] = char((at + i) % 251);
        watch_->bytesRead += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<DeviceWatch> watch_;
    qint64 size_;
    qint64 endsAt_;
    bool fails_;
};

// A server on loopback (over TLS when given its configuration) that reads each request and
// answers it with the bytes it is given, as a broken or hostile server could: as soon as the
// request's head is in, or once its whole body is. Once it has answered it reads nothing more,
// and its socket takes no more than 64 KiB unread: a client that waits to finish its body before
// reading waits for ever.
class ScriptedPeer {
public:
    enum class Answering { AfterTheHead, AfterTheBody };

    explicit ScriptedPeer(std::optional<QSslConfiguration> tls = std::nullopt)
        : server_(tls ? std::make_unique<QSslServer>() : std::make_unique<QTcpServer>()),
          scheme_(tls ? QStringLiteral("https") : QStringLiteral("http"))
    {
        if (tls) static_cast<QSslServer&>(*server_).setSslConfiguration(*tls);
        if (!server_->listen(QHostAddress::LocalHost)) qFatal("the scripted peer cannot listen");
        QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), [this] { accept(); });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/upload?kind=file").arg(scheme_).arg(server_->serverPort()));
    }
    quint16 port() const { return server_->serverPort(); }

    void answerWith(const QByteArray& answer, Answering when = Answering::AfterTheBody, bool thenClose = false)
    {
        answer_ = answer;
        when_ = when;
        thenClose_ = thenClose;
    }

    int connections() const { return connections_; }
    // Every byte the last connection sent, up to the answer.
    const QByteArray& received() const { return received_; }

private:
    void accept()
    {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            ++connections_;
            received_.clear();
            socket->setReadBufferSize(64 * 1024);
            const auto answered = std::make_shared<bool>(false);
            QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, answered] {
                if (*answered) return;
                received_ += socket->readAll();
                if (!requestIsIn()) return;
                *answered = true;
                socket->write(answer_);
                if (thenClose_) socket->disconnectFromHost();
            });
        }
    }

    bool requestIsIn() const
    {
        const qsizetype headEnd = received_.indexOf("\r\n\r\n");
        if (headEnd < 0) return false;
        if (when_ == Answering::AfterTheHead) return true;
        static const QRegularExpression length(QStringLiteral("\r\nContent-Length: (\\d+)\r\n"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = length.match(QString::fromLatin1(received_.first(headEnd + 2)));
        return received_.size() >= headEnd + 4 + (match.hasMatch() ? match.captured(1).toLongLong() : 0);
    }

    std::unique_ptr<QTcpServer> server_;
    QString scheme_;
    QByteArray answer_;
    Answering when_ = Answering::AfterTheBody;
    bool thenClose_ = false;
    int connections_ = 0;
    QByteArray received_;
};

QByteArray okAnswer(const QByteArray& json)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(json.size()) +
           "\r\n\r\n" + json;
}

// A JSON map of exactly `size` bytes.
QByteArray jsonOfSize(qsizetype size)
{
    return "{\"a\": \"" + QByteArray(size - 9, 'x') + "\"}";
}

// A 200 answer whose head, status line to the blank line, is exactly `size` bytes.
QByteArray answerWithHeadOf(qsizetype size)
{
    const QByteArray start = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Filler: ";
    return start + QByteArray(size - start.size() - 4, 'f') + "\r\n\r\n{}";
}

} // namespace

class UploadExchangeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPeer> peer;
    QUrl target;
    std::unique_ptr<ProviderContainer> container;

    QCoro::Task<Json> upload(std::unique_ptr<QIODevice> content, HttpParams headers = {})
    {
        return container->read(httpServiceProvider).uploadFile(std::move(content), QStringLiteral("file"), headers);
    }

    // How the upload ended, with the peer's address left out of messages.
    QString outcomeOf(QCoro::Task<Json> task) const
    {
        const auto withoutAddress = [this](QString message) {
            return message.replace(target.toDisplayString(), QStringLiteral("<url>"));
        };
        try {
            return QStringLiteral("json ") + jsonText(awaitTask(std::move(task)));
        } catch (const HttpFailure& e) {
            return QStringLiteral("HttpFailure %1: %2").arg(e.statusCode()).arg(e.message());
        } catch (const SocketException&) {
            return QStringLiteral("SocketException");
        } catch (const HttpClientException& e) {
            return QStringLiteral("HttpClientException: ") + withoutAddress(e.message());
        } catch (const std::exception& e) {
            return QStringLiteral("another failure: ") + QString::fromUtf8(e.what());
        }
    }

private slots:
    void init()
    {
        peer = std::make_unique<ScriptedPeer>();
        target = peer->url();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            httpMultipartProvider.overrideWith([this](Reader) {
                return std::function<MultipartRequest()>([this] { return MultipartRequest{target, {}, {}}; });
            }),
            answerLimitsProvider.overrideWith([](Reader) {
                return AnswerLimits{.jsonBytes = kJsonLimit, .webSocketMessageBytes = 1024, .downloadBytes = 1024};
            }),
        });
    }

    void cleanup()
    {
        container.reset();
        peer.reset();
    }

    // The request line, the headers in their order, and the multipart body to the byte, whatever
    // the content holds (line breaks and dashes included) and however the file name is spelt.
    void theRequestIsTheMultipartPostToTheByte()
    {
        QByteArray content;
        for (int i = 0; i < 200'000; ++i) content += char(i % 256);
        content.insert(70'000, "\r\n--boundary_.oOo._\r\n\r\n");
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(content);
        QVERIFY(buffer->open(QIODevice::ReadOnly));
        peer->answerWith(okAnswer(R"({"reqId": "r1", "status": "processing"})"));

        const Json answer = awaitTask(container->read(httpServiceProvider)
                                          .uploadFile(std::move(buffer), QStringLiteral("a\"b\r\nc.bin"),
                                                      {{QStringLiteral("Authorization"), QStringLiteral("Bearer t")},
                                                       {QStringLiteral("ReqId"), QStringLiteral("r1")}}));
        QCOMPARE(jsonText(answer), QStringLiteral(R"({"reqId":"r1","status":"processing"})"));

        static const QRegularExpression boundaryForm(
            QStringLiteral("boundary=\"(boundary_\\.oOo\\._[A-Za-z0-9_-]{32})\"\r\n"));
        const QRegularExpressionMatch boundaryMatch = boundaryForm.match(QString::fromLatin1(peer->received()));
        QVERIFY2(boundaryMatch.hasMatch(), peer->received().left(1000).constData());
        const QByteArray boundary = boundaryMatch.captured(1).toLatin1();
        const QByteArray body = "--" + boundary +
                                "\r\nContent-Type: application/octet-stream\r\n"
                                "Content-Disposition: form-data; name=\"file\"; filename=\"a%22b%0D%0Ac.bin\"\r\n\r\n" +
                                content + "\r\n--" + boundary + "--\r\n";
        const QByteArray head =
            "POST /upload?kind=file HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(peer->port()) +
            "\r\nAuthorization: Bearer t\r\nReqId: r1\r\n"
            "Content-Type: multipart/form-data; boundary=\"" +
            boundary + "\"\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
        QCOMPARE(peer->received().size(), head.size() + body.size());
        QVERIFY(peer->received() == head + body);
    }

    void answersAreReadToTheirEnd_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("thenClose");
        QTest::addColumn<QString>("expected");
        const QString json = QStringLiteral(R"(json {"a":1})");
        const QString cutOff = QStringLiteral("HttpClientException: The answer of <url> was cut off: it is longer "
                                              "than the %1 bytes read");
        const QString malformed = QStringLiteral("HttpClientException: The answer of <url> is malformed: ");
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

        // Each answer that ends by its own framing is left open: it is read to its end, not to the close.
        QTest::newRow("a body of its Content-Length") << okAnswer(R"({"a": 1})") << false << json;
        QTest::newRow("chunks") << chunked + "3\r\n{\"a\r\n5\r\n\": 1}\r\n0\r\n\r\n" << false << json;
        QTest::newRow("chunks with extensions and a trailer")
            << chunked + "8;name=value\r\n{\"a\": 1}\r\n0\r\nX-Checksum: 1\r\n\r\n"
            << false << json;
        QTest::newRow("a body that runs to the close")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\n{\"a\": 1}") << true << json;
        QTest::newRow("an interim answer first")
            << "HTTP/1.1 100 Continue\r\n\r\n" + okAnswer(R"({"a": 1})") << false << json;
        QTest::newRow("header names in any case")
            << QByteArray("HTTP/1.1 200 OK\r\ncontent-LENGTH:8\r\n\r\n{\"a\": 1}") << false << json;
        QTest::newRow("a body of the limit")
            << okAnswer(jsonOfSize(kJsonLimit)) << false
            << QStringLiteral("json {\"a\":\"%1\"}").arg(QString(kJsonLimit - 9, u'x'));
        QTest::newRow("a head of 64 KiB") << answerWithHeadOf(kHeadLimit) << false << QStringLiteral("json {}");

        QTest::newRow("a refusal, its body unread")
            << QByteArray("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 17\r\n\r\n{\"detail\": \"big\"}") << false
            << QStringLiteral("HttpFailure 413: Payload Too Large");
        QTest::newRow("a redirect, not followed")
            << QByteArray("HTTP/1.1 307 Temporary Redirect\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n")
            << false << QStringLiteral("HttpFailure 307: Temporary Redirect");
        QTest::newRow("a status without a reason phrase")
            << QByteArray("HTTP/1.1 502\r\n\r\n") << false << QStringLiteral("HttpFailure 502: ");

        QTest::newRow("a status line that is not one")
            << QByteArray("HTTP/1.1 2000 OK\r\n\r\n") << false << malformed + "its status line is not one";
        QTest::newRow("another protocol")
            << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << false << malformed + "its status line is not one";
        QTest::newRow("a header line that is not one")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length 8\r\n\r\n{\"a\": 1}") << false
            << malformed + "a header line is not one";
        QTest::newRow("a folded header line")
            << QByteArray("HTTP/1.1 200 OK\r\nX-A: 1\r\n 2\r\nContent-Length: 8\r\n\r\n{\"a\": 1}") << false
            << malformed + "a header line is not one";
        QTest::newRow("two lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nContent-Length: 9\r\n\r\n{\"a\": 1}") << false
            << malformed + "its Content-Length is not one length";
        QTest::newRow("a negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -8\r\n\r\n{\"a\": 1}")
                                           << false << malformed + "its Content-Length is not one length";
        QTest::newRow("a chunk size that is not one") << chunked + "0x8\r\n{\"a\": 1}\r\n0\r\n\r\n"
                                                      << false << malformed + "a chunk size is not one";
        QTest::newRow("a chunk longer than its size") << chunked + "3\r\n{\"a\": 1}\r\n0\r\n\r\n"
                                                      << false << malformed + "a chunk is longer than its size";

        QTest::newRow("closed in a body of a length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\"") << true
            << QStringLiteral("SocketException");
        QTest::newRow("closed in the chunks") << chunked + "8\r\n{\"a" << true << QStringLiteral("SocketException");

        QTest::newRow("a length over the limit")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4097\r\n\r\n") << false << cutOff.arg(kJsonLimit);
        QTest::newRow("a chunk over the limit") << chunked + "1001\r\n" << false << cutOff.arg(kJsonLimit);
        QTest::newRow("chunks over the limit")
            << chunked + QByteArray("1\r\nx\r\n").repeated(1000) << false << cutOff.arg(kJsonLimit);
        QTest::newRow("a body to the close over the limit")
            << "HTTP/1.0 200 OK\r\n\r\n" + jsonOfSize(kJsonLimit + 1) << false << cutOff.arg(kJsonLimit);
        QTest::newRow("a head over 64 KiB") << answerWithHeadOf(kHeadLimit + 1) << false << cutOff.arg(kHeadLimit);
    }
    void answersAreReadToTheirEnd()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, thenClose);
        QFETCH(QString, expected);
        peer->answerWith(answer, ScriptedPeer::Answering::AfterTheBody, thenClose);
        const auto watch = std::make_shared<DeviceWatch>();
        QCOMPARE(outcomeOf(upload(std::make_unique<PatternDevice>(watch, 1000))), expected);
    }

    // A server may refuse as soon as it has read the headers (a body too large, a token that has
    // expired) and read no more: the refusal ends the upload, well before the file is sent.
    void aRefusalBeforeTheBodyEndsTheUpload()
    {
        peer->answerWith("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\nContent-Length: 23\r\n"
                         "\r\n{\"detail\": \"Too large\"}",
                         ScriptedPeer::Answering::AfterTheHead);
        const auto watch = std::make_shared<DeviceWatch>();
        const qint64 size = qint64(1) << 32;
        QCOMPARE(outcomeOf(upload(std::make_unique<PatternDevice>(watch, size))),
                 QStringLiteral("HttpFailure 413: Payload Too Large"));
        QVERIFY2(watch->bytesRead < size / 16, qPrintable(QString::number(watch->bytesRead)));
        QVERIFY(!watch->open);
    }

    // A line break would end the header early and start one the caller never set.
    void aHeaderThatWouldBreakTheRequestIsNotSent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("a value with CR LF") << "ReqId"
                                            << "r1\r\nX-Injected: 1";
        QTest::newRow("a value with LF") << "ReqId"
                                         << "r1\nX-Injected: 1";
        QTest::newRow("a value with CR") << "ReqId"
                                         << "r1\rX-Injected: 1";
        QTest::newRow("a name with CR LF") << "X-Injected: 1\r\nReqId"
                                           << "r1";
        QTest::newRow("a name with a colon") << "X-Injected: 1"
                                             << "r1";
        QTest::newRow("no name") << ""
                                 << "r1";
    }
    void aHeaderThatWouldBreakTheRequestIsNotSent()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        peer->answerWith(okAnswer("{}"));
        const auto refused = std::make_shared<DeviceWatch>();
        const QString outcome = outcomeOf(upload(std::make_unique<PatternDevice>(refused, 1000), {{name, value}}));
        QVERIFY2(outcome.startsWith(QStringLiteral("HttpClientException: Refused to send the header")),
                 qPrintable(outcome));
        QVERIFY(!refused->open);
        // The peer takes connections in the order they come: the next upload's is its first.
        const auto sent = std::make_shared<DeviceWatch>();
        QCOMPARE(outcomeOf(upload(std::make_unique<PatternDevice>(sent, 1000))), QStringLiteral("json {}"));
        QCOMPARE(peer->connections(), 1);
        QVERIFY(!peer->received().contains("X-Injected"));
    }

    // The backend is spoken to over TLS, its certificate checked as Qt checks it by default.
    void theUploadGoesOverTls_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("a trusted certificate") << true;
        QTest::newRow("a certificate of no known authority") << false;
    }
    void theUploadGoesOverTls()
    {
        if (!QSslSocket::supportsSsl()) QSKIP("this system has no TLS library");
        // Schannel serves only a certificate whose key is in a Windows certificate store, which
        // the test's server, given a key in memory, does not have ("Failed to load certificate
        // chain"); the client's side of TLS is the same Qt call on every system.
        if (QSslSocket::activeBackend() == QLatin1String("schannel"))
            QSKIP("the Windows TLS backend cannot serve a certificate held in memory");
        QFETCH(bool, trusted);
        const QSslCertificate certificate(kPeerCertificate);
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(certificate);
        server.setPrivateKey(QSslKey(kPeerKey, QSsl::Ec));
        peer = std::make_unique<ScriptedPeer>(server);
        target = peer->url();
        peer->answerWith(okAnswer("{}"));
        const QSslConfiguration usual = QSslConfiguration::defaultConfiguration();
        const auto restore = qScopeGuard([usual] { QSslConfiguration::setDefaultConfiguration(usual); });
        if (trusted) {
            QSslConfiguration trusting = usual;
            trusting.addCaCertificate(certificate);
            QSslConfiguration::setDefaultConfiguration(trusting);
        }

        const auto watch = std::make_shared<DeviceWatch>();
        const QString outcome = outcomeOf(upload(std::make_unique<PatternDevice>(watch, 1'000'000)));
        if (trusted) {
            QCOMPARE(outcome, QStringLiteral("json {}"));
            QCOMPARE(watch->bytesRead, 1'000'000);
            QVERIFY(peer->received().startsWith(
                "POST /upload?kind=file HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(peer->port()) + "\r\n"));
            QVERIFY(peer->received().endsWith("--\r\n"));
        } else {
            QVERIFY2(outcome.startsWith(QStringLiteral("HttpClientException: ")), qPrintable(outcome));
            QCOMPARE(peer->received(), QByteArray());
        }
        QVERIFY(!watch->open);
    }

    // The caller removes or replaces the file next, which Windows refuses for a file still open.
    void theDeviceIsClosedWhenTheUploadEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("answered") << "answered"
                                  << "json {}";
        QTest::newRow("refused") << "refused"
                                 << "HttpFailure 500: Internal Server Error";
        QTest::newRow("refused before the body") << "refused early"
                                                 << "HttpFailure 401: Unauthorized";
        QTest::newRow("the connection refused") << "nothing listening"
                                                << "SocketException";
        QTest::newRow("another scheme") << "ftp"
                                        << "HttpClientException: Cannot post to <url>: only http and https are spoken";
        QTest::newRow("the device fails") << "device fails"
                                          << "HttpClientException: The disk went away";
        QTest::newRow("the device ends short")
            << "device ends short"
            << "HttpClientException: The content posted to <url> ended 200000 bytes before "
               "its size";
    }
    void theDeviceIsClosedWhenTheUploadEnds()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        qint64 size = 300'000;
        std::optional<qint64> endsAt;
        if (how == QLatin1String("answered")) {
            peer->answerWith(okAnswer("{}"));
        } else if (how == QLatin1String("refused")) {
            peer->answerWith("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
        } else if (how == QLatin1String("refused early")) {
            peer->answerWith("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n",
                             ScriptedPeer::Answering::AfterTheHead);
            size = qint64(1) << 32;
        } else if (how == QLatin1String("nothing listening")) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            target.setPort(closed.serverPort());
        } else if (how == QLatin1String("ftp")) {
            target.setScheme(QStringLiteral("ftp"));
        } else {
            peer->answerWith(okAnswer("{}"));
            endsAt = 100'000;
        }
        const auto watch = std::make_shared<DeviceWatch>();
        QCOMPARE(outcomeOf(upload(std::make_unique<PatternDevice>(watch, size, endsAt, how == "device fails"))),
                 expected);
        QVERIFY(!watch->open);
    }
};

QTEST_GUILESS_MAIN(UploadExchangeTest)
#include "test_upload_exchange.moc"
