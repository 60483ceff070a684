/*
 * Builds a mailto address whose subject is percent-encoded, and opens any address with the
 * system's default application through Qt's desktop services.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace vandrel {

QUrl mailtoUrl(const QString& address, const QString& subject)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QUrlQuery query;
    // Encoding the subject before it becomes a query item keeps characters such as & and = inside
    // the one subject value.
    query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(subject)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

bool DesktopUrlLauncher::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace vandrel
