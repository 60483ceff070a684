/*
 * Checks BoxKey ordering, the conversion of BoxValue to and from JSON, the TypeError messages for
 * values that JSON cannot hold or that are read as the wrong kind, and how BoxMap handles repeated
 * and mixed-kind keys. The table-driven slots carry BoxKey and BoxValue through QTest data
 * columns, so both types are registered as metatypes before the class.
 */
#include "platform/store/box_value.h"
#include "utils/exceptions.h"

#include <QTest>

#include <cmath>

using namespace vandrel;

// QTest::addColumn and QFETCH only accept types known to the meta-type system, so the data tables
// below depend on these two declarations.
Q_DECLARE_METATYPE(vandrel::BoxValue)
Q_DECLARE_METATYPE(vandrel::BoxKey)

class BoxValueTest : public QObject {
    Q_OBJECT
private slots:
    // Integer keys first, then texts by UTF-16 code units; the first unit that differs decides,
    // however far in it lies, and a text that is the start of another comes first.
    void keysOrderAsTheStoreListsThem_data()
    {
        QTest::addColumn<BoxKey>("lower");
        QTest::addColumn<BoxKey>("higher");
        QTest::newRow("integers by value") << BoxKey(9u) << BoxKey(10u);
        // 4294967295 is the largest unsigned 32-bit value, so this row shows that no integer key
        // can sort after even the empty text.
        QTest::newRow("the largest integer before any text") << BoxKey(4294967295u) << BoxKey(QString());
        QTest::newRow("empty text first") << BoxKey(QString()) << BoxKey(QStringLiteral("a"));
        QTest::newRow("start of the other") << BoxKey(QStringLiteral("abcd")) << BoxKey(QStringLiteral("abcde"));
        QTest::newRow("long start of the other")
            << BoxKey(QStringLiteral("abcdefgh")) << BoxKey(QStringLiteral("abcdefgh0"));
        QTest::newRow("first unit decides over later ones")
            << BoxKey(QStringLiteral("azzz")) << BoxKey(QStringLiteral("bAAA"));
        QTest::newRow("difference in the second four units")
            << BoxKey(QStringLiteral("abcdefzh")) << BoxKey(QStringLiteral("abcdegah"));
        QTest::newRow("difference past eight units")
            << BoxKey(QStringLiteral("abcdefgh1zz")) << BoxKey(QStringLiteral("abcdefgh2"));
        // This passes only if code units compare as unsigned 16-bit numbers, with 0x8000 above
        // 0x7FFF.
        QTest::newRow("units above 7FFF")
            << BoxKey(QStringLiteral("abcd\u7fff")) << BoxKey(QStringLiteral("abcd\u8000"));
        // U+1F600 is held in UTF-16 as a surrogate pair whose first unit, 0xD83D, is below 0xFF5E,
        // so it sorts first even though its code point is higher.
        QTest::newRow("code units, not code points")
            << BoxKey(QStringLiteral("abcd\U0001F600")) << BoxKey(QStringLiteral("abcd\uFF5E"));
    }
    void keysOrderAsTheStoreListsThem()
    {
        QFETCH(BoxKey, lower);
        QFETCH(BoxKey, higher);
        QVERIFY(lower < higher);
        QVERIFY(higher > lower);
        QVERIFY(lower != higher);
        // Comparing each key with a copy of itself must give equality, so the ordering depends on
        // content and not on the object.
        QVERIFY((lower <=> BoxKey(lower)) == 0);
        QVERIFY((higher <=> BoxKey(higher)) == 0);
    }

