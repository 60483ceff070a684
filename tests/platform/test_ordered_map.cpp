/*
 * Exercises OrderedMap, a map that keeps its entries in order, answers a key's place and value,
 * and keeps a log of edits since a revision. Maps are built from short scripts run by runEdits:
 * "a1" sets a to 1 and appends a new key, "^a1" puts a new key first, and "-a" removes a; setting
 * a known key either way keeps its place. Edit logs are checked by replaying them onto a copy
 * taken earlier, which must end up equal to the map. editsSince gives nullopt when the log cannot
 * bridge the gap, after a move, or for a revision from another line of edits.
 */
#include "platform/ordered_map.h"
#include "support/map_edits.h"

#include <QTest>

using namespace vandrel;
using vandrel::test::runEdits;

namespace {

using Map = OrderedMap<QString, int>;
using Edit = Map::Edit;

// Runs the script's edits on an empty map; an empty script gives an empty map.
Map mapOf(const QString& script)
{
    Map map;
    runEdits(map, script);
    return map;
}

// "a1 b2": the entries in order.
QString textOf(const Map& map)
{
    QStringList words;
    for (const auto& [key, value] : map.entries()) words << key + QString::number(value);
    return words.join(u' ');
}

// Every key found where it lies.
void verifyPlaces(const Map& map)
{
    // For each position, indexOf must give back that position and find must point at the very
    // value stored in entries(), not at a copy.
    for (qsizetype at = 0; at < map.size(); ++at) {
        const QString& key = map.entries()[at].first;
        QCOMPARE(map.indexOf(key), at);
        QCOMPARE(map.find(key), &map.entries()[at].second);
    }
}

// What a mirror of the map does with its edits: each at the place the edit names.
void replay(Map& mirror, const QList<Edit>& edits)
{
    for (const Edit& edit : edits) {
        switch (edit.kind) {
        case Edit::Kind::added:
            // Adds come only from putting first or appending, so the position is 0 or the mirror's
            // size before the add; any other position fails the test.
            QVERIFY(edit.position == 0 || edit.position == mirror.size());
            if (edit.position == 0)
                mirror.insertFirst(edit.key, edit.value);
            else
                mirror.insert(edit.key, edit.value);
            break;
        case Edit::Kind::removed:
            // A removal names the key's place and its last value, both checked against the mirror
            // before the removal is applied.
            QCOMPARE(mirror.indexOf(edit.key), edit.position);
            QCOMPARE(*mirror.find(edit.key), edit.value);
            mirror.remove(edit.key);
            break;
        case Edit::Kind::changed:
            // A change keeps the key's place, so insert on the known key only updates its value.
            QCOMPARE(mirror.indexOf(edit.key), edit.position);
            mirror.insert(edit.key, edit.value);
            break;
        }
    }
}

} // namespace

