// The WebSocket against frames a broken proxy or a hostile server could send, written byte for
// byte by a minimal server on loopback (a real backend cannot send invalid UTF-8, or announce a
// frame it never sends). A frame that does not read is dropped and logged in a bounded line;
// one Qt refuses (invalid UTF-8, over the limit) closes the channel, which reconnects later.
#include "services/networking/web_socket_service.h"

#include "services/networking/answer_limits.h"
#include "state/ipfs_file_notifier.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "support/log_capture.h"
#include "support/nested_json.h"
#include "utils/crypto.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

namespace {

// Installed as the WebSocket message limit in init. The over-limit rows size their payloads from
// it, so kMessageLimit + 1 gives 1,048,577 spaces, one byte past the limit.
constexpr qint64 kMessageLimit = 1024 * 1024;
// Request id of the upload that init lists as UploadingFile. The reconnection check sends a result
// for this id and expects the record to become an UploadedFile. The data rows quote the same id,
// so their frames name a record the list holds.
const QString kHeldReqId = QStringLiteral("5f0c7e2a-1b3d-4c5e-8f90-0a1b2c3d4e5f");

// Accepts one WebSocket at a time, whatever its handshake, and writes the frames it is given.
class FrameServer : public QObject {
public:
    // send ORs the opcode into the low bits of the first header byte, so a final Text frame starts
    // with 0x81 and a Continuation that is not final starts with 0x00.
    enum Opcode : quint8 { Continuation = 0x0, Text = 0x1, Binary = 0x2 };

    // Listens on an automatically chosen loopback port and hands each connection to accept. It
    // returns false if binding fails, and initTestCase checks that before it publishes baseUrl.
    bool listen()
    {
        // One newConnection signal may stand for several queued sockets, so the loop drains all of
        // them.
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) accept(socket);
        });
        return server_.listen(QHostAddress::LocalHost);
    }
    // The port is read from the server, so the URL is only meaningful after listen has succeeded.
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // Counts upgrades over the server's whole life, across tests. Callers therefore compare it
    // with a value read earlier, never with a fixed number.
    int handshakes() const { return handshakes_; }
    // client_ is a QPointer, so it reads null once the socket has deleted itself after
    // disconnecting, and connected() then returns false.
    bool connected() const { return client_ && client_->state() == QAbstractSocket::ConnectedState; }
    // Whether the client has ended the connection. Closing with a frame unread, it resets it,
    // which Wine reports to this end only when it writes: so a ping goes out first.
    bool closedByClient()
    {
        if (connected()) {
            client_->write(QByteArray("\x89\x00", 2));
            client_->flush();
        }
        // The state is read again after the ping is written and flushed, since the reset only
        // shows once this end has written.
        return !connected();
    }

    // One unmasked frame; `announced` puts another payload length in its header than it carries.
    void send(Opcode opcode, const QByteArray& payload, bool final = true, std::optional<quint64> announced = {})
    {
        // When announced is set, that length goes into the header while only payload's bytes
        // follow. For example, the 1 GiB row declares 1 << 30 bytes and sends none.
        const quint64 length = announced.value_or(quint64(payload.size()));
        QByteArray frame(1, char((final ? 0x80 : 0x00) | opcode));
        // Short lengths fit the second byte. Up to 65,535 uses marker 126 and two big-endian
        // bytes; beyond that, marker 127 and eight bytes, so 1 << 30 is written as 127 then 00 00
        // 00 00 40 00 00 00. The mask bit is never set.
        if (length < 126) {
            frame.append(char(length));
        } else if (length <= 0xFFFF) {
            frame.append(char(126));
            frame.append(char(length >> 8)).append(char(length & 0xFF));
        } else {
            frame.append(char(127));
            for (int shift = 56; shift >= 0; shift -= 8) frame.append(char((length >> shift) & 0xFF));
        }
        // Header and payload go out in one write. The bytes leave when the event loop next runs,
        // which the QTRY macros that follow provide.
        client_->write(frame + payload);
    }

