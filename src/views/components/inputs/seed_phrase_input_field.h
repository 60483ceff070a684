#pragma once

#include "services/bip39_service.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace vandrel {

class InputField;

using SeedChange = std::function<void(int index, const QString& text)>;
using SeedPaste = std::function<void(int index, const QStringList& words)>;

// One word field of the phrase grid, keyed "MneumonicField<index>UserKey". A user's edit that
// grows the text by more than one character and holds a space is a paste: the field keeps the
// first word and reports all of them, and tells the user which were kept when more were pasted
// than the fields from index on can hold. A field the user never typed in shows the word of its
// index whenever it is given a new list. Enter runs onSubmit when there is one, else it moves
// to the next field.
class SeedInput : public QWidget {
    Q_OBJECT
public:
    SeedInput(int index, const QStringList& words, std::function<void(const QString&)> onChange, SeedPaste onPaste,
              std::function<void()> onSubmit, QWidget* parent = nullptr);

    int index() const { return index_; }
    InputField* field() const { return field_; }
    void setWords(const QStringList& words);

private:
    void edited(const QString& text);

    int index_;
    QStringList words_;
    std::function<void(const QString&)> onChange_;
    SeedPaste onPaste_;
    InputField* field_;
    QString lastText_;
};

// The twelve word fields, wrapping as many to a row as fit, the rows together in the middle
// of the width. The owner keeps the words and
// hands every new list back through setWords. Enter in the last field runs onSubmit, the
// form's own submit, when there is one; without it Enter goes on to what follows the grid.
class SeedPhraseInputField : public QWidget {
    Q_OBJECT
public:
    SeedPhraseInputField(const QStringList& words, SeedChange onChange, SeedPaste onPaste, QWidget* parent = nullptr,
                         std::function<void()> onSubmit = {});

    void setWords(const QStringList& words);
    SeedInput* input(int index) const { return inputs_.value(index); }
    // The width of a row of that many word fields.
    static int widthFor(int wordsPerRow);

private:
    QList<SeedInput*> inputs_;
};

// What the owner of the words does with a change and with a paste: a copy of the list with
// the text at index, or with the pasted words from index on (words past the last position
// are dropped). An index outside the list changes nothing.
QStringList withSeedWord(QStringList words, int index, const QString& text);
QStringList withPastedSeedWords(QStringList words, int index, const QStringList& pasted);

// The phrase of the typed words: each word after one space, with the leading white space
// removed (spaces at the end and doubled ones in the middle stay).
QString phraseOfWords(const QStringList& words);

} // namespace vandrel
