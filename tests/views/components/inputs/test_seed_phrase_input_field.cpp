/*
 * Tests SeedPhraseInputField, a grid of kSeedWordCount word fields, together with withSeedWord,
 * withPastedSeedWords and phraseOfWords, which owners use to update and join the word list. The
 * Owner helper plays the owning screen. The grid reports single-word changes and multi-word pastes
 * through two callbacks, and Owner applies them to its own list and pushes the result back with
 * setWords. paste() performs a real clipboard paste with Ctrl+V. The cases cover keys, paste
 * splitting and overflow notices, what counts as a paste, validation, keyboard order and the list
 * rules at bad indexes.
 */
#include "support/overlays.h"
#include "support/screen_fixture.h"

#include "views/components/buttons/text_button.h"
#include "views/components/inputs/input_field.h"
#include "views/components/inputs/seed_phrase_input_field.h"

#include <QClipboard>
#include <QLineEdit>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// Twelve words, one per field.
const QStringList kPhrase =
    QString("orbit velvet canyon thrive ladder pepper mosaic random wheat judge lemon shadow").split(' ');

// Owns the twelve words the way the phrase screens do.
struct Owner {
    // words is declared before grid, so its initialiser runs first and the grid is built from
    // twelve empty strings.
    explicit Owner(ScreenFixture& f)
        : grid(f.add(new SeedPhraseInputField(
              words,
              [this](int i, const QString& t) {
                  ++changes;
                  // Each callback rebuilds the list with the matching rule and stores it, counting
                  // changes and pastes apart.
                  store(withSeedWord(words, i, t));
              },
              [this](int i, const QStringList& w) {
                  ++pastes;
                  store(withPastedSeedWords(words, i, w));
              })))
    {}
    // Feeds the new list back into the grid, as a screen would after updating its state.
    void store(const QStringList& next)
    {
        words = next;
        grid->setWords(words);
    }
    QLineEdit* edit(int i) const { return grid->input(i)->field()->lineEdit(); }

    QStringList words = QStringList(kSeedWordCount, QString());
    SeedPhraseInputField* grid;
    int changes = 0;
    int pastes = 0;
};

