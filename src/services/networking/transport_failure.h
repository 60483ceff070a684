#pragma once

#include "utils/exceptions.h"

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QString>

namespace vandrel {

// How a broken exchange reaches ApiService, which tells these apart:
// - a connection that cannot be made or that breaks (refused, closed by the peer, host not
//   found, network down, proxy unreachable) is the socket failure;
// - a time-out of the socket or the proxy is the time-out (the transport sets none, so only
//   the platform's own);
// - everything else (TLS, redirects, protocol errors, a cancelled request) is a client error.
// Qt's network replies and its sockets name these failures each in their own words.
[[noreturn]] void raiseTransportFailure(QNetworkReply::NetworkError error, const QString& text);
[[noreturn]] void raiseTransportFailure(QAbstractSocket::SocketError error, const QString& text);

// The failure of an answer longer than the `limit` bytes read of it.
HttpClientException answerCutOff(const QString& url, qint64 limit);

} // namespace vandrel
