/*
 * Checks the record helpers that work from a field list: recordText, jsonOf, readFields and
 * changedFields, together with the equality and qHash a record gets from them. SampleFields lists
 * one field marked secret and supplied, two that SampleChanges may change, and two more; every
 * test drives the helpers through that one list. Secret fields stay out of the text form, supplied
 * fields stay out of the JSON and come from the caller when reading, and reading stops at the
 * first key of the list that does not fit.
 */
#include "models/record_support.h"
#include "record_checks.h"
#include "utils/exceptions.h"

#include <QTest>

#include <functional>

using namespace vandrel;
using vandrel::test::json;
using vandrel::test::thrownMessage;

namespace {

// A record with one field of each kind the lists know: secret and supplied, changeable or not.
struct SampleChanges {
    // Each member mirrors a changeable field of SampleFields; an empty optional leaves that field
    // as it is.
    std::optional<QString> name{};
    std::optional<bool> flag{};
};
struct SampleFields {
    QString key{};
    QString name{};
    std::optional<QString> note{};
    qint64 count = 0;
    bool flag = true;

    static constexpr auto list()
    {
        return std::tuple{
            field(&SampleFields::key, "key").secret().supplied(),
            field(&SampleFields::name, "name", &SampleChanges::name),
            field(&SampleFields::note, "note"),
            field(&SampleFields::count, "count"),
            field(&SampleFields::flag, "flag", &SampleChanges::flag),
        };
    }
};

SampleFields sample()
{
    // flag is false, unlike its default of true, so a value that was read can be told apart from a
    // kept default.
    return {.key = "k-secret", .name = "ana", .note = std::nullopt, .count = 3, .flag = false};
}

} // namespace

class RecordSupportTest : public QObject {
    Q_OBJECT
private slots:
    void theTextFormFollowsTheListAndLeavesSecretsOut()
    {
        // key is missing and the null note prints as null, with the fields in list order.
        QCOMPARE(recordText(u"Sample", sample()), "Sample(name: ana, note: null, count: 3, flag: false)");
    }

    void theJsonFollowsTheListAndLeavesSuppliedFieldsOut()
    {
        QCOMPARE(jsonOf(sample()).dump(), R"({"name":"ana","note":null,"count":3,"flag":false})");
    }

    void readingTakesTheSuppliedFieldsFromTheCaller()
    {
        // The JSON holds no key, so only the caller's value can make the result equal to sample().
        const SampleFields read = readFields<SampleFields>(jsonOf(sample()), u"Sample", {.key = "k-secret"});
        QVERIFY(read == sample());
        // A key the list marks supplied is not read even when the map has it.
        QCOMPARE(readFields<SampleFields>(json(R"({"key":"other","name":"a","count":1})"), u"Sample").key, "");
    }

    void readingFailsAtTheFirstBadKeyOfTheList_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("message");
        // Keys are checked in list order; key comes first but is supplied, so the empty map fails
        // on name.
        QTest::newRow("empty") << R"({})"
                               << R"(Sample: "name" must be a text, but is absent)";
        // flag is of the wrong type too, but count comes earlier in the list, so its absence is
        // what gets reported.
        QTest::newRow("count missing") << R"({"name":"a","flag":1})"
                                       << R"(Sample: "count" must be an integer, but is absent)";
        QTest::newRow("flag of a wrong type") << R"({"name":"a","count":1,"flag":1})"
                                              << R"(Sample: "flag" must be a boolean, but is an integer)";
        // A top-level value that is not an object fails before any field is looked at.
        QTest::newRow("not a map") << R"([1])"
                                   << "Sample needs a map, but got a list";
    }
    void readingFailsAtTheFirstBadKeyOfTheList()
    {
        QFETCH(QString, map);
        QFETCH(QString, message);
        const Json parsed = json(map.toUtf8().constData());
        QCOMPARE(thrownMessage<TypeError>([&] { readFields<SampleFields>(parsed, u"Sample"); }), message);
    }

    void anAbsentOrNullBooleanKeepsItsDefault()
    {
        // An absent or null boolean keeps the member's initial true, whereas a missing count fails
        // the read.
        QCOMPARE(readFields<SampleFields>(json(R"({"name":"a","count":1})"), u"Sample").flag, true);
        QCOMPARE(readFields<SampleFields>(json(R"({"name":"a","count":1,"flag":null})"), u"Sample").flag, true);
    }

    void changesReplaceOnlyTheFieldsTheyGive()
    {
        SampleFields expected = sample();
        // An empty change set returns the record unchanged; each member that is given replaces
        // only its own field.
        QVERIFY(changedFields(sample(), SampleChanges{}) == expected);
        expected.name = "bob";
        QVERIFY(changedFields(sample(), SampleChanges{.name = "bob"}) == expected);
        expected.flag = true;
        QVERIFY(changedFields(sample(), SampleChanges{.name = "bob", .flag = true}) == expected);
    }

    void everyFieldTakesPartInEqualityAndHash()
    {
        // One change per field, each made alone; the label goes to QVERIFY2 so a failure names the
        // field.
        const QList<std::pair<const char*, std::function<void(SampleFields&)>>> changes = {
            {"secret key", [](SampleFields& f) { f.key = "other"; }},
            {"name", [](SampleFields& f) { f.name = "bob"; }},
            {"null note to empty", [](SampleFields& f) { f.note = ""; }},
            {"count", [](SampleFields& f) { f.count = 4; }},
            {"flag", [](SampleFields& f) { f.flag = true; }},
        };
        QVERIFY(sample() == sample());
        // Both sides get seed 7; the loop then requires the hash to differ after each single
        // change, the secret key included.
        QCOMPARE(qHash(sample(), 7), qHash(sample(), 7));
        for (const auto& [what, change] : changes) {
            SampleFields changed = sample();
            change(changed);
            QVERIFY2(!(changed == sample()), what);
            QVERIFY2(qHash(changed, 7) != qHash(sample(), 7), what);
        }
    }
};

QTEST_GUILESS_MAIN(RecordSupportTest)
#include "test_record_support.moc"