// Replaces the system clipboard's text, then focuses the edit so Ctrl+V is handled by that edit.
void paste(QLineEdit* edit, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class SeedPhraseInputFieldTest : public QObject {
    Q_OBJECT
private slots:
    void fieldsAreKeyedByIndex()
    {
        ScreenFixture f;
        Owner o(f);
        // Keys run from index 0 to 11, with the spelling given here.
        for (int i = 0; i < kSeedWordCount; ++i)
            QCOMPARE(o.edit(i)->objectName(), QStringLiteral("MneumonicField%1UserKey").arg(i));
    }

    void aPhrasePastedIntoTheFirstFieldFillsAllTwelve()
    {
        ScreenFixture f;
        Owner o(f);
        // Twelve words pasted into field 0 arrive as one paste callback and no change callback,
        // and they fill every field; the pasted field must not keep a selection.
        paste(o.edit(0), kPhrase.join(' '));
        QCOMPARE(o.pastes, 1);
        QCOMPARE(o.changes, 0); // the refill of the other fields is no edit
        QCOMPARE(o.words, kPhrase);
        for (int i = 0; i < kSeedWordCount; ++i) QCOMPARE(o.edit(i)->text(), kPhrase[i]);
        QVERIFY(!o.edit(0)->hasSelectedText());
    }

    void aPhrasePastedAtNineFillsTheLastThree()
    {
        ScreenFixture f;
        Owner o(f);
        // Word 0 is set first to show that a paste at 9 leaves earlier words alone; only fields 9
        // to 11 take the first three pasted words.
        o.store(withSeedWord(o.words, 0, "keep"));
        paste(o.edit(9), kPhrase.join(' '));
        QStringList expected(kSeedWordCount, QString());
        expected[0] = "keep";
        expected[9] = "orbit";
        expected[10] = "velvet";
        expected[11] = "canyon";
        QCOMPARE(o.words, expected);
        QCOMPARE(o.edit(9)->text(), QStringLiteral("orbit"));
        QCOMPARE(o.edit(11)->text(), QStringLiteral("canyon"));
    }

    // More words than the fields from the pasted one on can hold: the user is told how many
    // were kept; a paste that fits says nothing.
    void aPasteThatDoesNotFitSaysWhatWasKept_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("pasted");
        QTest::addColumn<QString>("notice");
        QTest::newRow("twelve at the first") << 0 << 12 << "";
        // The notice counts kSeedWordCount minus the index as kept: 3 at index 9 and 1 at index
        // 11; a paste that fits leaves the snack text empty.
        QTest::newRow("thirteen at the first") << 0 << 13 << "Kept the first 12 of the 13 pasted words";
        QTest::newRow("three at nine") << 9 << 3 << "";
        QTest::newRow("five at nine") << 9 << 5 << "Kept the first 3 of the 5 pasted words";
        QTest::newRow("two at the last") << 11 << 2 << "Kept the first 1 of the 2 pasted words";
    }
    void aPasteThatDoesNotFitSaysWhatWasKept()
    {
        QFETCH(int, index);
        QFETCH(int, pasted);
        QFETCH(QString, notice);
        ScreenFixture f;
        Owner o(f);
        // Adding extra makes a thirteenth word available; mid then takes as many as the row asks
        // for.
        const QStringList words = (kPhrase + QStringList{"extra"}).mid(0, pasted);
        paste(o.edit(index), words.join(' '));
        // Only the slice from the index on is compared, with the pasted words cut to what fits.
        QCOMPARE(o.words.mid(index), words.mid(0, kSeedWordCount - index));
        QCOMPARE(snackText(f), notice);
    }

    // A typed character, a typed space or one pasted word is an ordinary change: the change
    // callback fires once more, the word is old text plus new, and no paste is reported.
    void editsThatAreNoPaste_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typedOrPasted");
        QTest::addColumn<bool>("usePaste");
        QTest::newRow("one character after a space") << "two "
                                                     << "w" << false;
        QTest::newRow("a space typed") << "two"
                                       << " " << false;
        QTest::newRow("a single word pasted") << ""
                                              << "velvet" << true;
    }
    void editsThatAreNoPaste()
    {
        QFETCH(QString, before);
        QFETCH(QString, typedOrPasted);
        QFETCH(bool, usePaste);
        ScreenFixture f;
        Owner o(f);
        QTest::keyClicks(o.edit(3), before);
        // Typing the before text makes changes of its own, so the count is taken afterwards.
        const int changesBefore = o.changes;
        if (usePaste)
            paste(o.edit(3), typedOrPasted);
        else
            QTest::keyClicks(o.edit(3), typedOrPasted);
        QCOMPARE(o.pastes, 0);
        QCOMPARE(o.changes, changesBefore + 1);
        QCOMPARE(o.words[3], before + typedOrPasted);
    }

    void replacingOneCharacterIsAChange()
    {
        ScreenFixture f;
        Owner o(f);
        QTest::keyClicks(o.edit(2), "a b");
        // Selects the b at position 2; typing c replaces it, which is still no paste although the
        // word holds a space.
        o.edit(2)->setSelection(2, 1);
        QTest::keyClicks(o.edit(2), "c");
        QCOMPARE(o.pastes, 0);
        QCOMPARE(o.words[2], QStringLiteral("a c"));
    }

    void twoSpacesGiveAnEmptyWord()
    {
        ScreenFixture f;
        Owner o(f);
        paste(o.edit(0), "orbit  canyon");
        // Splitting on single spaces keeps the empty string between two spaces as a word of its
        // own.
        QCOMPARE(o.words.mid(0, 3), (QStringList{"orbit", "", "canyon"}));
    }

    void aTypedFieldKeepsItsTextWhenTheListChanges()
    {
        ScreenFixture f;
        Owner o(f);
        QTest::keyClicks(o.edit(4), "mine");
        QStringList other = kPhrase;
        o.store(other);
        QCOMPARE(o.edit(4)->text(), QStringLiteral("mine"));
        QCOMPARE(o.edit(5)->text(), kPhrase[5]);
        // Four typed letters make four changes. Field 4 keeps mine although the stored list has
        // another word there, field 5 takes the stored word, and setWords adds no change.
        QCOMPARE(o.changes, 4);
    }

    void anEmptySeedFieldFailsValidation()
    {
        ScreenFixture f;
        Owner o(f);
        // Only word 7 is empty, so validation fails with a message on that field alone.
        o.store(withSeedWord(kPhrase, 7, ""));
        QVERIFY(!validateForm(f.page()));
        QCOMPARE(o.grid->input(7)->field()->errorText(), QStringLiteral("Please enter seed phrase"));
        QVERIFY(!o.grid->input(6)->field()->errorText());
    }

    // Tab and Enter walk the words in their order, whatever the rows they wrap into; Enter
    // on the last word goes on to what follows the grid.
    void theKeyboardWalksTheWordsInOrder_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("tab") << int(Qt::Key_Tab);
        QTest::newRow("enter") << int(Qt::Key_Return);
    }
    void theKeyboardWalksTheWordsInOrder()
    {
        QFETCH(int, key);
        ScreenFixture f;
        Owner o(f);
        auto* submit = f.add(new TextButton("SUBMIT", Qt::white, [] {}));
        // At this size the grid wraps to two words a row; QTRY_VERIFY waits for the relayout that
        // puts input 2 below input 0.
        f.window->resize(500, 700); // two words a row
        QTRY_VERIFY(o.grid->input(2)->y() > o.grid->input(0)->y());
        o.edit(0)->setFocus();
        // Each key from word i-1 must reach word i, so the walk follows index order, not visual
        // rows.
        for (int i = 1; i < kSeedWordCount; ++i) {
            QTest::keyClick(f.window->focusWidget(), Qt::Key(key));
            QCOMPARE(f.window->focusWidget(), o.edit(i));
        }
        // After the last word the key leaves the grid for the button added after it.
        QTest::keyClick(f.window->focusWidget(), Qt::Key(key));
        QCOMPARE(f.window->focusWidget(), submit);
    }

    // Enter in the last word runs the form's submit, once per press; the other words still
    // move on.
    void enterInTheLastWordSubmits()
    {
        ScreenFixture f;
        int submits = 0;
        // Built directly with empty change and paste callbacks, a null fourth argument and a
        // submit callback last.
        auto* grid = f.add(new SeedPhraseInputField(QStringList(kSeedWordCount, QString()), {}, {}, nullptr,
                                                    [&submits] { ++submits; }));
        QLineEdit* last = grid->input(kSeedWordCount - 1)->field()->lineEdit();
        QLineEdit* before = grid->input(kSeedWordCount - 2)->field()->lineEdit();
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Return);
        QCOMPARE(f.window->focusWidget(), last);
        QCOMPARE(submits, 0);
        // Enter in the last word submits once and keeps focus there, unlike Enter in the earlier
        // words.
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(submits, 1);
        QCOMPARE(f.window->focusWidget(), last);
    }

    // Leading empty words are dropped, but empty words inside and at the end stay as extra spaces:
    // {a, "", ""} joins to a followed by two spaces.
    void thePhraseOfTheWords_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("phrase");
        const QStringList twelve = QString("a b c d e f g h i j k l").split(' ');
        QTest::newRow("twelve words") << twelve << "a b c d e f g h i j k l";
        QTest::newRow("no words") << QStringList(12, QString()) << "";
        QStringList firstEmpty = twelve;
        firstEmpty[0].clear();
        QTest::newRow("the first of twelve empty") << firstEmpty << "b c d e f g h i j k l";
        QTest::newRow("leading empty words") << QStringList{"", "", "c"} << "c";
        QTest::newRow("trailing empty words stay") << QStringList{"a", "", ""} << "a  ";
        QStringList middleEmpty = twelve;
        middleEmpty[5].clear();
        QTest::newRow("an empty word inside") << middleEmpty << "a b c d e  g h i j k l";
    }
    void thePhraseOfTheWords()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, phrase);
        QCOMPARE(phraseOfWords(words), phrase);
    }

    // Both rules return the list unchanged for an index outside 0 to 11; at 11 a paste keeps only
    // its first word, so both give the same list with orbit last.
    void ownerRulesStayInsideTheList_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("expected");
        const QStringList blank(kSeedWordCount, QString());
        QStringList last = blank;
        last[11] = "orbit";
        QTest::newRow("last position") << 11 << last;
        QTest::newRow("past the end") << 12 << blank;
        QTest::newRow("negative") << -1 << blank;
    }
    void ownerRulesStayInsideTheList()
    {
        QFETCH(int, index);
        QFETCH(QStringList, expected);
        const QStringList blank(kSeedWordCount, QString());
        QCOMPARE(withPastedSeedWords(blank, index, kPhrase), expected);
        QCOMPARE(withSeedWord(blank, index, "orbit"), expected);
    }
};

QTEST_MAIN(SeedPhraseInputFieldTest)
#include "test_seed_phrase_input_field.moc"
