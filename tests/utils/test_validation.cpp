/*
 * Checks the form validators against tables of inputs. usernameValidation and isValidPassword
 * return the exact message shown to the user, or nothing when the value passes, so the constants
 * below must match their text word for word. isPhoneNumber checks numbers only under the +1 dial
 * code, inferUserField sorts a login value into email, phone or username, cleanPhoneNumber strips
 * characters, and humanReadableBytes formats byte counts.
 */
#include "utils/validation.h"

#include <QTest>

using namespace vandrel;

using OptionalText = std::optional<QString>;
// Lets std::optional<QString> be a QTest column, so a missing value and a missing message can be
// rows.
Q_DECLARE_METATYPE(OptionalText)

namespace {
const QString kRequired = QStringLiteral("Username required");
const QString kTooLong = QStringLiteral("Username can be 20 characters max");
const QString kLettersAndNumbers = QStringLiteral("Username can only contain letters and numbers");
const QString kPasswordRule = QStringLiteral(
    "Password must be 8 characters long, contain 1 upper case letter, 1 lower case letter, and 1 number or special "
    "character");
} // namespace

class ValidationTest : public QObject {
    Q_OBJECT
private slots:
    void username_data()
    {
        QTest::addColumn<OptionalText>("value");
        QTest::addColumn<OptionalText>("message");
        // A missing value and an empty one both get the required message.
        QTest::newRow("null") << OptionalText() << OptionalText(kRequired);
        QTest::newRow("empty") << OptionalText(QString()) << OptionalText(kRequired);
        // Twenty characters is the longest name accepted.
        QTest::newRow("20 letters and digits")
            << OptionalText(QStringLiteral("abcdefghij0123456789")) << OptionalText();
        QTest::newRow("one letter") << OptionalText(QStringLiteral("Z")) << OptionalText();
        QTest::newRow("21 letters") << OptionalText(QString(21, QLatin1Char('a'))) << OptionalText(kTooLong);
        // Twenty-one characters with a space report length, so length is checked before the
        // characters.
        QTest::newRow("21 with a space, length first")
            << OptionalText(QStringLiteral("abcdefghij abcdefghij")) << OptionalText(kTooLong);
        QTest::newRow("underscore") << OptionalText(QStringLiteral("a_b")) << OptionalText(kLettersAndNumbers);
        // A trailing line feed is rejected as a character, not trimmed away.
        QTest::newRow("final line feed") << OptionalText(QStringLiteral("abc\n")) << OptionalText(kLettersAndNumbers);
        // Only ASCII letters count as letters.
        QTest::newRow("non-ASCII letter")
            << OptionalText(QString::fromUtf16(u"j\u00F6rg")) << OptionalText(kLettersAndNumbers);
    }
    void username()
    {
        QFETCH(OptionalText, value);
        QFETCH(OptionalText, message);
        QCOMPARE(usernameValidation(value), message);
    }

