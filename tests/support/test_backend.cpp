/*
 * Runs a local HTTP and WebSocket server for tests, and a BackendState holding the fake backend's
 * data answers its requests. Each request is recorded, then matched by path against the queued
 * faults. With no fault the state answers it; with one, the socket gets canned bytes, an endless
 * stream or a close, or it is held for releaseHeld. Upgrades to kWebSocketPath go through
 * handshake and then acceptWebSockets, which files each authorized socket under its username.
 * Pushes from the state, such as upload results steered by queued outcomes, and frames a test
 * sends go to that user's open sockets or wait for its next connection.
 */
#include "support/test_backend.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <deque>

namespace vandrel {

using backend::PendingUpload;
using backend::Push;

namespace {

// Matches the path itself or anything under it: pattern /files matches /files and /files/abc but
// not /filesystem.
bool pathMatches(const QString& pattern, const QString& path)
{
    return path == pattern || path.startsWith(pattern + QLatin1Char('/'));
}

// Methods outside this list are recorded as UNKNOWN.
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

// QAbstractHttpServer hands over the socket with each request, which the faults need:
// arbitrary reason phrases, closing without an answer, answering later.
class Server final : public QAbstractHttpServer {
public:
    std::function<void(const QHttpServerRequest&, QTcpSocket*)> onRequest;

protected:
    // Returning true claims every request, so the server's own routing and missingHandler never
    // answer; onRequest must be set before the first request arrives, as the constructor does.
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        onRequest(request, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}
};

} // namespace

struct TestBackend::Private {
    struct Fault {
        enum Kind { Answer, AnswerThenClose, Endless, Close, Hold } kind;
        QString path;
        QByteArray bytes; // the answer, or what precedes the endless part
        int remaining;
        QByteArray repeated = {}; // written again and again after `bytes`
    };
    struct HeldRequest {
        ReceivedRequest request;
        QPointer<QTcpSocket> socket;
    };
    struct Frame {
        QByteArray payload;
        bool binary;
    };
    struct Connection {
        QString username;
        QWebSocket* socket;
    };

    // ownClock is declared before clock, and clock before state. So when no clock is given, the
    // SystemClock exists before clock binds to it, and state is built on the bound clock.
    explicit Private(TestBackend* owner, Clock* givenClock)
        : q(owner), ownClock(givenClock ? nullptr : std::make_unique<SystemClock>()),
          clock(givenClock ? *givenClock : *ownClock), state(clock)
    {}

    TestBackend* q;
    std::unique_ptr<Clock> ownClock;
    Clock& clock;
    backend::BackendState state;
    Server server;
    quint16 port = 0;
    bool recording = true;
    QList<ReceivedRequest> requests;
    std::vector<Fault> faults;
    QList<HeldRequest> held;
    std::deque<QPair<UploadOutcome, QString>> outcomes;
    QList<PendingUpload> heldUploads;
    QList<Connection> connections;
    QHash<QString, QList<Frame>> waitingFrames; // username -> frames for its next connection
    QList<QPair<QString, QString>> sentTexts;
    // Counts every socket ever accepted; unlike webSocketCount it never goes down when a
    // connection ends.
    int accepted = 0;

    ReceivedRequest record(const QHttpServerRequest& request)
    {
        ReceivedRequest received{methodName(request.method()),
                                 request.url().path(),
                                 QUrlQuery(request.url()),
                                 request.headers(),
                                 request.body(),
                                 clock.now()};
        // With recording off the request is still returned and requestReceived still fires; only
        // the log skips it.
        if (recording) requests.append(received);
        emit q->requestReceived(received.path);
        return received;
    }

    std::optional<Fault> takeFault(const QString& path)
    {
        for (auto it = faults.begin(); it != faults.end(); ++it) {
            if (!pathMatches(it->path, path)) continue;
            Fault fault = *it;
            // Faults are tried in the order they were added, and the copy is taken before erase
            // invalidates the iterator. With times 2 the first match leaves 1 and keeps the fault,
            // and the second reaches 0 and removes it. A times of 0 or below never counts down, so
            // that fault stays until clearFaults.
            if (it->remaining > 0 && --it->remaining == 0) faults.erase(it);
            return fault;
        }
        return std::nullopt;
    }

