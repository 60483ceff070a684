/*
 * Tests that KeyedListModel<int> turns each map given to setRecords into row-level signals
 * (insertions, removals, dataChanged) instead of a reset, that its rows end in the map's order,
 * and that persistent indexes and selections follow their keys. Cases are written as short strings
 * such as "a1 b2": mapOf builds a map from one, and rowsOf reads the rows back in the same form so
 * a case compares plain text. Every model is watched by QAbstractItemModelTester, which fails the
 * test on any inconsistent signal sequence. Maps changed with runEdits are checked against a model
 * given a freshly rebuilt map.
 */
#include "views/components/lists/keyed_list_model.h"

#include "support/map_edits.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using vandrel::test::runEdits;

namespace {

using Model = KeyedListModel<int>;

// "a1 b2 c3": keys with their values, in order.
Model::Map mapOf(const QString& text)
{
    // The first character of each space-separated entry is the key and the rest is the int value,
    // so "b12" gives key "b" with 12. SkipEmptyParts makes "" an empty map, and entries go in the
    // order written, which is the row order the tests expect.
    Model::Map map;
    for (const QString& entry : text.split(u' ', Qt::SkipEmptyParts)) map.insert(entry.left(1), entry.mid(1).toInt());
    return map;
}

// The rows each signal of the spy named, "first-last" for a range, in order.
QString rangesOf(const QSignalSpy& spy, bool indexes)
{
    QStringList ranges;
    for (const QList<QVariant>& signal : spy) {
        // rowsInserted and rowsRemoved carry (parent, first, last), so their rows sit at arguments
        // 1 and 2. dataChanged carries (topLeft, bottomRight, roles), so its rows come from the
        // indexes at 0 and 1. A dataChanged for row 2 alone gives "2-2".
        const int first = indexes ? signal[0].toModelIndex().row() : signal[1].toInt();
        const int last = indexes ? signal[1].toModelIndex().row() : signal[2].toInt();
        ranges << QStringLiteral("%1-%2").arg(first).arg(last);
    }
    return ranges.join(u' ');
}

// Writes each row as key followed by value, the same form mapOf reads, so a model given
// mapOf(text) should give back text. It dereferences recordAt, so every row below rowCount must
// have a record.
QString rowsOf(const Model& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) rows << model.keyAt(row) + QString::number(*model.recordAt(row));
    return rows.join(u' ');
}

} // namespace

class KeyedListModelTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the map before, the map after, and how many dataChanged signals the switch
    // may send. A move alone sends none: in "moved and changed", c moves to the front and its
    // value goes from 3 to 7, which is the one change.
    void appliesAnyChangeOfTheMapRowByRow_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("changedRows"); // dataChanged signals expected

        QTest::newRow("from nothing") << ""
                                      << "a1 b2 c3" << 0;
        QTest::newRow("to nothing") << "a1 b2 c3"
                                    << "" << 0;
        QTest::newRow("prepended") << "b2 c3"
                                   << "a1 b2 c3" << 0;
        QTest::newRow("appended") << "a1 b2"
                                  << "a1 b2 c3" << 0;
        QTest::newRow("one changed") << "a1 b2 c3"
                                     << "a1 b9 c3" << 1;
        QTest::newRow("middle removed") << "a1 b2 c3 d4"
                                        << "a1 d4" << 0;
        QTest::newRow("runs removed") << "a1 b2 c3 d4 e5 f6"
                                      << "c3 f6" << 0;
        QTest::newRow("reversed") << "a1 b2 c3 d4"
                                  << "d4 c3 b2 a1" << 0;
        QTest::newRow("moved and changed") << "a1 b2 c3"
                                           << "c7 a1 b2" << 1;
        QTest::newRow("everything at once") << "a1 b2 c3 d4 e5"
                                            << "f6 d9 a1 g7 e5" << 1;
        QTest::newRow("unchanged") << "a1 b2 c3"
                                   << "a1 b2 c3" << 0;
    }
    void appliesAnyChangeOfTheMapRowByRow()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, changedRows);
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first map goes in before the spies are attached, so only the switch to the second
        // map is counted.
        model.setRecords(mapOf(before));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.setRecords(mapOf(after));

        QCOMPARE(rowsOf(model), after);
        // No case may reset, not even "from nothing" or "to nothing"; those must also go through
        // row insertions and removals.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), changedRows);
    }

    // A run of new records is one insertion, so a view lays itself out once for a whole page.
    void runsOfNewRecordsGoInTogether_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("insertions");
        QTest::newRow("from nothing") << ""
                                      << "a1 b2 c3" << 1;
        // In "two runs", a and c are new before b (rows 0-1) and d and f are new between b and e
        // (rows 3-4), so two insertions. In "between moved rows", c and d stay adjacent after b
        // even though a moves to the end, so one.
        QTest::newRow("two runs") << "b2 e5"
                                  << "a1 c3 b2 d4 f6 e5" << 2;
        QTest::newRow("between moved rows") << "a1 b2"
                                            << "b2 c3 d4 a1" << 1;
    }
    void runsOfNewRecordsGoInTogether()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, insertions);
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(mapOf(before));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.setRecords(mapOf(after));
        QCOMPARE(rowsOf(model), after);
        QCOMPARE(inserted.count(), insertions);
    }

    // What a view holds on to (its selection, current row, scroll anchor) follows its record.
    void persistentIndexesFollowTheirRecords()
    {
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(mapOf("a1 b2 c3 d4"));
        QItemSelectionModel selection(&model);
        // Row 2 holds c. After the switch, b is gone, so its persistent index must become invalid.
        // c moves to row 1, and the selection must move with it.
        selection.select(model.index(2), QItemSelectionModel::Select);
        const QPersistentModelIndex c(model.index(2));
        const QPersistentModelIndex b(model.index(1));

        model.setRecords(mapOf("e5 c3 a1 d4"));

        QVERIFY(!b.isValid());
        QVERIFY(c.isValid());
        QCOMPARE(c.row(), 1);
        QCOMPARE(c.data(Model::KeyRole).toString(), QStringLiteral("c"));
        QCOMPARE(selection.selectedIndexes(), QModelIndexList{model.index(1)});
    }

    // A map grown by edits from the one shown reaches the rows as those edits: only the rows
    // they touched are signalled, and the rows end as those of a model given the whole map.
    void followsEditsRowByRow_data()
    {
        // The inserted, changed and removed columns hold the ranges rangesOf should produce; an
        // empty string means no signal of that kind.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("removed");
        QTest::newRow("put first") << "a1 b2 c3"
                                   << "^d4"
                                   << "0-0"
                                   << ""
                                   << "";
        QTest::newRow("appended") << "a1 b2"
                                  << "c3"
                                  << "2-2"
                                  << ""
                                  << "";
        QTest::newRow("changed in its place") << "a1 b2 c3"
                                              << "^b9"
                                              << ""
                                              << "1-1"
                                              << "";
        QTest::newRow("removed") << "a1 b2 c3"
                                 << "-b"
                                 << ""
                                 << ""
                                 << "1-1";
        // Giving entries the values they already hold must produce no signals at all.
        QTest::newRow("the same value again") << "a1 b2 c3"
                                              << "b2 ^c3"
                                              << ""
                                              << ""
                                              << "";
        // The expected ranges follow each edit at its row at that moment: ^d4 inserts at 0 (d a b
        // c), b9 changes row 2, ^e5 inserts at 0 (e d a b c), -a removes row 2, and c7 changes row
        // 3.
        QTest::newRow("a batch") << "a1 b2 c3"
                                 << "^d4 b9 ^e5 -a c7"
                                 << "0-0 0-0"
                                 << "2-2 3-3"
                                 << "2-2";
        QTest::newRow("into nothing") << ""
                                      << "^a1 ^b2"
                                      << "0-0 0-0"
                                      << ""
                                      << "";
    }
    void followsEditsRowByRow()
    {
        QFETCH(QString, before);
        QFETCH(QString, edits);
        QFETCH(QString, inserted);
        QFETCH(QString, changed);
        QFETCH(QString, removed);
        Model::Map map = mapOf(before);
        Model following;
        QAbstractItemModelTester tester(&following, QAbstractItemModelTester::FailureReportingMode::QtTest);
        following.setRecords(map);
        QSignalSpy insertions(&following, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&following, &QAbstractItemModel::dataChanged);
        QSignalSpy removals(&following, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&following, &QAbstractItemModel::rowsMoved);
        QSignalSpy resets(&following, &QAbstractItemModel::modelReset);

        // Several edits are applied to the map before the model sees it again, so the model has to
        // catch up on all of them in a single setRecords.
        runEdits(map, edits);
        following.setRecords(map);

        Model whole;
        // rebuilt copies the edited entries one by one, so it shares no edit history with map.
        // whole therefore reaches the same content by comparing, and its rows are the reference
        // for following.
        Model::Map rebuilt;
        for (const auto& [key, value] : map.entries()) rebuilt.insert(key, value);
        // whole first gets the same starting map, so it also makes a real transition instead of
        // filling an empty model.
        whole.setRecords(mapOf(before));
        whole.setRecords(rebuilt);
        QCOMPARE(rowsOf(following), rowsOf(whole));
        QCOMPARE(rangesOf(insertions, false), inserted);
        QCOMPARE(rangesOf(changes, true), changed);
        QCOMPARE(rangesOf(removals, false), removed);
        QCOMPARE(moves.count(), 0);
        QCOMPARE(resets.count(), 0);
        // rowOf must agree with keyAt on every row, so the key-to-row lookup stays in step with
        // the rows after edits.
        for (int row = 0; row < following.rowCount(); ++row) QCOMPARE(following.rowOf(following.keyAt(row)), row);
    }

    // Edits made while the model was not given the map (a screen renders on the next turn)
    // all arrive; a map that did not grow out of the one shown is compared instead.
    void catchesUpOnEveryEditSinceTheMapShown()
    {
        Model::Map map = mapOf("a1 b2");
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords(map);
        // branch is copied before the edits, so it later holds a map that did not grow out of the
        // one the model shows.
        Model::Map branch = map;
        runEdits(map, "^c3");
        runEdits(map, "-a b5");
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        model.setRecords(map);
        QCOMPARE(rowsOf(model), QStringLiteral("c3 b5"));
        // After ^c3 the rows are c a b, so removing a is reported as row 1. b5 changes a value in
        // place, so the only removal is "1-1".
        QCOMPARE(rangesOf(removals, false), QStringLiteral("1-1"));

        runEdits(branch, "^d4");
        // branch (a1 b2 plus d4 put first) did not grow from the shown c3 b5, so the model must
        // compare the two maps. Setting the same branch again must leave the rows unchanged.
        model.setRecords(branch);
        QCOMPARE(rowsOf(model), QStringLiteral("d4 a1 b2"));
        model.setRecords(branch);
        QCOMPARE(rowsOf(model), QStringLiteral("d4 a1 b2"));
    }

    // Lookups outside the rows: an unknown key gives -1, a row past the end gives a null record,
    // and a negative row gives an empty key.
    void findsTheRowOfAKey()
    {
        Model model;
        model.setRecords(mapOf("a1 b2 c3"));
        QCOMPARE(model.rowOf(QStringLiteral("c")), 2);
        QCOMPARE(model.rowOf(QStringLiteral("z")), -1);
        QCOMPARE(model.recordAt(3), nullptr);
        QCOMPARE(model.keyAt(-1), QString());
    }
};

// The model needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(KeyedListModelTest)
#include "test_keyed_list_model.moc"
