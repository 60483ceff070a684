/*
 * Sorts Qt's network-reply errors and socket errors into the three failures that callers tell
 * apart, using one shared table so both error families are classified alike. Each overload
 * searches the table by its own column. A match of kind Timeout throws TimeoutException, any other
 * match throws SocketException, and no match throws HttpClientException. answerCutOff only builds
 * the over-long-answer failure; the caller throws it.
 */
#include "services/networking/transport_failure.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vandrel {

namespace {

enum class Broken { Connection, Timeout };

struct KnownFailure {
    QNetworkReply::NetworkError reply;
    // Rows with no socket value can only be reached through the reply overload.
    std::optional<QAbstractSocket::SocketError> socket; // none: only a reply reports it
    Broken kind;
};

constexpr std::array kKnownFailures{
    KnownFailure{QNetworkReply::ConnectionRefusedError, QAbstractSocket::ConnectionRefusedError, Broken::Connection},
    KnownFailure{QNetworkReply::RemoteHostClosedError, QAbstractSocket::RemoteHostClosedError, Broken::Connection},
    KnownFailure{QNetworkReply::HostNotFoundError, QAbstractSocket::HostNotFoundError, Broken::Connection},
    KnownFailure{QNetworkReply::UnknownNetworkError, QAbstractSocket::NetworkError, Broken::Connection},
    KnownFailure{QNetworkReply::TemporaryNetworkFailureError, std::nullopt, Broken::Connection},
    KnownFailure{QNetworkReply::NetworkSessionFailedError, std::nullopt, Broken::Connection},
    KnownFailure{QNetworkReply::ProxyConnectionRefusedError, QAbstractSocket::ProxyConnectionRefusedError,
                 Broken::Connection},
    KnownFailure{QNetworkReply::ProxyConnectionClosedError, QAbstractSocket::ProxyConnectionClosedError,
                 Broken::Connection},
    KnownFailure{QNetworkReply::ProxyNotFoundError, QAbstractSocket::ProxyNotFoundError, Broken::Connection},
    KnownFailure{QNetworkReply::TimeoutError, QAbstractSocket::SocketTimeoutError, Broken::Timeout},
    KnownFailure{QNetworkReply::ProxyTimeoutError, QAbstractSocket::ProxyConnectionTimeoutError, Broken::Timeout},
};

// The first row that satisfies `matches` decides; within each column no error appears twice, so
// order does not change the result.
template <typename Matches>
[[noreturn]] void raise(Matches matches, const QString& text)
{
    const auto known = std::find_if(kKnownFailures.begin(), kKnownFailures.end(), matches);
    // Anything unlisted, such as a TLS handshake error, becomes a client error.
    if (known == kKnownFailures.end()) throw HttpClientException(text);
    if (known->kind == Broken::Timeout) throw TimeoutException(text);
    throw SocketException(text);
}

} // namespace

void raiseTransportFailure(QNetworkReply::NetworkError error, const QString& text)
{
    raise([error](const KnownFailure& known) { return known.reply == error; }, text);
}

void raiseTransportFailure(QAbstractSocket::SocketError error, const QString& text)
{
    // An empty optional never equals a value, so rows without a socket error are skipped here.
    raise([error](const KnownFailure& known) { return known.socket == error; }, text);
}

HttpClientException answerCutOff(const QString& url, qint64 limit)
{
    // With a limit of 65536, the message ends "longer than the 65536 bytes read".
    return HttpClientException(
        QStringLiteral("The answer of %1 was cut off: it is longer than the %2 bytes read").arg(url).arg(limit));
}

} // namespace vandrel