    void onRequest(const QHttpServerRequest& raw, QTcpSocket* socket)
    {
        const ReceivedRequest request = record(raw);
        // The fault is taken before the WebSocket check, so a fault queued for kWebSocketPath is
        // used up by the handshake whatever its kind.
        const auto fault = takeFault(request.path);
        if (request.path == kWebSocketPath) {
            handshake(request, fault, socket);
            return;
        }
        if (!fault) {
            respond(request, socket);
            return;
        }
        switch (fault->kind) {
        // Answer writes the canned bytes and leaves the connection open; AnswerThenClose closes
        // after them.
        case Fault::Answer:
            socket->write(fault->bytes);
            break;
        case Fault::AnswerThenClose:
            socket->write(fault->bytes);
            socket->disconnectFromHost();
            break;
        case Fault::Endless:
            writeEndlessly(socket, fault->bytes, fault->repeated);
            break;
        case Fault::Close:
            socket->disconnectFromHost();
            break;
        case Fault::Hold:
            // The socket is kept behind a QPointer, so if the client drops a held connection, a
            // null socket is left rather than a dangling one.
            held.append({request, socket});
            emit q->requestHeld(request.path);
            break;
        }
    }

    // Keeps a few chunks queued while the client reads, so the answer goes on for as long as the
    // connection does. The chunks are topped up by a timer, not on each write: this server shares
    // the client's thread, and on Windows a writer that refills on every write keeps the thread's
    // message queue from ever running dry, and with it the client from ever taking what its
    // network thread has read (Qt hands queued events over only then), while that thread reads on
    // without end. A server elsewhere leaves the client's queue alone.
    static void writeEndlessly(QTcpSocket* socket, const QByteArray& start, const QByteArray& repeated)
    {
        socket->write(start);
        // With nothing to repeat, only start is written and the connection simply stays open.
        if (repeated.isEmpty()) return;
        // Copies of repeated fill about 64 KiB: the 19-byte filler header gives 3449 copies, 65531
        // bytes; a pattern longer than 65536 bytes is used once.
        const QByteArray chunk = repeated.repeated(qMax<qsizetype>(1, 65536 / repeated.size()));
        // The timer is a child of the socket, so it stops when the socket is destroyed; while
        // connected, each tick refills up to sixteen queued chunks.
        auto* refill = new QTimer(socket);
        refill->setInterval(1);
        QObject::connect(refill, &QTimer::timeout, socket, [socket, chunk] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 16 * chunk.size())
                socket->write(chunk);
        });
        refill->start();
    }

    // Writing nothing lets the server go on with the upgrade; a refusal is written and the
    // socket closed, and the half-made WebSocket is dropped in acceptWebSockets().
    void handshake(const ReceivedRequest& request, const std::optional<Fault>& fault, QTcpSocket* socket)
    {
        QByteArray refusal;
        // A request to the WebSocket path without an Upgrade: websocket header gets a 426 answer;
        // the header value is compared case-insensitively.
        if (request.header("Upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
            socket->write(BackendAnswer::refusal(426, QStringLiteral("Upgrade Required")).toHttp());
            return;
        }
        if (fault && fault->kind == Fault::Answer) {
            refusal = fault->bytes;
        } else if (fault && fault->kind == Fault::Close) {
            socket->disconnectFromHost();
            return;
        } else if (!state.usernameForAuthorization(request.header("Authorization"))) {
            refusal = BackendAnswer::refusal(401, QStringLiteral("Not authenticated")).toHttp();
        } else {
            return; // a held handshake is not held: the upgrade cannot wait
        }
        socket->write(refusal);
        socket->disconnectFromHost();
    }

    void respond(const ReceivedRequest& request, QTcpSocket* socket)
    {
        // state.handle may call uploadAccepted before returning. A null socket, left by a held
        // request whose client went away, still has its request handled but gets no answer
        // written.
        const BackendAnswer answer = state.handle(request);
        if (socket) socket->write(answer.toHttp());
    }

    // Runs inside state.handle(), before the upload's answer is written.
    void uploadAccepted(const PendingUpload& upload)
    {
        emit q->uploadAccepted(upload.transaction.reqId);
        UploadOutcome outcome = UploadOutcome::Deliver;
        QString failure;
        // Outcomes from setNextUploadOutcome apply to accepted uploads one each, in the order they
        // were set; with none queued, the upload is delivered.
        if (!outcomes.empty()) {
            std::tie(outcome, failure) = outcomes.front();
            outcomes.pop_front();
        }
        switch (outcome) {
        case UploadOutcome::Deliver:
            // Delivery waits one turn of the event loop, so the push follows the upload's HTTP
            // answer, which is written after this returns. With q as context, the call is dropped
            // if the backend is destroyed first.
            QTimer::singleShot(0, q, [this, upload] { send(state.completeUpload(upload)); });
            break;
        case UploadOutcome::Hold:
            heldUploads.append(upload);
            break;
        case UploadOutcome::Drop:
            // Drop completes the upload in the state but sends none of the pushes it returns.
            state.completeUpload(upload);
            break;
        case UploadOutcome::Fail:
            QTimer::singleShot(0, q, [this, upload, failure] { send(state.failUpload(upload, failure)); });
            break;
        }
    }

    void send(const QList<Push>& pushes)
    {
        for (const Push& push : pushes) deliver(push.username, {toJsonBytes(push.message), false});
    }

    void deliver(const QString& username, const Frame& frame)
    {
        bool sent = false;
        // Every open connection of the user gets the frame; only text frames are logged in
        // sentTexts and signalled.
        for (const Connection& connection : connections) {
            if (connection.username != username) continue;
            sent = true;
            if (frame.binary) {
                connection.socket->sendBinaryMessage(frame.payload);
                continue;
            }
            const QString text = QString::fromUtf8(frame.payload);
            connection.socket->sendTextMessage(text);
            sentTexts.append({username, text});
            emit q->webSocketTextSent(username, text);
        }
        // With no connection, the frame waits in order for the user's next accepted socket.
        if (!sent) waitingFrames[username].append(frame);
    }

    void acceptWebSockets()
    {
        while (server.hasPendingWebSocketConnections()) {
            std::unique_ptr<QWebSocket> socket = server.nextPendingWebSocketConnection();
            // Authorization is checked again on the socket's own request; a socket already
            // disconnected or with no known user is aborted and deleted later.
            const auto username = state.usernameForAuthorization(socket->request().rawHeader("Authorization"));
            if (socket->state() != QAbstractSocket::ConnectedState || !username) {
                socket->abort();
                socket.release()->deleteLater();
                continue;
            }
            QWebSocket* open = socket.release();
            open->setParent(q);
            connections.append({*username, open});
            ++accepted;
            QObject::connect(open, &QWebSocket::disconnected, q, [this, open] {
                // The socket is found by pointer because the list may have changed since it was
                // added.
                const auto it = std::find_if(connections.begin(), connections.end(),
                                             [open](const Connection& c) { return c.socket == open; });
                if (it == connections.end()) return;
                const QString name = it->username;
                connections.erase(it);
                open->deleteLater();
                emit q->webSocketDisconnected(name);
            });
            emit q->webSocketConnected(*username);
            for (const Frame& frame : waitingFrames.take(*username)) deliver(*username, frame);
        }
    }
};