class OrderedMapTest : public QObject {
    Q_OBJECT

private slots:
    void keepsOrderAndPlaces_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("entries");
        QTest::newRow("appended") << "a1 b2 c3"
                                  << "a1 b2 c3";
        QTest::newRow("put first") << "^a1 ^b2 ^c3"
                                   << "c3 b2 a1";
        // ^b9 on the known b only changes its value and c8 does the same for c, so no entry moves.
        QTest::newRow("known key keeps its place") << "a1 b2 c3 ^b9 c8"
                                                   << "a1 b9 c8";
        QTest::newRow("removed first, then put first") << "a1 b2 c3 -a ^d4"
                                                       << "d4 b2 c3";
        // ^a1 ^b2 ^c3 gives c3 b2 a1, d4 is appended after them, and removing b from the middle
        // closes the gap.
        QTest::newRow("removed in the middle") << "^a1 ^b2 ^c3 d4 -b"
                                               << "c3 a1 d4";
        QTest::newRow("removed last") << "a1 b2 -b b5"
                                      << "a1 b5";
        QTest::newRow("removed and back") << "a1 -a ^a2"
                                          << "a2";
        QTest::newRow("unknown key removed") << "a1 -z"
                                             << "a1";
    }
    void keepsOrderAndPlaces()
    {
        QFETCH(QString, script);
        QFETCH(QString, entries);
        const Map map = mapOf(script);
        QCOMPARE(textOf(map), entries);
        verifyPlaces(map);
        // No script uses "z", so every map must report it absent: -1 from indexOf and null from
        // find.
        QCOMPARE(map.indexOf(QStringLiteral("z")), -1);
        QCOMPARE(map.find(QStringLiteral("z")), nullptr);
    }

    // A copy taken earlier, given the edits made since, becomes the map again.
    void editsTurnAnEarlierCopyIntoTheMap_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("edits");
        QTest::newRow("put first") << "a1 b2"
                                   << "^c3 ^d4";
        QTest::newRow("appended") << "a1"
                                  << "b2 c3";
        QTest::newRow("changed") << "a1 b2 c3"
                                 << "b9 ^a8";
        QTest::newRow("removed") << "a1 b2 c3 d4"
                                 << "-c -a -d";
        QTest::newRow("everything") << "a1 b2 c3"
                                    << "^d4 b9 -a e5 -d ^a7 c6";
        QTest::newRow("from nothing") << ""
                                      << "^a1 b2 ^c3";
    }
    void editsTurnAnEarlierCopyIntoTheMap()
    {
        QFETCH(QString, before);
        QFETCH(QString, edits);
        Map map = mapOf(before);
        // The copy shares the map's revision, so exactly the edits made after this point are what
        // editsSince(seen) must report.
        Map mirror = map;
        const quint64 seen = map.revision();
        runEdits(map, edits);

        const std::optional<QList<Edit>> since = map.editsSince(seen);
        QVERIFY(since.has_value());
        replay(mirror, *since);
        QCOMPARE(textOf(mirror), textOf(map));
        verifyPlaces(mirror);
        // Asking from the current revision yields an empty list rather than nullopt.
        QVERIFY(map.editsSince(map.revision()).value().isEmpty());
    }

    void aChangeThatChangesNothingIsNoEdit()
    {
        Map map = mapOf("a1 b2");
        const quint64 seen = map.revision();
        // a1 sets a known key to its own value, ^b2 does the same for b without moving it, and -z
        // removes a key that is not there; none of them advances the revision.
        runEdits(map, "a1 ^b2 -z");
        QCOMPARE(map.revision(), seen);
        QVERIFY(map.editsSince(seen).value().isEmpty());
    }

    void editsFarBehindAreForgotten()
    {
        Map map;
        const quint64 start = map.revision();
        for (int i = 0; i < 1000; ++i) map.insertFirst(QString::number(i), i);
        // After a thousand edits the log no longer reaches back to the start, so editsSince gives
        // nullopt and a mirror has to be rebuilt by copying, as done next.
        QVERIFY(!map.editsSince(start));
        Map mirror = map;
        const quint64 recent = map.revision();
        runEdits(map, "^a1 -5");
        replay(mirror, map.editsSince(recent).value());
        QCOMPARE(textOf(mirror), textOf(map));
        // ^a1 adds a key and -5 removes one, so the size stays at the thousand keys inserted.
        QCOMPARE(map.size(), 1000);
    }

    void aMapBuiltApartKnowsNoneOfAnothersEdits()
    {
        Map one = mapOf("a1");
        Map other = one;
        const quint64 seen = one.revision();
        runEdits(one, "b2");
        runEdits(other, "c3");
        // Once one and other each made their own edit from the shared revision, neither log
        // reaches the other's revision, and a map built separately knows none of one's revisions
        // either.
        QVERIFY(!one.editsSince(other.revision()));
        QVERIFY(!mapOf("a1 b2").editsSince(seen));
        // The copy kept the history up to the shared revision, so from there it reports only its
        // own edit, c3.
        QCOMPARE(other.editsSince(seen)->size(), 1);
    }

    void rearrangingKeepsPlacesAndForgetsEdits_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("moved");
        QTest::newRow("down") << "a1 b2 c3 d4" << 0 << 2 << "b2 c3 a1 d4";
        QTest::newRow("up") << "a1 b2 c3 d4" << 3 << 1 << "a1 d4 b2 c3";
        QTest::newRow("after a put first") << "^a1 ^b2 ^c3" << 2 << 0 << "a1 c3 b2";
    }
    void rearrangingKeepsPlacesAndForgetsEdits()
    {
        QFETCH(QString, before);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, moved);
        Map map = mapOf(before);
        const quint64 seen = map.revision();
        // A move shifts places wholesale, which the edit log does not describe, so
        // editsSince(seen) becomes nullopt.
        map.move(from, to);
        QCOMPARE(textOf(map), moved);
        verifyPlaces(map);
        QVERIFY(!map.editsSince(seen));

        // For "down" the moved order b2 c3 a1 d4 becomes b2 x7 y8 c3 a1 d4 after inserting at
        // place 1, then x7 y8 c3 a1 d4 after removing the one entry at place 0; expected is built
        // the same way on a plain list.
        map.insertAt(1, {{QStringLiteral("x"), 7}, {QStringLiteral("y"), 8}});
        map.removeAt(0, 1);
        QStringList expected = moved.split(u' ');
        expected.insert(1, QStringLiteral("x7"));
        expected.insert(2, QStringLiteral("y8"));
        expected.removeFirst();
        QCOMPARE(textOf(map), expected.join(u' '));
        verifyPlaces(map);
    }

    // Thousands of keys through every kind of edit, checked against a plain list of entries: the
    // index grows, its probes collide and wrap, and freeing a slot must leave every other key
    // findable. A copy taken halfway keeps what it had.
    void manyKeysStayFindableThroughEveryEdit()
    {
        Map map;
        // A plain list kept in step with map by the same operations, so any divergence shows in
        // the periodic comparison.
        QList<Map::Entry> expected;
        std::optional<Map> halfway;
        QList<Map::Entry> expectedHalfway;
        quint32 bits = 12345;
        // A linear congruential step from a fixed seed, so every run sees the same sequence; the
        // low eight bits are dropped before taking the value modulo below.
        const auto next = [&bits](quint32 below) {
            bits = bits * 1664525u + 1013904223u;
            return (bits >> 8) % below;
        };
        const auto placeOf = [&expected](const QString& key) {
            for (qsizetype at = 0; at < expected.size(); ++at)
                if (expected[at].first == key) return at;
            return qsizetype(-1);
        };
        for (int step = 0; step < 6000; ++step) {
            // Keys come from 0 to 2999 only, so the 3000 to 3099 checked below are never present.
            const QString key = QString::number(next(3000));
            const int value = int(next(100));
            const qsizetype at = placeOf(key);
            // kind 0 and 1 put first, 2 appends, 3 removes, 4 moves, and 5 inserts a new key at a
            // random place or removes a run starting at a known one.
            switch (const quint32 kind = next(6)) {
            case 0:
            case 1:
            case 2:
                // Put first twice as often as appended, so that the front moves a long way.
                kind < 2 ? map.insertFirst(key, value) : map.insert(key, value);
                // A known key keeps its place whichever insert was used, so the list only takes
                // the new value.
                if (at >= 0)
                    expected[at].second = value;
                else
                    expected.insert(kind < 2 ? 0 : expected.size(), {key, value});
                break;
            case 3:
                // remove reports whether the key was present.
                QCOMPARE(map.remove(key), at >= 0);
                if (at >= 0) expected.removeAt(at);
                break;
            case 4:
                if (expected.size() > 1) {
                    // Both from and to fall in 0 to size minus one, and they may be equal.
                    const qsizetype from = next(quint32(expected.size())), to = next(quint32(expected.size()));
                    map.move(from, to);
                    expected.move(from, to);
                }
                break;
            case 5:
                if (at < 0) {
                    // The place may equal the size, which appends.
                    const qsizetype place = next(quint32(expected.size() + 1));
                    map.insertAt(place, {{key, value}});
                    expected.insert(place, {key, value});
                } else {
                    // The run is one to four entries, cut at the end: with 5 entries and at 3,
                    // next(4) giving 3 asks for 4 but only 2 remain, so 2 are removed.
                    const qsizetype count = std::min<qsizetype>(1 + next(4), expected.size() - at);
                    map.removeAt(at, count);
                    expected.remove(at, count);
                }
                break;
            }
            if (step == 3000) {
                // The copy is taken after this step's edit and checked only at the end, so the
                // later edits on map must not reach it.
                halfway = map;
                expectedHalfway = expected;
            }
            // The full comparison runs every 500 steps and once after the last step.
            if (step % 500 == 0 || step == 5999) {
                QCOMPARE(map.entries(), expected);
                verifyPlaces(map);
                for (int absent = 3000; absent < 3100; ++absent) QCOMPARE(map.indexOf(QString::number(absent)), -1);
            }
        }
        // The run must have left a large map behind, or the many-keys cases were not reached.
        QVERIFY(map.size() > 1000);
        QCOMPARE(halfway->entries(), expectedHalfway);
        verifyPlaces(*halfway);
    }

    // New keys put first while the last ones go, a great many times: the front the places are
    // counted from moves far below the first place and the keys are still found.
    void keysPutFirstWhileTheLastGoStayFindable()
    {
        Map map = mapOf("a1 b2 c3");
        for (int turn = 0; turn < 100'000; ++turn) {
            map.insertFirst(QString::number(turn), turn);
            // After three turns a, b and c are gone; from then on each turn adds one key in front
            // and drops the oldest, keeping three entries.
            map.remove(map.entries().last().first);
        }
        // The last three turns put 99999, 99998 and 99997 in front, each with its own number as
        // value, so key 99999 with value 99999 reads 9999999999.
        QCOMPARE(textOf(map), QStringLiteral("9999999999 9999899998 9999799997"));
        verifyPlaces(map);
        QCOMPARE(map.indexOf(QStringLiteral("a")), -1);
    }

    void copiesAndEqualContentsAreEqual()
    {
        const Map map = mapOf("a1 b2");
        const Map copy = map;
        QCOMPARE(copy.revision(), map.revision());
        // Equality looks only at entries in order with their values: a map built separately as ^b2
        // ^a1 ends as a1 b2 and is equal, while another order or another value is not.
        QVERIFY(copy == map);
        QVERIFY(mapOf("^b2 ^a1") == map);
        QVERIFY(!(mapOf("b2 a1") == map));
        QVERIFY(!(mapOf("a1 b3") == map));
    }
};

QTEST_GUILESS_MAIN(OrderedMapTest)
#include "test_ordered_map.moc"
