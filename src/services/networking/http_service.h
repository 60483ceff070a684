#pragma once

#include "platform/provider.h"
#include "services/networking/answer_limits.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vandrel {

// Extra request headers, in the order they are set.
using HttpParams = QList<std::pair<QString, QString>>;

// One part of a multipart/form-data body: its headers, in order, and the open device whose
// bytes, from where it stands to its end, are read while the part is sent.
struct MultipartFilePart {
    HttpParams headers;
    std::unique_ptr<QIODevice> content;
};

// A multipart/form-data POST being put together.
struct MultipartRequest {
    QUrl url;
    HttpParams headers;
    std::vector<MultipartFilePart> parts;
};

// The client of the JSON verbs and getBytes. Each read makes a new one: nobody keeps it, so no
// connection is shared between requests.
inline const AutoDisposeProvider<QNetworkAccessManager> httpClientProvider{
    [](Reader) { return std::make_unique<QNetworkAccessManager>(); }};

// Makes a new multipart POST to the upload endpoint, with no headers and no parts yet.
extern const Provider<std::function<MultipartRequest()>> httpMultipartProvider;
// Makes the file part of an upload: named `fileName`, its content read from the open device
// while the request is sent.
extern const Provider<std::function<MultipartFilePart(std::unique_ptr<QIODevice> content, QString fileName)>>
    httpMultipartFileProvider;

// The transport of the backend client. The JSON verbs and getBytes go through Qt's network
// client; the upload has an HTTP/1.1 writer of its own (upload_exchange.h), on the calling
// thread, which streams the file without handing each piece across threads. Succeeds only on
// status 200; raises HttpFailure for any other status, SocketException when the connection
// cannot be made or breaks, TimeoutException for a time-out and HttpClientException for every
// other transport failure, an answer longer than its limit (answerLimitsProvider) included:
// JSON answers and refusals are held to the JSON limit, getBytes to the download limit.
class HttpService {
public:
    explicit HttpService(Reader read) : read_(read) {}

    QCoro::Task<QString> get(QString url, std::optional<QString> jwtToken = std::nullopt, HttpParams params = {});
    QCoro::Task<QString> post(QString url, Json body, std::optional<QString> jwtToken = std::nullopt,
                              HttpParams params = {});
    QCoro::Task<QString> put(QString url, Json body, QString jwtToken, HttpParams params = {});
    QCoro::Task<QString> deleteRequest(QString url, QString jwtToken, HttpParams params);
    // Posts the open device as the one part of a multipart request, a file named `fileName`,
    // read as it is sent, on a connection of its own; gives the answer's JSON object. A refusal
    // is HttpFailure with the status line's reason phrase, its body unread, even while the file
    // is still going out. The device must know its size (Content-Length is announced before it
    // is read), and it is closed when the call ends, either way.
    QCoro::Task<Json> uploadFile(std::unique_ptr<QIODevice> content, QString fileName, HttpParams headers);
    // A GET without headers; gives the body's bytes as they came (HttpFailure carries the body as text).
    QCoro::Task<QByteArray> getBytes(QString url);

private:
    struct Answer {
        int status = 0;
        QByteArray body;
        QString contentType;
    };
    QCoro::Task<Answer> exchange(QByteArray verb, QString url, HttpParams headers, std::optional<QByteArray> body,
                                 qint64 limit);
    QCoro::Task<QString> send(QByteArray verb, QString url, HttpParams headers, std::optional<QByteArray> body);
    Reader read_;
};

inline const Provider<HttpService> httpServiceProvider{[](Reader read) { return std::make_unique<HttpService>(read); }};

} // namespace vandrel
