#include "services/networking/http_service.h"

#include "constants.h"
#include "platform/deleted_later.h"
#include "services/networking/transport_failure.h"
#include "services/networking/upload_exchange.h"
#include "utils/exceptions.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QUrl>

namespace vandrel {

namespace {

QString bodyText(const QByteArray& bytes, const QString& contentType)
{
    // The charset parameter of the Content-Type names the encoding; ISO-8859-1 without one.
    for (const QString& parameter : contentType.split(u';').mid(1)) {
        const QString p = parameter.trimmed();
        if (!p.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) continue;
        QString name = p.mid(8).trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) name = name.mid(1, name.size() - 2);
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

// An answer arrived when Qt has a status for it and no failure of the connection itself;
// Qt also reports 4xx and 5xx as errors, which are answers like any other.
int answeredStatus(QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    const bool connectionFailed = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || connectionFailed) raiseTransportFailure(error, reply->errorString());
    return status.toInt();
}

QUrl checkedUrl(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty() || address.host().isEmpty())
        throw FormatError(QStringLiteral("Invalid URL: %1").arg(url));
    return address;
}

QNetworkRequest requestFor(const QString& url, const HttpParams& headers)
{
    QNetworkRequest request(checkedUrl(url));
    // HTTP/1.1 alone, as the upload's own writer speaks it: every request meets the backend alike.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : headers) request.setRawHeader(name.toUtf8(), value.toUtf8());
    return request;
}

HttpParams jsonHeaders(bool accept, const std::optional<QString>& jwtToken, const HttpParams& params)
{
    HttpParams headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    if (accept) headers.append({QStringLiteral("Accept"), QStringLiteral("application/json")});
    if (jwtToken) headers.append({QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *jwtToken});
    headers.append(params);
    return headers;
}

QString quotedFileName(QString name)
{
    return name.replace(u'"', QLatin1String("%22"))
        .replace(u'\r', QLatin1String("%0D"))
        .replace(u'\n', QLatin1String("%0A"));
}

// The waiting coroutine resumes inside Qt's own emission of `finished`, where deleting the
// reply, or the client that owns it, pulls the ground from under Qt (it does for a request Qt
// refuses at once). So the reply goes once the event loop has moved on, and keeps its client
// alive until then.
using Reply = DeletedLater<QNetworkReply>;

Reply keptUntilLater(QNetworkReply* reply, std::shared_ptr<QNetworkAccessManager> client)
{
    reply->setParent(nullptr);
    QObject::connect(reply, &QObject::destroyed, [client] {});
    return Reply(reply);
}

// Waits for the answer, cut off once the length it announces or what has arrived of it passes
// `limit`: an answer that never ends is never held whole. (Qt keeps what arrives until it is
// read, which here is once the answer is complete. Its bounded read buffer would also hold its
// network thread to the limit, but in Qt 6.4 that stalls an answer short of the buffer's size.)
QCoro::Task<> finishedWithin(QNetworkReply* reply, qint64 limit)
{
    const auto cutOff = std::make_shared<bool>(false);
    const auto check = [reply, limit, cutOff](qint64 size) {
        if (size <= limit || *cutOff) return;
        *cutOff = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [reply, check] { check(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, check] { check(reply->bytesAvailable()); });
    co_await reply;
    if (*cutOff) throw answerCutOff(reply->url().toString(), limit);
}

} // namespace

const Provider<std::function<MultipartRequest()>> httpMultipartProvider{[](Reader) {
    return std::function<MultipartRequest()>([] {
        return MultipartRequest{checkedUrl(kEndpoints().uploadFile), {}, {}};
    });
}};

const Provider<std::function<MultipartFilePart(std::unique_ptr<QIODevice>, QString)>> httpMultipartFileProvider{
    [](Reader) {
        return std::function<MultipartFilePart(std::unique_ptr<QIODevice>, QString)>(
            [](std::unique_ptr<QIODevice> content, QString fileName) {
                return MultipartFilePart{
                    {{QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream")},
                     {QStringLiteral("Content-Disposition"), QStringLiteral("form-data; name=\"file\"; filename=\"%1\"")
                                                                 .arg(quotedFileName(std::move(fileName)))}},
                    std::move(content)};
            });
    }};

QCoro::Task<HttpService::Answer> HttpService::exchange(QByteArray verb, QString url, HttpParams headers,
                                                       std::optional<QByteArray> body, qint64 limit)
{
    const QNetworkRequest request = requestFor(url, headers);
    auto client = read_(httpClientProvider);
    const Reply reply = keptUntilLater(
        body ? client->sendCustomRequest(request, verb, *body) : client->sendCustomRequest(request, verb), client);
    co_await finishedWithin(reply.get(), limit);
    const int status = answeredStatus(reply.get());
    co_return Answer{status, reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString()};
}

QCoro::Task<QString> HttpService::send(QByteArray verb, QString url, HttpParams headers, std::optional<QByteArray> body)
{
    const Answer answer = co_await exchange(verb, url, headers, body, read_(answerLimitsProvider).jsonBytes);
    const QString text = bodyText(answer.body, answer.contentType);
    if (answer.status != 200) throw HttpFailure(text, answer.status);
    co_return text;
}

QCoro::Task<QByteArray> HttpService::getBytes(QString url)
{
    const Answer answer = co_await exchange("GET", url, {}, std::nullopt, read_(answerLimitsProvider).downloadBytes);
    if (answer.status != 200) throw HttpFailure(bodyText(answer.body, answer.contentType), answer.status);
    co_return answer.body;
}

QCoro::Task<QString> HttpService::get(QString url, std::optional<QString> jwtToken, HttpParams params)
{
    return send("GET", url, jsonHeaders(false, jwtToken, params), std::nullopt);
}

QCoro::Task<QString> HttpService::post(QString url, Json body, std::optional<QString> jwtToken, HttpParams params)
{
    return send("POST", url, jsonHeaders(true, jwtToken, params), jsonText(body).toUtf8());
}

QCoro::Task<QString> HttpService::put(QString url, Json body, QString jwtToken, HttpParams params)
{
    return send("PUT", url, jsonHeaders(true, jwtToken, params), jsonText(body).toUtf8());
}

QCoro::Task<QString> HttpService::deleteRequest(QString url, QString jwtToken, HttpParams params)
{
    return send("DELETE", url, jsonHeaders(false, jwtToken, params), std::nullopt);
}

QCoro::Task<Json> HttpService::uploadFile(std::unique_ptr<QIODevice> content, QString fileName, HttpParams headers)
{
    MultipartRequest upload = read_(httpMultipartProvider)();
    upload.headers.append(headers);
    upload.parts.push_back(read_(httpMultipartFileProvider)(std::move(content), std::move(fileName)));
    const QByteArray answer = co_await postMultipart(std::move(upload), read_(answerLimitsProvider).jsonBytes);
    co_return parseJsonObject(QString::fromUtf8(answer));
}

} // namespace vandrel
