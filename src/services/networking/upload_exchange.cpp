#include "services/networking/upload_exchange.h"

#include "platform/change_notifier.h"
#include "platform/deleted_later.h"
#include "services/networking/transport_failure.h"
#include "utils/exceptions.h"

#include <QCoroSignal>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace vandrel {

namespace {

constexpr qint64 kReadBytes = 64 * 1024;      // one read of a part's device
constexpr qint64 kQueuedBytes = 256 * 1024;   // what the socket may hold before the next read
constexpr qint64 kBytesPerTurn = 1024 * 1024; // what is sent before the event loop turns again
constexpr qint64 kHeadBytes = 64 * 1024;      // the answer's status line and headers, and its trailers

bool breaksTheLine(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

// The headers as request lines. A name or value that would end its line, or a name that is no
// name, could make the backend read a header the caller never set: none is sent.
QByteArray headerLines(const HttpParams& headers)
{
    QByteArray lines;
    for (const auto& [name, value] : headers) {
        const QByteArray nameBytes = name.toUtf8();
        const QByteArray valueBytes = value.toUtf8();
        if (nameBytes.isEmpty() || nameBytes.contains(':') || breaksTheLine(nameBytes) || breaksTheLine(valueBytes))
            throw HttpClientException(
                QStringLiteral("Refused to send the header \"%1\": a header is one line of a name and a value")
                    .arg(QString::fromUtf8(nameBytes).simplified()));
        lines += nameBytes + ": " + valueBytes + "\r\n";
    }
    return lines;
}

// Qt's form: a fixed start and 32 random characters that need no quoting.
QByteArray newBoundary()
{
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    return "boundary_.oOo._" + random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

int defaultPortOf(const QUrl& url)
{
    if (url.scheme() == QLatin1String("http")) return 80;
    if (url.scheme() == QLatin1String("https")) return 443;
    throw HttpClientException(QStringLiteral("Cannot post to %1: only http and https are spoken")
                                  .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
}

QByteArray hostHeaderOf(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = '[' + host + ']';
    if (url.port() != -1 && url.port() != defaultPortOf(url)) host += ':' + QByteArray::number(url.port());
    return host;
}

QByteArray requestTargetOf(const QUrl& url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

// One HTTP/1.1 exchange: the request written as the socket takes it, the answer read as it
// comes. Ends once, on the first of: the whole 200 answer, an answer's head of another status,
// a failure of the connection, the devices or the answer's form.
class UploadExchange final : public QObject {
public:
    UploadExchange(MultipartRequest request, qint64 answerLimit)
        : request_(std::move(request)), url_(request_.url.toDisplayString(QUrl::RemoveUserInfo)),
          answerLimit_(answerLimit), bodyLeft_(answerLimit)
    {}

    // Checks the request and connects; the exchange may end before this returns.
    void start()
    {
        guarded([this] {
            const int port = request_.url.port(defaultPortOf(request_.url));
            queueRequest();
            connectTo(port);
        });
    }

    bool hasEnded() const { return ended_; }
    ChangeNotifier* endNotifier() { return &endNotifier_; }

    // The body of the 200 answer; raises what ended the exchange otherwise.
    QByteArray takeBody()
    {
        if (failure_) std::rethrow_exception(failure_);
        return std::move(body_);
    }

private:
    // A stretch of the request: text, or what is left of a part's device.
    struct Piece {
        QByteArray text;
        QIODevice* device = nullptr;
        qint64 left = 0;
    };
    enum class Reading { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClose };

    template <typename Step>
    void guarded(Step step)
    {
        if (ended_) return;
        try {
            step();
        } catch (...) {
            end(std::current_exception());
        }
    }

    void end(std::exception_ptr failure)
    {
        if (ended_) return;
        ended_ = true;
        failure_ = std::move(failure);
        // Nothing more is written or read; the socket goes with the exchange.
        if (socket_) socket_->disconnect(this);
        // Closed now, though the devices go later with the exchange: the caller removes the file
        // next, which Windows refuses for a file still open.
        for (MultipartFilePart& part : request_.parts)
            if (part.content) part.content->close();
        emit endNotifier_.changed();
    }

    void queueRequest()
    {
        const QByteArray boundary = newBoundary();
        QByteArray text;
        for (MultipartFilePart& part : request_.parts) {
            QIODevice* device = part.content.get();
            if (!device || !device->isReadable() || device->isSequential())
                throw HttpClientException(
                    QStringLiteral("Cannot post to %1: a part's content is not an open device of known size")
                        .arg(url_));
            text += "--" + boundary + "\r\n" + headerLines(part.headers) + "\r\n";
            pieces_.push_back({std::exchange(text, {}), nullptr, 0});
            pieces_.push_back({{}, device, device->size() - device->pos()});
            text = "\r\n";
        }
        text += "--" + boundary + "--\r\n";
        pieces_.push_back({text, nullptr, 0});

        qint64 contentLength = 0;
        for (const Piece& piece : pieces_) contentLength += piece.device ? piece.left : piece.text.size();
        const QByteArray head =
            "POST " + requestTargetOf(request_.url) + " HTTP/1.1\r\nHost: " + hostHeaderOf(request_.url) + "\r\n" +
            headerLines(request_.headers) + "Content-Type: multipart/form-data; boundary=\"" + boundary +
            "\"\r\nContent-Length: " + QByteArray::number(contentLength) + "\r\nConnection: close\r\n\r\n";
        pieces_.front().text.prepend(head);
    }

    void connectTo(int port)
    {
        const QString host = request_.url.host();
        if (request_.url.scheme() == QLatin1String("https")) {
            if (!QSslSocket::supportsSsl())
                throw HttpClientException(QStringLiteral("Cannot post to %1: no TLS library is available").arg(url_));
            tls_ = new QSslSocket(this);
            socket_ = tls_;
            listen();
            connect(tls_, &QSslSocket::encrypted, this, [this] { guarded([this] { write(); }); });
            connect(tls_, &QSslSocket::encryptedBytesWritten, this, [this] { guarded([this] { write(); }); });
            tls_->connectToHostEncrypted(host, quint16(port));
        } else {
            socket_ = new QTcpSocket(this);
            listen();
            connect(socket_, &QAbstractSocket::connected, this, [this] { guarded([this] { write(); }); });
            socket_->connectToHost(host, quint16(port));
        }
    }

    void listen()
    {
        // The last pieces of the body are small: they go out at once, not after the peer's
        // acknowledgement of the previous ones.
        connect(socket_, &QAbstractSocket::connected, this,
                [this] { socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        connect(socket_, &QAbstractSocket::bytesWritten, this, [this] { guarded([this] { write(); }); });
        connect(socket_, &QAbstractSocket::readyRead, this, [this] { guarded([this] { read(); }); });
        connect(socket_, &QAbstractSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) { guarded([this, error] { connectionEnded(error); }); });
        connect(socket_, &QAbstractSocket::disconnected, this,
                [this] { guarded([this] { connectionEnded(QAbstractSocket::RemoteHostClosedError); }); });
    }

    qint64 queued() const { return socket_->bytesToWrite() + (tls_ ? tls_->encryptedBytesToWrite() : 0); }

    // Tops the socket up to a few reads of the devices and hands the kernel what it takes at
    // once, again and again up to 1 MiB before the event loop turns: a turn of the loop for each
    // read costs the transfer its pace on a busy machine. What the kernel leaves queued brings
    // the socket's next bytesWritten, and with it this again.
    void write()
    {
        if (writing_ || (tls_ && !tls_->isEncrypted())) return; // re-entered from flush()
        const QScopedValueRollback writing(writing_, true);
        for (qint64 budget = kBytesPerTurn;;) {
            queueReads();
            const qint64 before = queued();
            if (before == 0 || budget <= 0) return;
            socket_->flush(); // may end the exchange, with a write that fails
            const qint64 sent = before - queued();
            if (ended_ || sent <= 0) return;
            budget -= sent;
        }
    }

    void queueReads()
    {
        while (next_ < pieces_.size() && queued() < kQueuedBytes) {
            Piece& piece = pieces_[next_];
            if (!piece.device || piece.left == 0) {
                if (!piece.text.isEmpty()) socket_->write(piece.text);
                ++next_;
                continue;
            }
            QByteArray chunk(std::min(kReadBytes, piece.left), Qt::Uninitialized);
            const qint64 got = piece.device->read(chunk.data(), chunk.size());
            if (got < 0) throw HttpClientException(piece.device->errorString());
            if (got == 0)
                throw HttpClientException(QStringLiteral("The content posted to %1 ended %2 bytes before its size")
                                              .arg(url_)
                                              .arg(piece.left));
            chunk.truncate(got);
            socket_->write(chunk);
            piece.left -= got;
        }
    }

    void read()
    {
        received_ += socket_->readAll();
        while (!ended_ && readStep()) {}
    }

    // Takes what it can of what has come; false once it needs more.
    bool readStep()
    {
        switch (reading_) {
        case Reading::Head:
            return readHeadLine();
        case Reading::Length:
            return readLengthBody();
        case Reading::ChunkSize:
            return readChunkSize();
        case Reading::ChunkData:
            return readChunkData();
        case Reading::ChunkEnd:
            return readChunkEnd();
        case Reading::Trailers:
            return readTrailer();
        case Reading::UntilClose:
            body_ += std::exchange(received_, {});
            if (body_.size() > answerLimit_) throw answerCutOff(url_, answerLimit_);
            return false;
        }
        return false;
    }

    // The next line without its CRLF, once it has come whole. `left` is what the limit of
    // `limit` bytes leaves of the head or the body; the line and its CRLF count against it.
    std::optional<QByteArray> takeLine(qint64& left, qint64 limit)
    {
        const qsizetype end = received_.indexOf("\r\n");
        if ((end < 0 ? received_.size() : end + 2) > left) throw answerCutOff(url_, limit);
        if (end < 0) return std::nullopt;
        left -= end + 2;
        QByteArray line = received_.first(end);
        received_.remove(0, end + 2);
        return line;
    }

    HttpClientException malformed(const QString& what) const
    {
        return HttpClientException(QStringLiteral("The answer of %1 is malformed: %2").arg(url_, what));
    }

    bool readHeadLine()
    {
        const std::optional<QByteArray> line = takeLine(headLeft_, kHeadBytes);
        if (!line) return false;
        if (status_ == 0)
            readStatusLine(*line);
        else if (line->isEmpty())
            headEnded();
        else
            readHeader(*line);
        return true;
    }

    void readStatusLine(const QByteArray& line)
    {
        static const QRegularExpression form(QStringLiteral("^HTTP/1\\.\\d (\\d{3})(?: (.*))?\\z"));
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(line));
        if (!match.hasMatch()) throw malformed(QStringLiteral("its status line is not one"));
        status_ = match.captured(1).toInt();
        reason_ = match.captured(2);
    }

    void readHeader(const QByteArray& line)
    {
        static const QRegularExpression name(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+\\z"));
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || !name.match(QString::fromLatin1(line.first(colon))).hasMatch())
            throw malformed(QStringLiteral("a header line is not one"));
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (line.first(colon).compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) transferCodings_ += value;
        if (line.first(colon).compare("Content-Length", Qt::CaseInsensitive) == 0) contentLengths_ += value;
    }

    void headEnded()
    {
        // A 1xx answer is interim (a 100 Continue the request did not ask for): the real one follows.
        if (status_ >= 100 && status_ < 200 && status_ != 101) {
            status_ = 0;
            transferCodings_.clear();
            contentLengths_.clear();
            return;
        }
        if (status_ != 200) throw HttpFailure(reason_, status_);
        if (!transferCodings_.isEmpty()) {
            const QByteArray last = transferCodings_.join(',').split(',').last().trimmed().toLower();
            reading_ = last == "chunked" ? Reading::ChunkSize : Reading::UntilClose;
        } else if (!contentLengths_.isEmpty()) {
            left_ = contentLength();
            if (left_ > answerLimit_) throw answerCutOff(url_, answerLimit_);
            reading_ = Reading::Length;
        } else {
            reading_ = Reading::UntilClose;
        }
    }

    // One length, however often it is repeated.
    qint64 contentLength() const
    {
        static const QRegularExpression digits(QStringLiteral("^\\d{1,18}\\z"));
        const QByteArrayList lengths = contentLengths_.join(',').split(',');
        const QByteArray first = lengths.first().trimmed();
        for (const QByteArray& length : lengths)
            if (length.trimmed() != first || !digits.match(QString::fromLatin1(first)).hasMatch())
                throw malformed(QStringLiteral("its Content-Length is not one length"));
        return first.toLongLong();
    }

    // Moves what has come of the `left_` bytes still due into the body; gives how many.
    qsizetype takeDueBytes()
    {
        const qsizetype taken = qsizetype(std::min<qint64>(left_, received_.size()));
        body_ += received_.first(taken);
        received_.remove(0, taken);
        left_ -= taken;
        return taken;
    }

    bool readLengthBody()
    {
        takeDueBytes();
        if (left_ == 0) end(nullptr);
        return false;
    }

    bool readChunkSize()
    {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,15}\\z"));
        const std::optional<QByteArray> line = takeLine(bodyLeft_, answerLimit_);
        if (!line) return false;
        const QByteArray size = line->first(line->contains(';') ? line->indexOf(';') : line->size()).trimmed();
        if (!hex.match(QString::fromLatin1(size)).hasMatch())
            throw malformed(QStringLiteral("a chunk size is not one"));
        left_ = size.toLongLong(nullptr, 16);
        if (left_ > bodyLeft_) throw answerCutOff(url_, answerLimit_);
        reading_ = left_ == 0 ? Reading::Trailers : Reading::ChunkData;
        return true;
    }

    bool readChunkData()
    {
        const qsizetype taken = takeDueBytes();
        if (taken == 0) return false;
        bodyLeft_ -= taken;
        if (left_ == 0) reading_ = Reading::ChunkEnd;
        return true;
    }

    bool readChunkEnd()
    {
        const std::optional<QByteArray> line = takeLine(bodyLeft_, answerLimit_);
        if (!line) return false;
        if (!line->isEmpty()) throw malformed(QStringLiteral("a chunk is longer than its size"));
        reading_ = Reading::ChunkSize;
        return true;
    }

    bool readTrailer()
    {
        const std::optional<QByteArray> line = takeLine(headLeft_, kHeadBytes);
        if (!line) return false;
        if (line->isEmpty()) end(nullptr);
        return true;
    }

    // The connection broke or the peer closed it: the end of an answer read until then, and
    // otherwise a failure.
    void connectionEnded(QAbstractSocket::SocketError error)
    {
        read(); // what came before the end
        if (ended_) return;
        if (error != QAbstractSocket::RemoteHostClosedError) raiseTransportFailure(error, socket_->errorString());
        if (reading_ == Reading::UntilClose) return end(nullptr);
        raiseTransportFailure(error,
                              QStringLiteral("The connection closed before the answer of %1 was complete").arg(url_));
    }

    MultipartRequest request_;
    const QString url_; // as messages show it
    const qint64 answerLimit_;
    QAbstractSocket* socket_ = nullptr; // a child of the exchange
    QSslSocket* tls_ = nullptr;         // the socket, for https

    std::vector<Piece> pieces_;
    size_t next_ = 0;
    bool writing_ = false;

    QByteArray received_; // what has come and is not read yet
    Reading reading_ = Reading::Head;
    qint64 headLeft_ = kHeadBytes;
    qint64 bodyLeft_;
    int status_ = 0; // none yet
    QString reason_;
    QByteArrayList transferCodings_;
    QByteArrayList contentLengths_;
    qint64 left_ = 0; // of the body of a Content-Length, or of a chunk
    QByteArray body_;

    bool ended_ = false;
    std::exception_ptr failure_;
    ChangeNotifier endNotifier_;
};

} // namespace

QCoro::Task<QByteArray> postMultipart(MultipartRequest request, qint64 answerLimit)
{
    // The wait below resumes inside one of the socket's signals: the exchange, and the socket
    // with it, go once that is over.
    const DeletedLater<UploadExchange> exchange(new UploadExchange(std::move(request), answerLimit));
    exchange->start();
    if (!exchange->hasEnded()) co_await qCoro(exchange->endNotifier(), &ChangeNotifier::changed);
    co_return exchange->takeBody();
}

} // namespace vandrel