private:
    // Each socket gets its own request buffer, shared with the lambda so it lives as long as the
    // connection. The upgrade is answered once the blank line ending the headers has arrived.
    void accept(QTcpSocket* socket)
    {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            // Once the headers are complete, every later read is WebSocket data from the client
            // and is thrown away unread.
            if (request->endsWith("\r\n\r\n")) {
                socket->readAll(); // frames of the client after the handshake: ignored
                return;
            }
            request->append(socket->readAll());
            // A request split over several reads waits here until its closing CRLF CRLF has
            // arrived.
            if (!request->endsWith("\r\n\r\n")) return;
            QByteArray key;
            // Header names match case-insensitively. mid(18) skips the 18 characters of
            // "sec-websocket-key:", and trimmed drops the space and the \r left by splitting on
            // \n.
            for (const QByteArray& line : request->split('\n'))
                if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
            // The accept value is the Base64 SHA-1 of the key joined to the GUID the WebSocket
            // handshake fixes. The client refuses the upgrade if this value is wrong.
            const QByteArray accept =
                QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                    .toBase64();
            socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: " +
                          accept + "\r\n\r\n");
            // Only the newest upgraded socket is kept, so after a reconnect send writes to the new
            // connection.
            client_ = socket;
            // The count rises only after the 101 reply is queued, so a QTRY on handshakes returns
            // only once the upgrade has been answered.
            ++handshakes_;
        });
        // A disconnected socket deletes itself, and client_ then clears through the QPointer.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer server_;
    QPointer<QTcpSocket> client_;
    int handshakes_ = 0;
};

// The upload record init lists under kHeldReqId, in its uploading state and keyed to the user's
// own public key.
UploadingFile heldUpload(const UnlockedUserAuth& user)
{
    return UploadingFile({.reqId = kHeldReqId,
                          .fullpath = QStringLiteral("/held.txt"),
                          .encryptedFilepath = QStringLiteral("ENC"),
                          .singleHash = QStringLiteral("SINGLE"),
                          .hash = QStringLiteral("DOUBLE"),
                          .salt = QStringLiteral("SALT"),
                          .encryptedTempFile = QStringLiteral("ENC"),
                          .encryptionCorrespondingPubkey = user.publicKey()});
}

// A result from another device for `reqId`, as the backend words it.
QByteArray resultFrom(const UnlockedUserAuth& user, const QString& reqId)
{
    // Serialised as compact JSON text. The path is encrypted under the user's dek and the key is
    // the user's public key, so the frame reads as a result for the user's own vault.
    return QByteArray::fromStdString(Json{
        {"reqId", reqId.toStdString()},
        {"hash", "HASH"},
        {"salt", "SALT"},
        {"cid", "bafkreisentinel"},
        {"fileSizeBytes", 1234},
        {"requestedAt", 1767225600000LL},
        {"fullpath", ""},
        {"encryptedFilepath", encryptString(user.dek(), QStringLiteral("/sentinel")).toStdString()},
        {"encryptionCorrespondingPubkey", user.publicKey().toStdString()},
        {"runtimeType", "default"},
        {"shared", false}}.dump());
}

} // namespace

// Each test starts from a new container whose WebSocket has finished one handshake with the
// FrameServer. The server and user last for the whole run; the container is rebuilt in every init.
class WebSocketFramesTest : public QObject {
    Q_OBJECT

    FrameServer server;
    // Handed to each container. Advancing it is what lets a closed channel reconnect, with no real
    // waiting.
    FakeClock clock;
    std::unique_ptr<ProviderContainer> container;
    // Replaced in initTestCase by keys derived from a freshly generated phrase.
    UnlockedUserAuth user = UnlockedUserAuth({});