TestBackend::TestBackend(Clock* clock, QObject* parent) : QObject(parent), d(std::make_unique<Private>(this, clock))
{
    d->server.onRequest = [this](const QHttpServerRequest& request, QTcpSocket* socket) {
        d->onRequest(request, socket);
    };
    d->state.onUploadAccepted = [this](const PendingUpload& upload) { d->uploadAccepted(upload); };
    d->state.onSmsSent = [this](const QString& phone, const QString& code) { emit smsSent(phone, code); };
    // Connected before listening, or the server refuses every upgrade.
    connect(&d->server, &QAbstractHttpServer::newWebSocketConnection, this, [this] { d->acceptWebSockets(); });
}

TestBackend::~TestBackend()
{
    // Sockets are children of the backend and are destroyed by QObject's destructor after d is
    // gone; cutting their signals to this first keeps the disconnected handler from touching the
    // freed d.
    for (const auto& connection : d->connections) connection.socket->disconnect(this);
}

bool TestBackend::listen(quint16 port)
{
    // Port 0 lets the system choose a free port; listen reports 0 on failure, which is what the
    // return value tests.
    d->port = d->server.listen(QHostAddress::LocalHost, port);
    return d->port != 0;
}

quint16 TestBackend::port() const
{
    return d->port;
}

