/*
 * Checks which texts isUriReference accepts: Unix and Windows paths, stray percent signs, control
 * bytes, non-ASCII letters and empty text all pass, and rows fail only on a malformed scheme, port
 * or bracketed host. Each row gives a text and whether it must be accepted.
 */
#include "utils/uri_reference.h"

#include <QTest>

using namespace vandrel;

class UriReferenceTest : public QObject {
    Q_OBJECT
private slots:
    void readsLenientlyAndFailsOnlyOnSchemePortOrBracketedHost_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("unix path") << "/home/ana/report.pdf" << true;
        // A drive letter followed by a colon fits the scheme rule, so Windows paths pass.
        QTest::newRow("windows path") << "C:\\Users\\ana\\My file.txt" << true;
        QTest::newRow("windows path with forward slashes") << "D:/data/x.bin" << true;
        QTest::newRow("letters outside ASCII") << QStringLiteral("/home/zoë/日本語 𝄞.txt") << true;
        QTest::newRow("stray percent") << "/tmp/100% done.txt" << true;
        QTest::newRow("control bytes") << QString("/tmp/a\x01\x7f"
                                                  "b")
                                       << true;
        // A colon ends a scheme only when no slash, question mark or hash comes before it.
        QTest::newRow("colon after a slash") << "dir/sub:name.txt" << true;
        QTest::newRow("colon after a query") << "a?b:c" << true;
        QTest::newRow("colon after a fragment") << "a#b:c" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("scheme with plus dot dash") << "svn+ssh.x-y:rest" << true;
        QTest::newRow("http with port") << "http://host:8080/x" << true;
        // An empty port is allowed; a port with letters is not.
        QTest::newRow("empty port") << "http://host:/x" << true;
        QTest::newRow("user info with colon") << "ftp://user:pw@host:21/" << true;
        QTest::newRow("bracketed IPv6") << "http://[::1]:80/" << true;
        QTest::newRow("bracketed IPv6 with zone") << "http://[fe80::1%25eth0]/" << true;
        QTest::newRow("UNC-like authority") << "//server/share/file.txt" << true;
        // Text before the first colon is held to the scheme rule: an ASCII letter first, then
        // letters, digits, plus, dot or dash, so a space, a leading digit or é fails.
        QTest::newRow("space before colon") << "my file: notes.txt" << false;
        QTest::newRow("empty scheme") << ":starts.txt" << false;
        QTest::newRow("scheme starting with a digit") << "1abc:x" << false;
        QTest::newRow("letters outside ASCII before colon") << QStringLiteral("zoë:x") << false;
        QTest::newRow("letters in the port") << "http://host:8a/x" << false;
        // The port is checked even when the authority has no scheme.
        QTest::newRow("port on an authority without scheme") << "//server:abc/share" << false;
        // Digits alone are not enough; a port past 64 bits fails.
        QTest::newRow("port too large for 64 bits") << "http://h:99999999999999999999999/" << false;
        QTest::newRow("not IPv6 in brackets") << "http://[zz]/" << false;
        // Brackets must hold an IPv6 address, be closed, and have only a port or path after them.
        QTest::newRow("IPv4 in brackets") << "http://[1.2.3.4]/" << false;
        QTest::newRow("unclosed bracket") << "http://[::1/" << false;
        QTest::newRow("junk after bracket") << "http://[::1]x/" << false;
    }
    void readsLenientlyAndFailsOnlyOnSchemePortOrBracketedHost()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isUriReference(text), valid);
    }
};

QTEST_GUILESS_MAIN(UriReferenceTest)
#include "test_uri_reference.moc"