    WebSocketService& ws() { return container->read(wsProvider); }
    IpfsFileNotifier& files() { return container->read(ipfsFileProvider); }
    // Returns null while the list has no record for reqId. requireValue assumes the list holds
    // data, which init sets up.
    const IpfsFile* file(const QString& reqId) { return files().state().requireValue().find(reqId); }

private slots:
    void initTestCase()
    {
        // Listening must come first, because the port in baseUrl is only known after it.
        QVERIFY(server.listen());
        // The base URL must be in the environment before any container is built, so the client
        // dials this loopback server.
        qputenv("VANDREL_BASE_URL", server.baseUrl().toUtf8());
        // A new phrase each run serves as the dek, and its key pair gives the public key.
        const QString phrase = Bip39Service().generateMnemonic();
        user = UnlockedUserAuth({.dek = phrase,
                                 .publicKey = getKeyPairFromMnemonic(phrase).address,
                                 .username = QStringLiteral("frames"),
                                 .token = QStringLiteral("token")});
    }

    void init()
    {
        // The WebSocket message limit is set to kMessageLimit so the over-limit rows can be sized
        // from it. The other two limits are fixed at 1 << 20.
        container = makeContainer(clock, {answerLimitsProvider.overrideWith([](Reader) {
                                      return AnswerLimits{.jsonBytes = 1 << 20,
                                                          .webSocketMessageBytes = kMessageLimit,
                                                          .downloadBytes = 1 << 20};
                                  })});
        unlock(*container, user);
        // The list starts as empty data rather than loading, so requireValue works and the held
        // upload becomes its only record.
        files().setState(AsyncValue<IpfsFileMap>::data(IpfsFileMap()));
        files().updateFile(heldUpload(user));
        // The count is read before init so that the QTRY below waits for exactly the handshake
        // this container makes.
        const int before = server.handshakes();
        awaitTask(ws().init());
        QTRY_COMPARE(server.handshakes(), before + 1);
    }

    void cleanup()
    {
        // The service disconnects before the container holding it is destroyed.
        awaitTask(ws().disconnect());
        container.reset();
    }