QString TestBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

QString TestBackend::gatewayUrl() const
{
    return baseUrl();
}

QString TestBackend::lookupUrl() const
{
    return baseUrl() + QStringLiteral("/lookup");
}

QString TestBackend::webSocketUrl() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(d->port) + kWebSocketPath;
}

backend::BackendState& TestBackend::state()
{
    return d->state;
}

QString TestBackend::lastSmsCode(const QString& phoneOrUsername) const
{
    return d->state.lastSmsCode(phoneOrUsername);
}

void TestBackend::answerNext(const QString& path, const BackendAnswer& answer, int times)
{
    d->faults.push_back({Private::Fault::Answer, path, answer.toHttp(), times});
}

void TestBackend::answerEndlesslyNext(const QString& path, const BackendAnswer& answer,
                                      std::optional<qint64> announcedLength, int times)
{
    // With announcedLength nothing repeats, so only the head is written and the connection stays
    // open; without it, the answer's body is written again and again after the head.
    d->faults.push_back({Private::Fault::Endless, path, answer.head(announcedLength), times,
                         announcedLength ? QByteArray() : answer.body});
}

void TestBackend::answerWithEndlessHeadNext(const QString& path, int times)
{
    // The status line is followed by one header line repeated without end, so the head never
    // finishes.
    d->faults.push_back({Private::Fault::Endless, path, "HTTP/1.1 200 OK\r\n", times, "X-Filler: endless\r\n"});
}

void TestBackend::answerRawThenCloseNext(const QString& path, const QByteArray& bytes, int times)
{
    d->faults.push_back({Private::Fault::AnswerThenClose, path, bytes, times});
}

void TestBackend::closeConnectionNext(const QString& path, int times)
{
    d->faults.push_back({Private::Fault::Close, path, {}, times});
}

void TestBackend::holdNext(const QString& path, int times)
{
    d->faults.push_back({Private::Fault::Hold, path, {}, times});
}

int TestBackend::heldCount() const
{
    return int(d->held.size());
}

void TestBackend::releaseHeld()
{
    // The list is emptied before answering, so heldCount is zero from here on; each held request
    // is now handled by the state.
    for (const auto& held : std::exchange(d->held, {})) d->respond(held.request, held.socket);
}

void TestBackend::clearFaults()
{
    d->faults.clear();
}

void TestBackend::setNextUploadOutcome(UploadOutcome outcome, const QString& failure)
{
    d->outcomes.push_back({outcome, failure});
}

int TestBackend::heldUploadResultCount() const
{
    return int(d->heldUploads.size());
}

void TestBackend::releaseUploadResults()
{
    // Held uploads are completed and their pushes sent at once, not on a later turn of the loop.
    for (const auto& upload : std::exchange(d->heldUploads, {})) d->send(d->state.completeUpload(upload));
}

void TestBackend::closeWebSockets()
{
    const auto open = d->connections; // closing may end a connection at once, editing the list
    for (const auto& connection : open)
        connection.socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("server closing"));
}

void TestBackend::sendWebSocketText(const QString& username, const QString& text)
{
    // Text or binary frames for a user with no open socket wait for that user's next connection.
    d->deliver(username, {text.toUtf8(), false});
}

void TestBackend::sendWebSocketBinary(const QString& username, const QByteArray& bytes)
{
    d->deliver(username, {bytes, true});
}

int TestBackend::webSocketCount() const
{
    return int(d->connections.size());
}

int TestBackend::webSocketsAccepted() const
{
    return d->accepted;
}

QList<QPair<QString, QString>> TestBackend::sentWebSocketTexts() const
{
    return d->sentTexts;
}

const QList<ReceivedRequest>& TestBackend::requests() const
{
    return d->requests;
}

QList<ReceivedRequest> TestBackend::requestsTo(const QString& path) const
{
    QList<ReceivedRequest> matching;
    for (const auto& request : d->requests) {
        // Uses the same prefix rule as faults, so /files also collects requests to /files/abc.
        if (pathMatches(path, request.path)) matching.append(request);
    }
    return matching;
}

void TestBackend::clearRequests()
{
    d->requests.clear();
}

void TestBackend::setRecording(bool on)
{
    d->recording = on;
}

} // namespace vandrel
