#pragma once

#include "platform/clock.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <optional>

namespace vandrel {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body.
struct MultipartPart {
    HeaderList headers;
    QByteArray name;        // from Content-Disposition
    QByteArray fileName;    // from Content-Disposition; empty when absent
    QByteArray contentType; // empty when absent
    QByteArray body;
};

// One request as the local backend received it: headers in the order and spelling they
// arrived, so tests can assert on exactly what the client sent.
struct ReceivedRequest {
    QString method; // "GET", "POST", "PUT", "DELETE", ...
    QString path;   // percent-decoded path, without the query
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    UtcTime receivedAt;

    // Header lookups ignore case, as HTTP does.
    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const; // empty when absent
    QList<QByteArray> headerNames() const;

    nlohmann::ordered_json json() const; // throws nlohmann::json::parse_error
    QStringList jsonKeys() const;        // top-level keys in order; empty unless the body is an object
    // Nothing unless the body is a well-formed multipart/form-data body of the request's boundary.
    std::optional<QList<MultipartPart>> multipartParts() const;
};

// One answer of the backend; the faults that tests inject are canned answers too.
struct BackendAnswer {
    int status = 200;
    QByteArray reasonPhrase; // empty: the standard phrase of the status
    QByteArray contentType = "application/json";
    QByteArray body;

    static BackendAnswer json(const nlohmann::ordered_json& body, int status = 200);
    // A refusal as the backend words every refusal: {"detail": detail}.
    static BackendAnswer refusal(int status, const QString& detail);
    // What the backend's server answers when a handler crashes: 500 and the bare text.
    static BackendAnswer internalServerError();
    // A 200 whose body is cut off in the middle of a JSON object.
    static BackendAnswer malformedJson();

    // The whole HTTP/1.1 response: status line, headers, body.
    QByteArray toHttp() const;
    // The status line and headers, announcing a body of `contentLength` bytes; without one, a
    // body that runs until the connection closes.
    QByteArray head(std::optional<qint64> contentLength) const;
};

QByteArray standardReasonPhrase(int status);

// JSON text with every non-ASCII character escaped, so the body reads the same in any charset.
QByteArray toJsonBytes(const nlohmann::ordered_json& value);

} // namespace vandrel
