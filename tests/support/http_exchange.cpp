/*
 * Parses what the local test backend captured and builds the canned answers it sends back. Header
 * lookups scan the list in arrival order and stop at the first case-insensitive match.
 * headerParameters serves multipartParts twice: once for the boundary in Content-Type and once for
 * name and filename in each part's Content-Disposition. An answer's head takes its reason phrase
 * from reasonPhrase, or from standardReasonPhrase when that is empty, and toHttp announces the
 * body's exact length.
 */
#include "support/http_exchange.h"

#include <QMap>

namespace vandrel {

namespace {
// Splits "token; a=1; b=\"x y\"" into the token and its parameters (names lower-cased).
QMap<QByteArray, QByteArray> headerParameters(const QByteArray& value, QByteArray* token = nullptr)
{
    QMap<QByteArray, QByteArray> parameters;
    // i is the index of the first ';', or -1 when there is none; the token is everything before
    // it, or the whole value.
    qsizetype i = value.indexOf(';');
    if (token) *token = value.left(i < 0 ? value.size() : i).trimmed().toLower();
    // Each round starts at a ';'. For example, "form-data; name=\"f\"; filename=a.txt" gives the
    // token "form-data" and the parameters name=f and filename=a.txt.
    while (i >= 0 && i < value.size()) {
        ++i; // past ';'
        const qsizetype equals = value.indexOf('=', i);
        // A trailing segment with no '=' after it ends the parse; the parameters read so far are
        // kept.
        if (equals < 0) break;
        const QByteArray name = value.mid(i, equals - i).trimmed().toLower();
        i = equals + 1;
        while (i < value.size() && value[i] == ' ') ++i;
        QByteArray parameter;
        // In a quoted value, a backslash makes the next character literal. After the closing quote
        // the parse jumps to the next ';', so anything between the quote and that ';' is dropped.
        if (i < value.size() && value[i] == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                parameter += value[i];
            }
            i = value.indexOf(';', i);
        } else {
            // An unquoted value runs to the next ';' or to the end; when it reaches the end, end
            // is -1, which stops the loop.
            const qsizetype end = value.indexOf(';', i);
            parameter = value.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end;
        }
        // QMap::insert replaces an earlier value, so when a name repeats, its last value wins.
        parameters.insert(name, parameter);
    }
    return parameters;
}

// An empty result cannot tell an absent header from an empty one; hasHeader can.
QByteArray headerIn(const HeaderList& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}
} // namespace

bool ReceivedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QByteArray ReceivedRequest::header(const QByteArray& name) const
{
    return headerIn(headers, name);
}

QList<QByteArray> ReceivedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& header : headers) names.append(header.first);
    return names;
}

nlohmann::ordered_json ReceivedRequest::json() const
{
    return nlohmann::ordered_json::parse(body.begin(), body.end());
}

QStringList ReceivedRequest::jsonKeys() const
{
    // With exceptions off, a body that fails to parse becomes a discarded value rather than an
    // object, so the key list stays empty.
    const auto parsed = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
    QStringList keys;
    if (parsed.is_object()) {
        for (const auto& item : parsed.items()) keys.append(QString::fromStdString(item.key()));
    }
    return keys;
}

std::optional<QList<MultipartPart>> ReceivedRequest::multipartParts() const
{
    QByteArray type;
    const QByteArray boundary = headerParameters(header("Content-Type"), &type).value("boundary");
    // The type is lower-cased by headerParameters, so any capitalisation of multipart/form-data
    // passes, while the boundary is matched exactly as sent.
    if (type != "multipart/form-data" || boundary.isEmpty()) return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // Any preamble before the first delimiter is skipped.
    qsizetype at = body.indexOf(delimiter);
    if (at < 0) return std::nullopt;
    QList<MultipartPart> parts;
    for (;;) {
        at += delimiter.size();
        // A "--" right after a delimiter closes the body, so the parts read so far, possibly none,
        // are returned.
        if (body.mid(at, 2) == "--") return parts;
        if (body.mid(at, 2) != "\r\n") return std::nullopt;
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0) return std::nullopt;
        MultipartPart part;
        // Splitting on '\n' and trimming removes the '\r'. A line with no colon, or one that
        // starts with a colon, is skipped.
        for (const QByteArray& line : body.mid(at, headersEnd - at).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) part.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        const auto disposition = headerParameters(headerIn(part.headers, "Content-Disposition"));
        part.name = disposition.value("name");
        part.fileName = disposition.value("filename");
        part.contentType = headerIn(part.headers, "Content-Type");
        const qsizetype contentStart = headersEnd + 4;
        // The CRLF before the next delimiter belongs to the delimiter, not to the part; for
        // example, "--b\r\nH: v\r\n\r\nabc\r\n--b--" gives a body of "abc".
        const qsizetype next = body.indexOf("\r\n" + delimiter, contentStart);
        if (next < 0) return std::nullopt;
        part.body = body.mid(contentStart, next - contentStart);
        parts.append(std::move(part));
        // This leaves at on the next delimiter itself, so the next round steps over it like the
        // first.
        at = next + 2;
    }
}

BackendAnswer BackendAnswer::json(const nlohmann::ordered_json& body, int status)
{
    return {status, {}, "application/json", toJsonBytes(body)};
}

BackendAnswer BackendAnswer::refusal(int status, const QString& detail)
{
    return json({{"detail", detail.toStdString()}}, status);
}

BackendAnswer BackendAnswer::internalServerError()
{
    return {500, {}, "text/plain; charset=utf-8", "Internal Server Error"};
}

BackendAnswer BackendAnswer::malformedJson()
{
    // The body stops inside a string value, so any JSON parser rejects it even though the status
    // is 200.
    return {200, {}, "application/json", "{\"username\": \"ali"};
}

QByteArray BackendAnswer::toHttp() const
{
    return head(body.size()) + body;
}

QByteArray BackendAnswer::head(std::optional<qint64> contentLength) const
{
    const QByteArray reason = reasonPhrase.isEmpty() ? standardReasonPhrase(status) : reasonPhrase;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (!contentType.isEmpty()) head += "Content-Type: " + contentType + "\r\n";
    // With no length, Connection: close tells the client that the body ends when the socket
    // closes.
    if (contentLength)
        head += "Content-Length: " + QByteArray::number(*contentLength) + "\r\n";
    else
        head += "Connection: close\r\n";
    return head + "\r\n";
}

QByteArray standardReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 426:
        return "Upgrade Required";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // A status missing from this table still yields a status line, with the phrase "Unknown".
    default:
        return "Unknown";
    }
}

QByteArray toJsonBytes(const nlohmann::ordered_json& value)
{
    // The dump is compact, with ensure_ascii on. Invalid UTF-8 is replaced with U+FFFD instead of
    // making dump throw.
    return QByteArray::fromStdString(value.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace vandrel
