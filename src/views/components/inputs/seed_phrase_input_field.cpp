/*
 * Builds the grid of seed-word fields. SeedPhraseInputField creates kSeedWordCount SeedInput
 * widgets in a centred flow layout, and each one reports its own edits tagged with its index and
 * passes pastes on through the shared onPaste. The words are kept by the owner. The owner folds
 * each change or paste into a new list with withSeedWord or withPastedSeedWords, then hands that
 * list back through setWords. phraseOfWords joins the list into one phrase.
 */
#include "views/components/inputs/seed_phrase_input_field.h"

#include "platform/ui/flow_layout.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "utils/validation.h"
#include "views/components/inputs/input_field.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vandrel {

namespace {
// widthFor also reads kSeedInputWidth and kSeedGap, so changing them changes the row widths the
// owner computes.
constexpr int kSeedInputWidth = 180;
constexpr std::chrono::seconds kPasteNoticeDuration{4};
constexpr int kSeedGap = 16;
} // namespace

SeedInput::SeedInput(int index, const QStringList& words, std::function<void(const QString&)> onChange,
                     SeedPaste onPaste, std::function<void()> onSubmit, QWidget* parent)
    : QWidget(parent), index_(index), onChange_(std::move(onChange)), onPaste_(std::move(onPaste))
{
    auto* number = new QLabel(QString::number(index + 1), this);
    theme::applyText(number, theme::caption().sized(13).weighted(QFont::DemiBold));
    number->setFixedWidth(18);
    number->setAlignment(Qt::AlignRight | Qt::AlignBottom);

    InputFieldOptions options;
    options.keyboardType = KeyboardType::visiblePassword;
    // Without onSubmit, Enter moves on to the next field rather than submitting.
    options.textInputAction = onSubmit ? TextInputAction::done : TextInputAction::next;
    if (onSubmit) options.onFieldSubmitted = [onSubmit](const QString&) { onSubmit(); };
    options.validator = required(QStringLiteral("Please enter seed phrase"));
    // The key counts from zero, so the first field is "MneumonicField0UserKey" even though its
    // label shows 1.
    field_ = new InputField(
        QString(), [this](const QString& text) { edited(text); }, QStringLiteral("MneumonicField%1UserKey").arg(index),
        options, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(number, 0, Qt::AlignTop);
    row->addWidget(field_, 1);
    // The label takes the line edit's height rather than the field's, so the bottom-aligned number
    // lines up with the text box and not with the error space reserved under it.
    number->setFixedHeight(field_->lineEdit()->minimumHeight());
    field_->reserveErrorSpace();
    setFixedWidth(kSeedInputWidth);
    setFocusProxy(field_);
    setWords(words);
}

void SeedInput::edited(const QString& text)
{
    // A paste is a jump of two or more characters that contains a space. From "" to "apple banana"
    // counts as a paste. Typing "a" and then a space grows the text by one each time, so it never
    // does.
    const bool isPaste = text.size() - lastText_.size() > 1 && text.contains(u' ');
    lastText_ = text; // after a paste, the whole pasted text
    if (isPaste) {
        // Splitting on single spaces keeps an empty piece for each doubled space, and those pieces
        // count toward the pasted words and the room check.
        const QStringList pieces = text.split(u' ');
        field_->setText(pieces.first());
        field_->lineEdit()->deselect();
        field_->lineEdit()->end(false);
        if (onPaste_) onPaste_(index_, pieces);
        // The words past the last field are dropped: the user who pasted a longer text must
        // see which ones were taken.
        const qsizetype room = kSeedWordCount - index_;
        if (pieces.size() > room)
            OverlayHost::of(this).showSnackBar(
                QStringLiteral("Kept the first %1 of the %2 pasted words").arg(room).arg(pieces.size()),
                kPasteNoticeDuration);
    } else if (onChange_) {
        // Ordinary edits reach onChange_ only; a paste is reported through onPaste_ alone.
        onChange_(text);
    }
}

void SeedInput::setWords(const QStringList& words)
{
    // The same list returns early, so repeated handbacks never overwrite a field.
    if (words == words_) return;
    words_ = words;
    // A field counts as untouched while its last edit left it empty, so clearing a field lets the
    // next list fill it again.
    if (lastText_.isEmpty() && index_ < words_.size()) field_->setText(words_[index_]);
}

SeedPhraseInputField::SeedPhraseInputField(const QStringList& words, SeedChange onChange, SeedPaste onPaste,
                                           QWidget* parent, std::function<void()> onSubmit)
    : QWidget(parent)
{
    auto* flow = new FlowLayout(this, kSeedGap);
    flow->setCentred(true);
    for (int i = 0; i < kSeedWordCount; ++i) {
        // Each lambda captures its own i, which is how the shared onChange learns which field
        // changed.
        auto* input = new SeedInput(
            i, words,
            [onChange, i](const QString& text) {
                if (onChange) onChange(i, text);
            },
            onPaste, i == kSeedWordCount - 1 ? onSubmit : nullptr, this);
        inputs_.append(input);
        flow->addWidget(input);
    }
}

int SeedPhraseInputField::widthFor(int wordsPerRow)
{
    // For example, 3 words per row gives 3 × 180 + 2 × 16 = 572.
    return wordsPerRow * kSeedInputWidth + (wordsPerRow - 1) * kSeedGap;
}

void SeedPhraseInputField::setWords(const QStringList& words)
{
    for (SeedInput* input : inputs_) input->setWords(words);
}

QStringList withSeedWord(QStringList words, int index, const QString& text)
{
    // An index outside the list returns the copy unchanged.
    if (index >= 0 && index < words.size()) words[index] = text;
    return words;
}

QStringList withPastedSeedWords(QStringList words, int index, const QStringList& pasted)
{
    if (index < 0) return words;
    // The loop stops at the shortest of three limits: the pasted words, the list, and
    // kSeedWordCount. Pasting 5 at index 10 of a 12-word list sets only positions 10 and 11.
    for (int i = 0; i < pasted.size() && index + i < words.size() && index + i < kSeedWordCount; ++i)
        words[index + i] = pasted[i];
    return words;
}

QString phraseOfWords(const QStringList& words)
{
    QString phrase;
    // Every word gets a leading space, so ["a","b"] becomes " a b". The loop below then strips the
    // leading run to give "a b"; for ["","b"] it strips "  b" down to "b".
    for (const QString& word : words) phrase += u' ' + word;
    qsizetype start = 0;
    while (start < phrase.size() && phrase.at(start).isSpace()) ++start;
    return phrase.mid(start);
}

} // namespace vandrel