    void jsonGoesBothWays_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<BoxValue>("value");
        QTest::newRow("settings map keeps its key order")
            << QByteArray(R"({"showToolTips":true,"biometrics":"off"})")
            << BoxValue(BoxMap{{QStringLiteral("showToolTips"), true},
                               {QStringLiteral("biometrics"), QStringLiteral("off")}});
        QTest::newRow("integers told from reals") << QByteArray(R"([1,2.5,"x",null,false])")
                                                  << BoxValue(BoxList{1, 2.5, QStringLiteral("x"), BoxValue(), false});
        QTest::newRow("nested") << QByteArray(R"({"a":{"b":[]}})")
                                << BoxValue(BoxMap{{QStringLiteral("a"), BoxMap{{QStringLiteral("b"), BoxList{}}}}});
        QTest::newRow("non-ASCII text") << QByteArray("\"\xc3\xa9\"") << BoxValue(QStringLiteral("\u00e9"));
    }
    void jsonGoesBothWays()
    {
        QFETCH(QByteArray, json);
        QFETCH(BoxValue, value);
        // Parsing with ordered_json and dumping again must give back the exact input bytes, which
        // is what checks the map key order and keeps 1 apart from 2.5.
        const BoxValue read = BoxValue::fromJson(nlohmann::ordered_json::parse(json.toStdString()));
        QCOMPARE(read, value);
        QCOMPARE(QByteArray::fromStdString(read.toJson().dump()), json);
    }

    void jsonOfListsAndBytes()
    {
        // Bytes come out as a JSON list with one number per byte, so 0xff becomes 255.
        QCOMPARE(BoxValue(QByteArray("\x01\xff", 2)).toJson().dump(), std::string("[1,255]"));
        QCOMPARE(BoxValue(QStringList{}).toJson().dump(), std::string("[]"));
        QCOMPARE(BoxValue(QList<qint64>{3}).toJson().dump(), std::string("[3]"));
        // A number beyond the signed 64-bit range is not kept as an integer; it is read as a real.
        QCOMPARE(BoxValue::fromJson(nlohmann::ordered_json::parse("18446744073709551615")).kind(),
                 BoxValue::Kind::Double);
    }

    void valuesWithoutJsonFormAreRefused_data()
    {
        QTest::addColumn<BoxValue>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("integer map key") << BoxValue(BoxMap{{1, true}})
                                         << QStringLiteral("A map key of kind integer has no JSON form.");
        QTest::newRow("date") << BoxValue(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
                              << QStringLiteral("A value of kind date and time has no JSON form.");
        QTest::newRow("big integer inside a list")
            << BoxValue(BoxList{BoxBigInt{"1"}}) << QStringLiteral("A value of kind big integer has no JSON form.");
        QTest::newRow("NaN") << BoxValue(std::nan("")) << QStringLiteral("A real that is not finite has no JSON form.");
    }
    void valuesWithoutJsonFormAreRefused()
    {
        QFETCH(BoxValue, value);
        QFETCH(QString, message);
        // QFAIL is reached only if toJson returns, so a value that does encode fails the row, and
        // the message of the TypeError must match exactly.
        try {
            value.toJson();
            QFAIL("encoded");
        } catch (const TypeError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    void readingTheWrongKindIsATypeError()
    {
        try {
            BoxValue(1).toText();
            QFAIL("read");
        } catch (const TypeError& e) {
            QCOMPARE(e.message(), QStringLiteral("Expected a value of kind text, but it is of kind integer."));
        }
        // Keys of the wrong kind also refuse to convert; only the exception type is checked here.
        QVERIFY_THROWS_EXCEPTION(TypeError, BoxKey(3u).toText());
        QVERIFY_THROWS_EXCEPTION(TypeError, BoxKey(QStringLiteral("k")).toInt());
    }

    void mapKeepsTheFirstPlaceAndTheLastValue()
    {
        BoxMap map{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
        // Inserting a key that is already present replaces its value but keeps its first position,
        // so the size stays 2 and "a" is still the first entry.
        map.insert(QStringLiteral("a"), 3);
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.entries().first().first, BoxValue(QStringLiteral("a")));
        QCOMPARE(map.value(QStringLiteral("a")), BoxValue(3));
        // A missing key gives a null value, not an error.
        QCOMPARE(map.value(QStringLiteral("zz")), BoxValue());
        // Keys of different kinds are different keys.
        map.insert(1, true);
        // Integer 1 and real 1.0 are separate keys, which takes the map from 2 entries to 4.
        map.insert(1.0, false);
        QCOMPARE(map.size(), 4);
    }

    void keysOrderIntegersFirstThenTextsByUtf16Units()
    {
        QVERIFY(BoxKey(4294967295u) < BoxKey(QString()));
        QVERIFY(BoxKey(2u) < BoxKey(10u));
        // Uppercase "B" is a lower code unit than "a", so the ordering is case-sensitive.
        QVERIFY(BoxKey(QStringLiteral("B")) < BoxKey(QStringLiteral("a")));
        QVERIFY(BoxKey(QStringLiteral("\U0001F600")) < BoxKey(QStringLiteral("\uFF5E")));
    }
};

QTEST_GUILESS_MAIN(BoxValueTest)
#include "test_box_value.moc"
