/*
 * Judges whether a text reads as a URI reference. isUriReference splits off a scheme with
 * findScheme. Only when the rest starts with "//" does it cut out the authority, up to the next
 * '/', '?' or '#', for isAuthority. isAuthority checks a bracketed host through QHostAddress and
 * any port through isPort.
 */
#include "utils/uri_reference.h"

#include <QHostAddress>

namespace vandrel {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Where the scheme's colon is, or -1 when there is no scheme; false when the text before the
// first colon (with no '/', '?' or '#' ahead of it) is not a scheme.
bool findScheme(QStringView text, qsizetype& colon)
{
    colon = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A '/', '?' or '#' ahead of any colon puts that colon in a path, query or fragment, so
        // "./a:b" has no scheme and passes.
        if (c == u'/' || c == u'?' || c == u'#') return true;
        if (c == u':') {
            colon = i;
            break;
        }
    }
    if (colon < 0) return true;
    // "C:\dir" reads as scheme "C" and passes; "1a:b" and ":x" fail.
    if (colon == 0 || !isAsciiLetter(text[0])) return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = text[i];
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.') return false;
    }
    return true;
}

bool isPort(QStringView port)
{
    // An empty port, as in "host:", passes; otherwise any ASCII digits that fit in an unsigned
    // 64-bit number pass.
    if (port.isEmpty()) return true;
    for (QChar c : port)
        if (!isAsciiDigit(c)) return false;
    bool fits = false;
    (void)port.toULongLong(&fits);
    return fits;
}

// An IPv6 address, with an optional zone after '%'.
bool isBracketedHost(QStringView inside)
{
    const qsizetype zone = inside.indexOf(u'%');
    const QHostAddress address(inside.left(zone < 0 ? inside.size() : zone).toString());
    return address.protocol() == QAbstractSocket::IPv6Protocol;
}

bool isAuthority(QStringView authority)
{
    // Userinfo runs to the last '@'. With no '@', lastIndexOf gives -1 and the whole authority is
    // kept.
    const QStringView hostAndPort = authority.mid(authority.lastIndexOf(u'@') + 1);
    if (hostAndPort.startsWith(u'[')) {
        const qsizetype close = hostAndPort.indexOf(u']');
        if (close < 0 || !isBracketedHost(hostAndPort.mid(1, close - 1))) return false;
        const QStringView rest = hostAndPort.mid(close + 1);
        return rest.isEmpty() || (rest.startsWith(u':') && isPort(rest.mid(1)));
    }
    const qsizetype colon = hostAndPort.indexOf(u':');
    // Without brackets the port starts after the first colon, so "a:b:c" fails because "b:c" is
    // not all digits.
    return colon < 0 || isPort(hostAndPort.mid(colon + 1));
}

} // namespace

bool isUriReference(const QString& text)
{
    qsizetype colon = -1;
    if (!findScheme(text, colon)) return false;
    // With no scheme colon is -1, so mid(0) keeps the whole text.
    const QStringView rest = QStringView(text).mid(colon + 1);
    if (!rest.startsWith(u"//")) return true;
    qsizetype end = 2;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#') ++end;
    return isAuthority(rest.mid(2, end - 2));
}

} // namespace vandrel
