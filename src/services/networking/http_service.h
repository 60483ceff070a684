#pragma once

#include "platform/provider.h"
#include "services/networking/answer_limits.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace vandrel {

// Extra request headers, in the order they are set.
using HttpParams = QList<std::pair<QString, QString>>;

// A multipart POST being put together: the request and its body.
struct MultipartRequest {
    QNetworkRequest request;
    std::unique_ptr<QHttpMultiPart> body;
};

// Each read makes a new client: nobody keeps it, so no connection is shared between requests.
inline const AutoDisposeProvider<QNetworkAccessManager> httpClientProvider{
    [](Reader) { return std::make_unique<QNetworkAccessManager>(); }};

// Makes a new multipart POST to the upload endpoint, with no headers and no parts yet.
extern const Provider<std::function<MultipartRequest()>> httpMultipartProvider;
// Makes the file part of an upload: named `fileName`, its content read from the open device
// while the request is sent. The part's multipart request takes the device over.
extern const Provider<
    std::function<QHttpPart(std::unique_ptr<QIODevice> content, QString fileName, QHttpMultiPart* owner)>>
    httpMultipartFileProvider;

// The transport of the backend client. Succeeds only on status 200; raises HttpFailure for
// any other status, SocketException when the connection cannot be made or breaks,
// TimeoutException for a time-out and HttpClientException for every other transport failure,
// an answer longer than its limit (answerLimitsProvider) included: JSON answers and refusals
// are held to the JSON limit, getBytes to the download limit.
class HttpService {
public:
    explicit HttpService(Reader read) : read_(read) {}

    QCoro::Task<QString> get(QString url, std::optional<QString> jwtToken = std::nullopt, HttpParams params = {});
    QCoro::Task<QString> post(QString url, Json body, std::optional<QString> jwtToken = std::nullopt,
                              HttpParams params = {});
    QCoro::Task<QString> put(QString url, Json body, QString jwtToken, HttpParams params = {});
    QCoro::Task<QString> deleteRequest(QString url, QString jwtToken, HttpParams params);
    // Posts the open device as the one part of a multipart request, a file named `fileName`,
    // read as it is sent; gives the answer's JSON object.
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
