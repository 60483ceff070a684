/*
 * Feeds parseJson and its object and array variants malformed, deeply nested, very long and
 * well-formed texts, and checks what each one yields or throws. A failure must surface as
 * FormatError whose message starts with a fixed prefix, names a reason, stays short and never
 * quotes the input. Good texts must come back unchanged through dump or jsonText, keeping key
 * order and the integer, unsigned and float kinds. logExcerpt is checked for how it shortens long
 * text.
 */
#include "utils/json.h"

#include "support/nested_json.h"

#include <QTest>

using namespace vandrel;
using vandrel::test::nestedJson;

class JsonTest : public QObject {
    Q_OBJECT
private slots:
    void unreadableTextIsAFormatError_data()
    {
        // Each row gives a text and a piece of wording its error message must contain; the rest of
        // the message is not checked.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        const QString tooDeep = QStringLiteral("nest deeper than 64 levels");
        QTest::newRow("10,000 lists") << nestedJson(10'000, false) << tooDeep;
        QTest::newRow("100,000 lists") << nestedJson(100'000, false) << tooDeep;
        QTest::newRow("10,000 maps") << nestedJson(10'000, true) << tooDeep;
        QTest::newRow("100,000 maps") << nestedJson(100'000, true) << tooDeep;
        // Forty repeats of an object holding a list make 80 levels, so maps and lists count toward
        // one depth even though neither kind alone reaches 64.
        QTest::newRow("lists and maps") << QByteArray("{\"a\":[").repeated(40) + "1" + QByteArray("]}").repeated(40)
                                        << tooDeep;
        // 65 lists is one past the depth the reason names, while deepestAllowedDocumentIsReadWhole
        // reads kMaxJsonDepth levels.
        QTest::newRow("one level too deep") << nestedJson(65, false) << tooDeep;
        // A hundred thousand unclosed lists must fail on depth before the reader reaches the
        // missing end, so the reason is depth rather than a parse error.
        QTest::newRow("deep and unterminated") << QByteArray("[").repeated(100'000) << tooDeep;
        // 1e400 is beyond what a double holds, so it must throw rather than yield a value.
        QTest::newRow("too large a number") << QByteArray("1e400") << QStringLiteral("number overflow");
        QTest::newRow("too small a number") << QByteArray("{\"size\": -1e400}") << QStringLiteral("number overflow");
        QTest::newRow("invalid UTF-8") << QByteArray("[\"a\xff\"]") << QStringLiteral("UTF-8");
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xc0\xaf\"") << QStringLiteral("UTF-8");
        QTest::newRow("UTF-8 of a surrogate") << QByteArray("\"\xed\xa0\x80\"") << QStringLiteral("UTF-8");
        QTest::newRow("cut off") << QByteArray("{\"username\": \"ali") << QStringLiteral("parse error");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("parse error");
        // A second value after a complete one is rejected even though the first alone is valid.
        QTest::newRow("trailing text") << QByteArray("{} {}") << QStringLiteral("parse error");
    }
    void unreadableTextIsAFormatError()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        try {
            parseJson(text);
            // Reached only if nothing was thrown; exceptions of other types are not caught here
            // and fail the test on their own.
            QFAIL("the text was read");
        } catch (const FormatError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Unreadable JSON: ")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    void reasonsStayShortAndDoNotEchoTheInput()
    {
        // A million letters followed by a control byte, all inside one string.
        const QByteArray text = "[\"" + QByteArray(1'000'000, 'x') + "\x01\"]";
        try {
            parseJson(text);
            QFAIL("a control character in a text was read");
        } catch (const FormatError& e) {
            // The message must stay under 400 characters; left(500) only bounds what a failure
            // prints.
            QVERIFY2(e.message().size() < 400, qPrintable(e.message().left(500)));
            // Ten x's in a row would mean the message quotes the string.
            QVERIFY(!e.message().contains(QStringLiteral("xxxxxxxxxx")));
        }
    }

    void deepestAllowedDocumentIsReadWhole()
    {
        const QByteArray text = nestedJson(kMaxJsonDepth, false, "\"core\"");
        const Json value = parseJson(text);
        // The copy is dumped, so copying a value at the deepest allowed nesting is exercised too;
        // the comparison needs nestedJson to emit the same compact form dump writes.
        const Json copy = value;
        QCOMPARE(QByteArray::fromStdString(copy.dump()), text);
        QCOMPARE(parseJson(nestedJson(kMaxJsonDepth - 1, true)).dump(),
                 nestedJson(kMaxJsonDepth - 1, true).toStdString());
    }

    void longListIsReadWhole()
    {
        // Two million maps: a reader that looks back through the list after each element never ends.
        const Json list = parseJson("[" + QByteArray("{},").repeated(1'999'999) + "{}]");
        // 1,999,999 repeats of "{}," plus the closing "{}" give two million elements.
        QCOMPARE(list.size(), size_t(2'000'000));
        QVERIFY(list.back().is_object());
    }

    void goodTextKeepsOrderAndNumberKinds()
    {
        // Keys are out of alphabetical order, 1.0 is a float equal to an integer, and the two long
        // numbers sit at the ends of the unsigned and signed 64-bit ranges.
        const Json value = parseJson(
            QStringLiteral(R"({"z": 1, "a": 1.0, "m": 18446744073709551615, "n": -9223372036854775808, "t": "é"})"));
        // The written text keeps the order the keys were read in, writes 1.0 with its decimal
        // point, drops the spaces and leaves é unescaped.
        QCOMPARE(jsonText(value),
                 QString::fromUtf8(R"({"z":1,"a":1.0,"m":18446744073709551615,"n":-9223372036854775808,"t":"é"})"));
        QVERIFY(value["z"].is_number_integer());
        QVERIFY(value["a"].is_number_float());
        QVERIFY(value["m"].is_number_unsigned());
    }

    void objectAndArrayReadersCheckTheKind()
    {
        QCOMPARE(parseJsonObject(QStringLiteral("{\"a\": 1}")).size(), size_t(1));
        QCOMPARE(parseJsonArray(QStringLiteral("[1, 2]")).size(), size_t(2));
        QVERIFY_THROWS_EXCEPTION(TypeError, parseJsonObject(QStringLiteral("[1, 2]")));
        QVERIFY_THROWS_EXCEPTION(TypeError, parseJsonArray(QStringLiteral("{}")));
        // The outer value is an object, so its kind is right; the depth alone makes it fail with
        // FormatError.
        QVERIFY_THROWS_EXCEPTION(FormatError, parseJsonObject(QString::fromLatin1(nestedJson(1000, true))));
    }

    void logExcerptCutsLongTexts()
    {
        // Short texts come back unchanged.
        QCOMPARE(logExcerpt(QStringLiteral("short")), QStringLiteral("short"));
        const QString excerpt = logExcerpt(QString(100'000, u'x'));
        // A 100,000-character text keeps its first 300 characters and adds its total length.
        QCOMPARE(excerpt, QString(300, u'x') + QStringLiteral("... (100000 characters in all)"));
    }
};

QTEST_GUILESS_MAIN(JsonTest)
#include "test_json.moc"
