/*
 * Lists the user's shared vaults, one pressable row per vault, on a stacked layout: a spinner
 * while the list loads, a blank page when it has no value, a create button when it is empty, and
 * otherwise a scrolling column of rows. A press on a row opens that vault's file system, and its
 * more button opens the settings dialog. The list renders again on each change of the vault
 * provider and keeps rows by public key instead of rebuilding them. Creating asks a logged-out
 * user to register first.
 */
#include "views/components/shared_vaults/shared_vaults_list.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "state/shared_vault_notifier.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/elided_label.h"
#include "views/components/modals/modal_auth_prompt.h"
#include "views/components/my_vault/my_vault.h"
#include "views/components/shared_vaults/shared_vault_core.h"
#include "views/components/shared_vaults/shared_vault_settings.h"
#include "views/components/spinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vandrel {

SharedVaultListItem::SharedVaultListItem(Reader read, const SharedVault& vault, QWidget* parent)
    : PressableButton({}, parent), read_(read), vault_(vault)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kVaultEntryHeight);
    // vault_ is read when the row is pressed, so a later setVault is followed.
    setOnPressed([this] { goTo(this, routes::vaultFilesystem(vault_.publicKey())); });
    name_ = new ElidedLabel(QString(), this);
    theme::applyText(name_, theme::body().weighted(QFont::Medium));
    // Presses pass through the label to the row itself.
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The dialog opens on the vault as this row holds it at the moment of the press.
    settings_ = new RoundedIconButton(
        QStringLiteral("more_horiz"), [this] { showSharedVaultSettings(this, read_, vault_); },
        theme::withAlpha(kRiceTextColor, 0.06), 36, this);
    settings_->setToolTip(QStringLiteral("Vault settings"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kVaultEntryTextLeft, 0, theme::kGapSmall + 4, 0);
    row->setSpacing(theme::kGap);
    row->addWidget(name_, 1);
    row->addWidget(settings_, 0, Qt::AlignVCenter);
    setVault(vault);
}

void SharedVaultListItem::setVault(const SharedVault& vault)
{
    vault_ = vault;
    // The public key makes each row's object names unique in the list.
    setObjectName(QStringLiteral("SharedVaultListItemKey-") + vault.publicKey());
    settings_->setObjectName(QStringLiteral("sharedVaultListItemSettingsKey-") + vault.publicKey());
    name_->setText(vault.name());
    setAccessibleName(vault.name());
}

QSize SharedVaultListItem::sizeHint() const
{
    return {320, kVaultEntryHeight};
}

void SharedVaultListItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Hover and the focus ring both come from the row's own state.
    paintVaultEntry(p, rect(), underMouse(), showsFocusRing());
}

SharedVaultsList::SharedVaultsList(Reader read, QWidget* parent) : Screen(read, kKey, parent)
{
    states_ = new QStackedLayout(this);

    spinner_ = new QWidget(this);
    auto* spinnerColumn = new QVBoxLayout(spinner_);
    auto* spinner = new Spinner(32, theme::color(kSeafoamAccentColor), Spinner::Kind::arc, spinner_);
    spinner->setObjectName(QStringLiteral("sharedVaultListLoadingKey"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);

    nothing_ = new QWidget(this);

    createPage_ = new QWidget(this);
    auto* createColumn = new QVBoxLayout(createPage_);
    auto* createButton = new PillButton({.color = theme::color(kSeafoamAccentColor),
                                         .label = QStringLiteral("Create Shared Vault"),
                                         .height = 48,
                                         .width = 220,
                                         .onTap = [this] { create(); }},
                                        createPage_);
    createButton->setObjectName(QStringLiteral("sharedVaultListCreateKey"));
    createColumn->addWidget(createButton, 0, Qt::AlignCenter);

    // Created without a parent; setWidget below gives it to the scroll area.
    auto* rowsPage = new QWidget;
    rows_ = new QVBoxLayout(rowsPage);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(theme::kGapSmall);
    // This trailing stretch keeps the rows at the top, and rows are always inserted before it.
    rows_->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(rowsPage);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listPage_ = scroll;

    for (QWidget* page : {spinner_, nothing_, createPage_, listPage_}) states_->addWidget(page);
    watch(sharedVaultProvider, &SharedVaultsList::render);
    render();
}

QList<SharedVaultListItem*> SharedVaultsList::items() const
{
    QList<SharedVaultListItem*> shown;
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* item = qobject_cast<SharedVaultListItem*>(rows_->itemAt(i)->widget())) shown.append(item);
    return shown;
}

void SharedVaultsList::render()
{
    const AsyncValue<QList<SharedVault>>& state = read()(sharedVaultProvider).state();
    const QList<SharedVault>* vaults = state.valueOrNull();
    if (!vaults) {
        states_->setCurrentWidget(state.isLoading() ? spinner_ : nothing_);
        return;
    }
    // An empty list shows the create page, but the rows below are still brought in step, so any
    // old rows go.
    states_->setCurrentWidget(vaults->isEmpty() ? createPage_ : listPage_);
    // Rows are kept by public key and moved into the list's order, so focus and hover stay.
    QHash<QString, SharedVaultListItem*> kept;
    for (const SharedVault& vault : *vaults) {
        // take removes each listed vault from the old map, so what is left after the loop are rows
        // whose vaults have gone.
        SharedVaultListItem* item = items_.take(vault.publicKey());
        if (item)
            item->setVault(vault);
        else
            item = new SharedVaultListItem(read(), vault);
        kept.insert(vault.publicKey(), item);
    }
    for (SharedVaultListItem* gone : std::as_const(items_)) {
        rows_->removeWidget(gone);
        gone->hide();
        // Hidden at once and deleted later by the event loop.
        gone->deleteLater();
    }
    items_ = kept;
    // For example, rows [A, B] with the list [B, A]: at row 0, B sits at index 1, so it moves to
    // 0, giving [B, A]; at row 1, A is already in place. A new row has index -1 and is inserted
    // where it belongs.
    for (int row = 0; row < vaults->size(); ++row) {
        SharedVaultListItem* item = items_.value(vaults->at(row).publicKey());
        if (rows_->indexOf(item) == row) continue;
        rows_->removeWidget(item);
        rows_->insertWidget(row, item);
    }
}

void SharedVaultsList::create()
{
    const UserAuthNotifier& auth = read()(userAuthProvider);
    // A logged-out user gets the register prompt and an unlocked user creates a vault; any other
    // auth state does nothing.
    if (auth.isLoggedOut())
        showModalAuthPrompt(this, QStringLiteral("Register to save your files to your account."));
    else if (auth.isUnlocked())
        fireAndForget(createSharedVault(this, read()), "Creating a shared vault");
}

} // namespace vandrel