    void password_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        // The rule: at least 8 characters, an upper-case and a lower-case ASCII letter, and a
        // digit or special character.
        QTest::newRow("7 characters") << "Abcdef1" << false;
        QTest::newRow("8 with a digit") << "Abcdefg1" << true;
        QTest::newRow("8 with a number sign, no digit") << "Abcdefg#" << true;
        // # and " count as special; an underscore does not.
        QTest::newRow("double quote counts") << "Abcdefg\"" << true;
        QTest::newRow("no upper case") << "abcdefg1" << false;
        QTest::newRow("no lower case") << "ABCDEFG1" << false;
        QTest::newRow("no digit or special") << "Abcdefgh" << false;
        QTest::newRow("underscore is not special") << "Abcdefg_" << false;
        // A, b, 1 and five line feeds make 8 characters, which meets the length.
        QTest::newRow("line feeds count as characters") << "Ab1\n\n\n\n\n" << true;
        // É is not ASCII, so this 8-character password has no upper-case letter.
        QTest::newRow("non-ASCII capital is not upper case") << QString::fromUtf16(u"\u00C9bcdefg1") << false;
    }
    void password()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        // A valid password gives no message; any failure gives the one combined rule.
        QCOMPARE(isValidPassword(value), valid ? OptionalText() : OptionalText(kPasswordRule));
    }

    void phone_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<bool>("phone");
        QTest::newRow("plain ten digits") << "5551234567"
                                          << "+1" << true;
        QTest::newRow("separators") << "(555) 123-4567"
                                    << "+1" << true;
        QTest::newRow("text before") << "call +1 555.123.4567"
                                     << "+1" << true;
        // Trailing extension digits are allowed, but a letter after the last digits fails the next
        // row.
        QTest::newRow("extension digits") << "555-123-4567 x 89"
                                          << "+1" << true;
        QTest::newRow("letter after the last digits") << "555-123-4567 89a"
                                                      << "+1" << false;
        // The last non-digit run may end the text: only digits after it are held to the end.
        QTest::newRow("letter right after the number") << "555-123-4567a"
                                                       << "+1" << true;
        QTest::newRow("final line feed") << "5551234567\n"
                                         << "+1" << true;
        // Nine digits are too few under +1.
        QTest::newRow("nine digits") << "555123456"
                                     << "+1" << false;
        // Dial codes other than +1 are not checked, so any text passes.
        QTest::newRow("other dial code, not checked") << "hello"
                                                      << "+44" << true;
    }
    void phone()
    {
        QFETCH(QString, value);
        QFETCH(QString, countryCode);
        QFETCH(bool, phone);
        QCOMPARE(isPhoneNumber(value, countryCode), phone);
    }

    // With no dial code given the number is checked, so "hello" fails where it passed under +44.
    void defaultDialCodeIsUs() { QVERIFY(!isPhoneNumber(QStringLiteral("hello"))); }

    void inferField_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("mail") << "a@b.example"
                              << "email";
        // An @ makes it an email even when the part before it is a phone number.
        QTest::newRow("mail that looks like a phone") << "5551234567@sms.example"
                                                      << "email";
        QTest::newRow("phone") << "555 123 4567"
                               << "phone";
        QTest::newRow("username") << "jane42"
                                  << "username";
    }
    void inferField()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(inferUserField(value), field);
    }

    void cleanPhone()
    {
        // Letters, digits and underscores stay; plus, spaces, brackets, dashes and é are removed.
        QCOMPARE(cleanPhoneNumber(QStringLiteral("+1 (555) 123-4567")), QStringLiteral("15551234567"));
        QCOMPARE(cleanPhoneNumber(QString::fromUtf16(u"a_b\u00E9c")), QStringLiteral("a_bc"));
    }

    void sizes_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Units step by 1000, not 1024, and a count stays in the smaller unit up to exactly 1000
        // of it: 1000 stays in bytes, 1001 becomes 1.00 KB.
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("1000") << qint64(1000) << "1000 B";
        QTest::newRow("1001") << qint64(1001) << "1.00 KB";
        QTest::newRow("1,000,000") << qint64(1'000'000) << "1000.00 KB";
        // 1,500,000 bytes is 1.50 MB, always with two decimals.
        QTest::newRow("1,500,000") << qint64(1'500'000) << "1.50 MB";
        QTest::newRow("1,000,000,000") << qint64(1'000'000'000) << "1000.00 MB";
        QTest::newRow("2,000,000,000") << qint64(2'000'000'000) << "2.00 GB";
        // 1,005,000,001 bytes is 1.005000001 GB, which rounds up to 1.01.
        QTest::newRow("rounds") << qint64(1'005'000'001) << "1.01 GB";
    }
    void sizes()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(humanReadableBytes(count), text);
    }
};

QTEST_GUILESS_MAIN(ValidationTest)
#include "test_validation.moc"
