/*
 * Checks that SubstringFinder(term).isIn(text) gives the same answer as QString::contains, first
 * on a hand-picked table of edge cases, then on thousands of seeded random pairs. Each table row
 * is itself checked against contains, so a wrong row cannot hide a wrong finder.
 */
#include "utils/substring_finder.h"

#include <QRandomGenerator>
#include <QTest>

using namespace vandrel;

class SubstringFinderTest : public QObject {
    Q_OBJECT
private slots:
    void findsWhatContainsFinds_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        // An empty term is found in any text, an empty one included.
        QTest::newRow("empty term") << ""
                                    << "abc" << true;
        QTest::newRow("empty term, empty text") << ""
                                                << "" << true;
        QTest::newRow("empty text") << "a"
                                    << "" << false;
        QTest::newRow("whole text") << "mp4"
                                    << "mp4" << true;
        QTest::newRow("at the end") << "mp4"
                                    << "/a/b.mp4" << true;
        // The text ends with the start of the term, which must not count as a match.
        QTest::newRow("first letter again at the end") << "mp4"
                                                       << "/a/b.mp" << false;
        QTest::newRow("term longer than the text") << "Pictures"
                                                   << "Pict" << false;
        // The match starts one letter after a partial match of "aa", so a search that resumes past
        // a failed partial match would miss it.
        QTest::newRow("overlapping start") << "aab"
                                           << "aaab" << true;
        // Matching is case-sensitive.
        QTest::newRow("case differs") << "pdf"
                                      << "/r/REPORT.PDF" << false;
        QTest::newRow("long term in a folder") << "Projects/2025"
                                               << "/home/Projects/2025/x" << true;
        QTest::newRow("long term, one letter off") << "Projects/2025"
                                                   << "/home/Projects/2024/x" << false;
        QTest::newRow("letters outside Latin-1") << QStringLiteral("日本") << QStringLiteral("/ζ/日本語.txt") << true;
        // The term is one character stored as two UTF-16 units.
        QTest::newRow("surrogate pair") << QStringLiteral("𝄞") << QStringLiteral("a𝄞b") << true;
    }
    void findsWhatContainsFinds()
    {
        QFETCH(QString, term);
        QFETCH(QString, text);
        QFETCH(bool, found);
        QCOMPARE(SubstringFinder(term).isIn(text), found);
        QCOMPARE(text.contains(term), found); // the table itself agrees with Qt
    }

    // Both ways of looking (short and long terms) against QString::contains, over texts of a
    // small alphabet, where near-misses and repeated letters are common.
    void agreesWithContainsOnRandomTexts()
    {
        // A fixed seed makes every run draw the same pairs, so a failing pair can be reproduced.
        QRandomGenerator random(20261216);
        const QString alphabet = QStringLiteral("ab/.é");
        auto randomText = [&](int maxLength) {
            QString text;
            // bounded(maxLength + 1) gives lengths from 0 to maxLength inclusive, so empty terms
            // and texts occur.
            for (int i = int(random.bounded(maxLength + 1)); i > 0; --i)
                text.append(alphabet[int(random.bounded(int(alphabet.size())))]);
            return text;
        };
        for (int round = 0; round < 4000; ++round) {
            const QString term = randomText(12);
            const QString text = randomText(40);
            // The failure message names the term and text that disagreed.
            QVERIFY2(SubstringFinder(term).isIn(text) == text.contains(term), qPrintable(term + " in " + text));
        }
    }
};

QTEST_APPLESS_MAIN(SubstringFinderTest)
#include "test_substring_finder.moc"
