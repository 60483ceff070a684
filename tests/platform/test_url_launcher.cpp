/*
 * Checks that mailtoUrl builds a fully percent-encoded mailto URL from an address and a subject,
 * and that RecordingUrlLauncher records each URL it is asked to open. The data rows cover plain
 * text, spaces, reserved characters, non-ASCII text and an empty subject. The launcher test sets
 * opens to false partway through to show that a refused open still lands in opened and is reported
 * as false.
 */
#include "platform/url_launcher.h"

#include <QTest>

using namespace vandrel;

class UrlLauncherTest : public QObject {
    Q_OBJECT

private slots:
    void mailAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "support@vandrel.example"
                               << "Help"
                               << "mailto:support@vandrel.example?subject=Help";
        QTest::newRow("spaces") << "support@vandrel.example"
                                << "Vandrel Support"
                                << "mailto:support@vandrel.example?subject=Vandrel%20Support";
        // A subject cannot add recipients or a body of its own.
        QTest::newRow("fields in the subject")
            << "support@vandrel.example"
            << "Hi&cc=evil@example.org&body=x"
            << "mailto:support@vandrel.example?subject=Hi%26cc%3Devil%40example.org%26body%3Dx";
        // Non-ASCII text is encoded as its UTF-8 bytes, each percent-escaped: ü becomes %C3%BC and
        // ß becomes %C3%9F.
        QTest::newRow("non-ASCII") << "support@vandrel.example"
                                   << "Grüße"
                                   << "mailto:support@vandrel.example?subject=Gr%C3%BC%C3%9Fe";
        // An empty subject keeps the subject key with no value instead of dropping the query.
        QTest::newRow("empty subject") << "support@vandrel.example"
                                       << ""
                                       << "mailto:support@vandrel.example?subject=";
    }
    void mailAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, subject);
        QFETCH(QString, url);
        const QUrl mail = mailtoUrl(address, subject);
        // FullyEncoded is compared so the percent escapes themselves are checked, not a decoded
        // display form.
        QCOMPARE(mail.toString(QUrl::FullyEncoded), url);
        QVERIFY(mail.isValid());
    }

    void theRecordingLauncherKeepsWhatItOpened()
    {
        RecordingUrlLauncher launcher;
        QVERIFY(launcher.openUrl(QUrl(QStringLiteral("https://vandrel.example/faq"))));
        // A path with a space is expected back as QUrl::fromLocalFile of that path, so openFile
        // records a file URL.
        QVERIFY(launcher.openFile(QStringLiteral("/tmp/a b.pdf")));
        // From here on the launcher reports failure, yet the mail URL must still be appended to
        // opened.
        launcher.opens = false;
        QVERIFY(!launcher.openMail(QStringLiteral("support@vandrel.example"), QStringLiteral("Help")));
        QCOMPARE(launcher.opened,
                 (QList<QUrl>{QUrl(QStringLiteral("https://vandrel.example/faq")),
                              QUrl::fromLocalFile(QStringLiteral("/tmp/a b.pdf")),
                              mailtoUrl(QStringLiteral("support@vandrel.example"), QStringLiteral("Help"))}));
    }
};

QTEST_GUILESS_MAIN(UrlLauncherTest)
#include "test_url_launcher.moc"
