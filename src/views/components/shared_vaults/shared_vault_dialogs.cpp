// The create, import and view dialogs on the shared-vault frame.

#include "platform/async_value.h"
#include "platform/fire_and_forget.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "services/bip39_service.h"
#include "state/shared_vault_notifier.h"
#include "utils/exceptions.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/buttons/text_button.h"
#include "views/components/copy_to_clipboard.h"
#include "views/components/elided_label.h"
#include "views/components/inputs/input_field.h"
#include "views/components/inputs/seed_phrase_input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/rounded_panel.h"
#include "views/components/shared_vaults/right_switch.h"
#include "views/components/shared_vaults/shared_vault_core.h"
#include "views/components/spinner.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vandrel {

// refusalOf gives the backend's message when the failure carries one; otherwise fallback is shown.
void showVaultFailure(QWidget* context, std::exception_ptr failure, const QString& fallback)
{
    showAlertDialog(context, {.title = QStringLiteral("Error"), .body = refusalOf(failure).value_or(fallback)});
}

void copyPhrase(QWidget* context, const QString& phrase)
{
    copyToClipboard(context, phrase, QStringLiteral("Text Copied!"));
}

namespace {

// Fills the whole rect in stone grey with radius 14. It has no edge, so no inset is needed.
void paintCard(QWidget* card)
{
    QPainter p(card);
    RoundedPanel{.fill = theme::color(kStoneGreyColor), .radius = 14}.paint(p, QRectF(card->rect()));
}

// The new vault's phrase on a card; a click anywhere on it, or on COPY, copies the phrase.
class PhraseCard : public QWidget {
public:
    explicit PhraseCard(const QString& phrase, QWidget* parent = nullptr) : QWidget(parent), phrase_(phrase)
    {
        setObjectName(QStringLiteral("SharedVaultPhraseCardKey"));
        setCursor(Qt::PointingHandCursor);
        auto* text = new QLabel(phrase, this);
        text->setObjectName(QStringLiteral("SharedVaultPhraseKey"));
        theme::applyText(text, theme::heading().sized(22).coloured(Qt::white));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        auto* copy = new TextButton(
            QStringLiteral("COPY"), Qt::white, [this] { copyPhrase(this, phrase_); }, this);
        copy->setObjectName(QStringLiteral("SharedVaultPhraseCopyKey"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapSmall);
        column->setSpacing(theme::kGapSmall);
        column->addWidget(text);
        column->addWidget(copy, 0, Qt::AlignHCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintCard(this); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A press released outside the card, or with another button, copies nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) copyPhrase(this, phrase_);
    }

private:
    QString phrase_;
};

// Centred, word-wrapped body text for short notices.
QLabel* noticeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    theme::applyText(label, theme::body());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// What the create dialog keeps while it is open.
struct NewVault {
    // Shared through a shared_ptr by the switches, the name callback and the save action, so every
    // one of them reads and writes the same values.
    QString phrase;
    QString name;
    bool canMembersUpload = false;
    bool canMembersDelete = false;
};

// Both switches start from the vault's values, which are off, and write each flip back into it.
QWidget* createContent(const std::shared_ptr<NewVault>& vault)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    column->addWidget(noticeLabel(
        QStringLiteral("This is your shared vault secret key. Only those with this key can access this folder."),
        content));
    column->addWidget(new PhraseCard(vault->phrase, content));
    // Only a toggle key is given; with empty row keys the row's object name is never changed.
    column->addWidget(new RightSwitch(
        QStringLiteral("Allow Members to Upload"), {.toggle = QStringLiteral("createSharedVaultToggleUploadKey")},
        vault->canMembersUpload, [vault](bool on) { vault->canMembersUpload = on; }, content));
    column->addWidget(new RightSwitch(
        QStringLiteral("Allow Members to Delete"), {.toggle = QStringLiteral("createSharedVaultToggleDeleteKey")},
        vault->canMembersDelete, [vault](bool on) { vault->canMembersDelete = on; }, content));
    return content;
}

// Runs the dialog's main action: on success the dialog closes; on failure it stays open with
// what was typed and the failure is shown (on the window, when the dialog was closed meanwhile).
template <typename T>
QCoro::Task<> runMainAction(QPointer<SharedVaultCore> dialog, QCoro::Task<T> action, QString fallback)
{
    // awaitForDialog keeps the main button disabled while the action runs and shows any failure
    // with fallback.
    const bool done =
        co_await awaitForDialog(dialog, std::move(action), [fallback](QWidget* where, std::exception_ptr failure) {
            showVaultFailure(where, failure, fallback);
        });
    // Closes only on success, and only if the dialog still exists.
    if (done && dialog) dialog->closeDialog();
}

// The twelve word fields over the import's words; Enter in the last one submits them.
class CoreSeedPhraseInput : public QWidget {
public:
    // words is the same list the import action reads when the user submits.
    CoreSeedPhraseInput(std::shared_ptr<QStringList> words, std::function<void()> onSubmit, QWidget* parent = nullptr)
        : QWidget(parent), words_(std::move(words)), onSubmit_(std::move(onSubmit))
    {
        setObjectName(QStringLiteral("CoreSeedPhraseInput"));
        // Each edit or paste builds a new list, stores it and hands it back to the grid, so the
        // fields show the stored list.
        grid_ = new SeedPhraseInputField(
            *words_, [this](int i, const QString& text) { store(withSeedWord(*words_, i, text)); },
            [this](int i, const QStringList& pasted) { store(withPastedSeedWords(*words_, i, pasted)); }, this);
        // Ahead of the field's own handling, which would move on to the buttons.
        grid_->input(kSeedWordCount - 1)->field()->lineEdit()->installEventFilter(this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(grid_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Both Return and Enter submit. Returning true consumes the key, so the field does not
            // act on it as well.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onSubmit_();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void store(const QStringList& next)
    {
        *words_ = next;
        grid_->setWords(*words_);
    }

    std::shared_ptr<QStringList> words_;
    std::function<void()> onSubmit_;
    SeedPhraseInputField* grid_;
};

// For example, a vault named Team gives: Join my shared file vault "Team" using this seed phrase:
// followed by the phrase.
QString invitationText(const SharedVault& vault)
{
    return QStringLiteral("Join my shared file vault \"") + vault.name() +
           QStringLiteral("\" using this seed phrase: ") + vault.mnemonic();
}

// One vault of the view dialog: its name, its phrase, COPY and share.
class VaultItem : public QWidget {
public:
    VaultItem(const SharedVault& vault, Reader read, QWidget* parent = nullptr) : QWidget(parent)
    {
        // Each object name ends with the vault's public key, so every vault's controls have
        // distinct names.
        setObjectName(QStringLiteral("viewSharedVaultItemKey-") + vault.publicKey());
        auto* name = new ElidedLabel(vault.name(), this);
        name->setObjectName(QStringLiteral("viewSharedVaultName"));
        theme::applyText(name, theme::heading().sized(17).coloured(Qt::white));
        auto* phrase = new QLabel(vault.mnemonic(), this);
        phrase->setObjectName(QStringLiteral("viewSharedVaultPhrase"));
        theme::applyText(phrase, theme::body().sized(14).coloured(Qt::white));
        phrase->setWordWrap(true);
        // The phrase is copied into the lambda, so the COPY action needs nothing from vault later.
        const QString mnemonic = vault.mnemonic();
        auto* copy = new TextButton(
            QStringLiteral("COPY"), Qt::white, [this, mnemonic] { copyPhrase(this, mnemonic); }, this);
        copy->setObjectName(QStringLiteral("viewSharedVaultCopyKey-") + vault.publicKey());
        auto* share = new RoundedIconButton(
            QStringLiteral("assets/icons/shareIcon.png"),
            [this, read, text = invitationText(vault)] { shareText(this, read, text); }, Qt::transparent, 40, this);
        share->setObjectName(QStringLiteral("viewSharedVaultShareKey-") + vault.publicKey());
        share->setToolTip(QStringLiteral("Share"));

        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(theme::kGapSmall);
        row->addWidget(phrase, 1);
        row->addWidget(copy, 0, Qt::AlignVCenter);
        row->addWidget(share, 0, Qt::AlignVCenter);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(theme::kGap, theme::kGap, theme::kGapSmall, theme::kGap);
        column->setSpacing(theme::kGapSmall);
        column->addWidget(name);
        column->addLayout(row);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintCard(this); }
};

// The vaults as they are when the dialog opens: it does not follow later changes.
QWidget* viewContent(Reader read)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapSmall + 4);
    // The state is read once. Loading shows a spinner and an empty list shows a notice. A list
    // with vaults gives one card each, and with no value at all the column stays empty.
    const AsyncValue<QList<SharedVault>> vaults = read(sharedVaultProvider).state();
    if (vaults.isLoading()) {
        auto* spinner = new Spinner(28, theme::color(kSeafoamAccentColor), Spinner::Kind::arc, content);
        spinner->setObjectName(QStringLiteral("viewSharedVaultsSpinnerKey"));
        column->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (const QList<SharedVault>* list = vaults.valueOrNull(); list && list->isEmpty()) {
        auto* empty = noticeLabel(QStringLiteral("No Shared Vaults"), content);
        empty->setObjectName(QStringLiteral("viewSharedVaultsEmptyKey"));
        theme::applyText(empty, theme::hint());
        column->addWidget(empty);
    } else if (list) {
        for (const SharedVault& vault : *list) column->addWidget(new VaultItem(vault, read, content));
    }
    return content;
}

} // namespace

QCoro::Task<> createSharedVault(QWidget* context, Reader read)
{
    // Each opening generates a fresh phrase. The name starts empty and both rights start off.
    auto vault = std::make_shared<NewVault>(NewVault{.phrase = read(bip39ServiceProvider).generateMnemonic()});
    // The actions are written before the dialog exists, so they reach it through this cell. It is
    // filled once the dialog is built, and it turns null once the dialog is deleted.
    auto cell = std::make_shared<QPointer<SharedVaultCore>>();
    auto save = [vault, read, cell] {
        // Copied first: the phrase is the only key to the vault, whatever the backend answers.
        copyPhrase(*cell, vault->phrase);
        // The action is built at the moment of the press, so it uses the name and rights as they
        // are then. Every press copies the phrase again, including a retry after a failure.
        fireAndForget(runMainAction(*cell,
                                    read(sharedVaultProvider)
                                        .addNewSharedVault(vault->name, vault->canMembersUpload,
                                                           vault->canMembersDelete, vault->phrase),
                                    QStringLiteral("Unable to create vault")),
                      "Creating a shared vault");
    };
    auto* dialog = new SharedVaultCore(createContent(vault), PageName::create,
                                       {.title = QStringLiteral("Save this Seed Phrase"),
                                        .buttonText = QStringLiteral("SAVE"),
                                        .nameChanged = [vault](const QString& name) { vault->name = name; },
                                        .buttonPress = save});
    *cell = dialog;
    // Completes only once the dialog's route has closed.
    co_await untilClosed(showSharedVaultCore(context, dialog));
}

QCoro::Task<> importSharedVault(QWidget* context, Reader read)
{
    // Starts with kSeedWordCount empty words.
    auto words = std::make_shared<QStringList>(kSeedWordCount, QString());
    auto cell = std::make_shared<QPointer<SharedVaultCore>>();
    auto import = [words, read, cell] {
        // A phrase with a word missing names no vault: say so here rather than send it.
        const qsizetype entered =
            std::count_if(words->begin(), words->end(), [](const QString& word) { return !word.trimmed().isEmpty(); });
        if (entered < kSeedWordCount) {
            showAlertDialog(*cell, {.body = QStringLiteral("A seed phrase has 12 words: %1 entered").arg(entered),
                                    .key = QStringLiteral("ImportSharedVaultWordsMissingAlert")});
            return;
        }
        fireAndForget(runMainAction(*cell, read(sharedVaultProvider).importSharedMnemonic(phraseOfWords(*words)),
                                    QStringLiteral("Unable to import vault")),
                      "Importing a shared vault");
    };
    // Enter in the last word field goes through submit, which presses the main button and so runs
    // import.
    auto* content = new CoreSeedPhraseInput(words, [cell] {
        if (*cell) (*cell)->submit();
    });
    // The default options give the title "Import Shared Vault" and the IMPORT and CANCEL buttons.
    auto* dialog = new SharedVaultCore(content, PageName::import, {.buttonPress = import});
    *cell = dialog;
    co_await untilClosed(showSharedVaultCore(context, dialog));
}

QCoro::Task<> viewSharedVaults(QWidget* context, Reader read)
{
    // The view page has no main button, and its done button is labelled DONE.
    auto* dialog =
        new SharedVaultCore(viewContent(read), PageName::view,
                            {.title = QStringLiteral("Shared Vaults"), .doneButtonText = QStringLiteral("DONE")});
    co_await untilClosed(showSharedVaultCore(context, dialog));
}

} // namespace vandrel