    void framesThatDoNotReadAreDropped_data()
    {
        // Each row pairs a text payload that must not change the list with the log line it must
        // produce. Only the long frame without a request id logs "Did not process message".
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("line");
        const QString dropped = QStringLiteral("Dropped WebSocket message");
        QTest::newRow("lists 7,000 deep (14 KB)") << nestedJson(7'000, false) << dropped;
        QTest::newRow("lists 100,000 deep") << nestedJson(100'000, false) << dropped;
        QTest::newRow("maps 100,000 deep") << nestedJson(100'000, true) << dropped;
        QTest::newRow("a number out of range")
            << QByteArray(R"({"reqId": "5f0c7e2a-1b3d-4c5e-8f90-0a1b2c3d4e5f", "fileSizeBytes": 1e400})") << dropped;
        QTest::newRow("missing keys") << QByteArray(R"({"reqId": "5f0c7e2a-1b3d-4c5e-8f90-0a1b2c3d4e5f"})") << dropped;
        QTest::newRow("wrong types") << QByteArray(R"({"reqId": 5, "shared": "yes"})") << dropped;
        QTest::newRow("a list") << QByteArray("[1, 2]") << dropped;
        QTest::newRow("a long frame without a request id")
            << "{\"status\": \"" + QByteArray(200'000, 'x') + "\"}" << QStringLiteral("Did not process message");
        // The string is never closed, so the payload breaks off mid-JSON.
        QTest::newRow("a long frame that is not JSON") << "{\"reqId\": \"" + QByteArray(200'000, 'x') << dropped;
        // Exactly 900,001 bytes (3 × 299,999 + 4), under kMessageLimit. Qt therefore delivers it,
        // and the client's own reading has to drop it.
        QTest::newRow("300,000 empty maps") << "[" + QByteArray("{},").repeated(299'999) + "{}]" << dropped;
    }
    void framesThatDoNotReadAreDropped()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, line);
        LogCapture log;
        // Snapshot taken before the bad frame, so the later comparison shows that next is the only
        // addition.
        const IpfsFileMap before = files().state().requireValue();
        server.send(FrameServer::Text, frame);
        // A frame after it is still applied: the channel goes on.
        const QString next = QStringLiteral("00000000-0000-4000-8000-000000000001");
        // Sent on the same socket after the bad frame. Waiting for next to be applied therefore
        // also means the bad frame was handled first.
        server.send(FrameServer::Text, resultFrom(user, next));
        QTRY_VERIFY(file(next));
        QVERIFY(server.connected());

        IpfsFileMap after = files().state().requireValue();
        after.remove(next);
        QCOMPARE(after, before);
        // On failure, the captured log is printed, cut to 2000 characters.
        QVERIFY2(log.contains(line), qPrintable(log.lines().join(u'\n').left(2000)));
        // No logged line may carry a 200,000-byte payload whole; each must stay under 1000
        // characters.
        for (const QString& logged : log.lines()) QVERIFY2(logged.size() < 1000, qPrintable(logged.left(1000)));
        // A dropped frame must not log the user out.
        QVERIFY(container->read(userAuthProvider).isUnlocked());
    }

    void framesQtRefusesCloseTheChannel_data()
    {
        // Each row is a list of payloads sent as one message, with an optional false length put in
        // every header.
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::addColumn<std::optional<quint64>>("announced");
        // Three pieces of 409,600 bytes are each under kMessageLimit but add up to 1,228,800, over
        // it.
        const QByteArray piece(400 * 1024, 'x');
        QTest::newRow("invalid UTF-8") << QList<QByteArray>{"{\"reqId\": \"\xc3\x28\"}"} << std::optional<quint64>();
        QTest::newRow("a frame over the limit")
            << QList<QByteArray>{QByteArray(kMessageLimit + 1, ' ')} << std::optional<quint64>();
        // The header claims 1 << 30 bytes and none follow; the test expects the client to close
        // the channel anyway.
        QTest::newRow("a frame of 1 GiB announced and never sent")
            << QList<QByteArray>{QByteArray()} << std::optional<quint64>(quint64(1) << 30);
        QTest::newRow("a message over the limit in frames under it")
            << QList<QByteArray>{piece, piece, piece} << std::optional<quint64>();
        QTest::newRow("2,000,000 empty maps")
            << QList<QByteArray>{"[" + QByteArray("{},").repeated(1'999'999) + "{}]"} << std::optional<quint64>();
    }
    void framesQtRefusesCloseTheChannel()
    {
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(std::optional<quint64>, announced);
        const IpfsFileMap before = files().state().requireValue();
        // The first payload opens a Text message and later ones continue it. Only the last payload
        // sets FIN, so the three pieces arrive as one message.
        for (qsizetype i = 0; i < payloads.size(); ++i) {
            const auto opcode = i == 0 ? FrameServer::Text : FrameServer::Continuation;
            server.send(opcode, payloads[i], i == payloads.size() - 1, announced);
        }
        // Polled, because each call writes a ping and the reset only shows after a write.
        QTRY_VERIFY(server.closedByClient());
        // The refused message left the list as it was.
        QCOMPARE(files().state().requireValue(), before);

        // The channel comes back, and what it reports is applied again.
        const int handshakes = server.handshakes();
        // Advancing the fake clock by 20 s lets the reconnection fire. The next line waits for
        // exactly one new handshake.
        clock.advance(20s);
        QTRY_COMPARE(server.handshakes(), handshakes + 1);
        // A result for the held upload sent on the new connection must turn that record into an
        // UploadedFile.
        server.send(FrameServer::Text, resultFrom(user, kHeldReqId));
        QTRY_VERIFY(std::holds_alternative<UploadedFile>(file(kHeldReqId)->variant()));
    }
};

QTEST_GUILESS_MAIN(WebSocketFramesTest)
#include "test_web_socket_frames.moc"
