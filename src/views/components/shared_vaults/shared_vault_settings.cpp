/*
 * Builds the settings dialog for one shared vault: a title row that renames, a scrolling box with
 * the two member rights and the members, and ARCHIVE and DONE buttons. The dialog keeps its own
 * copy of the vault and renders it again from the shared vault provider on each change, closing
 * once a loaded list no longer has that public key. Each edit is sent as a background coroutine
 * task through send, which keeps the earlier value so that a refused change can be put back in the
 * provider and drawn again. Archiving goes to the search route first and only then sends the
 * request.
 */
#include "views/components/shared_vaults/shared_vault_settings.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "state/shared_vault_notifier.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/buttons/text_button.h"
#include "views/components/copy_to_clipboard.h"
#include "views/components/elided_label.h"
#include "views/components/fitting_scroll_area.h"
#include "views/components/inputs/input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/modals/dialog_surface.h"
#include "views/components/shared_vaults/right_switch.h"
#include "views/components/shared_vaults/shared_vault_core.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

namespace {
// sizeHint takes this width and asks the layout for the height that fits it.
constexpr int kDialogWidth = 520;
} // namespace

QString memberListItem(const QString& username, const QString& ownerUsername)
{
    // For ("x", "x") this gives "x (owner)"; for ("y", "x") it gives "y " with a trailing blank.
    return username + u' ' + (username == ownerUsername ? QStringLiteral("(owner)") : QString());
}

// The vault's name, and its editing: the pencil opens an empty field with the name as its
// hint; the check saves what was typed (nothing when it is empty), the cross drops it.
class SharedVaultTitle : public QWidget {
public:
    SharedVaultTitle(std::function<void(const QString&)> onRename, QWidget* parent)
        : QWidget(parent), onRename_(std::move(onRename))
    {
        name_ = new ElidedLabel(QString(), this);
        name_->setObjectName(QStringLiteral("EditSharedVaultNameLabelKey"));
        theme::applyText(name_, theme::title().sized(26));
        InputFieldOptions options;
        options.enabledBorder = theme::withAlpha(kRiceTextColor, 0.5);
        options.focusedBorder = theme::color(kSeafoamAccentColor);
        options.style = TextStyle{.pixelSize = 18};
        // Enter in the field takes the same path as the check button.
        options.onFieldSubmitted = [this](const QString&) { save(); };
        // typed_ follows the field through its text callback, so save reads typed_ rather than the
        // field.
        field_ = new InputField(
            QString(), [this](const QString& text) { typed_ = text; }, QStringLiteral("EditSharedVaultNameTextKey"),
            options, this);
        // Lets eventFilter see the field's key presses before the dialog does.
        field_->lineEdit()->installEventFilter(this);
        pencil_ = new RoundedIconButton(
            QStringLiteral("edit"), [this] { startEditing(); }, Qt::transparent, 40, this);
        pencil_->setToolTip(QStringLiteral("Rename"));
        check_ = new RoundedIconButton(
            QStringLiteral("check"), [this] { save(); }, theme::color(kSeafoamAccentColor), 36, this);
        check_->setToolTip(QStringLiteral("Save the name"));
        cross_ = new RoundedIconButton(
            QStringLiteral("close"), [this] { stopEditing(); }, theme::color(kSunsetAccentColor), 36, this);
        cross_->setObjectName(QStringLiteral("editSharedVaultNameButtonCancelKey"));
        cross_->setToolTip(QStringLiteral("Keep the name"));

        // As tall reading as editing, so the dialog keeps its size.
        setFixedHeight(52);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(theme::kGapSmall);
        row->addWidget(name_, 1);
        row->addWidget(field_, 1);
        row->addWidget(pencil_, 0, Qt::AlignVCenter);
        row->addWidget(check_, 0, Qt::AlignVCenter);
        row->addWidget(cross_, 0, Qt::AlignVCenter);
        // Starts in reading mode.
        showEditing(false);
    }

    // Called on every render; it touches neither the field's text nor typed_, so a refresh of the
    // list leaves an edit in progress as it is.
    void show(const SharedVault& vault)
    {
        name_->setText(vault.name());
        field_->lineEdit()->setPlaceholderText(vault.name());
    }
    void setEnabledForEdits(bool enabled)
    {
        // A disabled button that held the focus would pass it on down the dialog (to
        // ARCHIVE): the title holds it while a change is sent and gives it back after.
        if (!enabled && pencil_->hasFocus()) setFocus(Qt::OtherFocusReason);
        pencil_->setEnabled(enabled);
        check_->setEnabled(enabled);
        // Only when the title took the focus while disabled does it give it back to the pencil.
        if (enabled && hasFocus()) pencil_->setFocus(Qt::OtherFocusReason);
    }
    // Called when the settings box is pressed outside its controls.
    void dropFocus()
    {
        if (field_->lineEdit()->hasFocus()) field_->lineEdit()->clearFocus();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Escape in the field ends the editing, not the dialog.
        if (watched == field_->lineEdit() && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            stopEditing();
            // Consuming the key stops Escape from reaching the dialog as well.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void startEditing()
    {
        // Both are cleared so text from a cancelled edit does not come back.
        typed_.clear();
        field_->setText(QString());
        showEditing(true);
        field_->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
    void save()
    {
        // Enter reaches save as well as the check button, so this guard makes both follow
        // setEnabledForEdits(false).
        if (!check_->isEnabled()) return;
        // Copied first, because stopEditing clears typed_.
        const QString typed = typed_;
        stopEditing();
        // An empty entry renames nothing; the edit just ends.
        if (!typed.isEmpty()) onRename_(typed);
    }
    void stopEditing()
    {
        typed_.clear();
        showEditing(false);
        // The focus goes back to the pencil, which is visible again.
        pencil_->setFocus(Qt::OtherFocusReason);
    }
    void showEditing(bool editing)
    {
        name_->setVisible(!editing);
        pencil_->setVisible(!editing);
        field_->setVisible(editing);
        check_->setVisible(editing);
        cross_->setVisible(editing);
        // The pencil and the check share their key: the one button of the title that acts.
        pencil_->setObjectName(editing ? QString() : QStringLiteral("EditSharedVaultNameButtonKey"));
        check_->setObjectName(editing ? QStringLiteral("EditSharedVaultNameButtonKey") : QString());
    }

    std::function<void(const QString&)> onRename_;
    ElidedLabel* name_;
    InputField* field_;
    RoundedIconButton* pencil_;
    RoundedIconButton* check_;
    RoundedIconButton* cross_;
    // The text typed since editing began; it is cleared on every start and stop.
    QString typed_;
};

// The two member rights, the members and the invitation. A tap on the box outside its
// controls takes the focus from the name field.
class SharedVaultSettingsBox : public QWidget {
public:
    SharedVaultSettingsBox(const SharedVault& vault, std::function<void()> onUpload, std::function<void()> onDelete,
                           std::function<void()> onInvite, std::function<void()> onTapOutside, QWidget* parent)
        : QWidget(parent), onTapOutside_(std::move(onTapOutside))
    {
        // Each switch starts from the vault as passed in, and show keeps it in step afterwards.
        upload_ = rightSwitch(QStringLiteral("Upload"), vault.canMembersUpload(), std::move(onUpload));
        delete_ = rightSwitch(QStringLiteral("Delete"), vault.canMembersDelete(), std::move(onDelete));
        auto* caption = new QLabel(QStringLiteral("Members"), this);
        theme::applyText(caption, theme::heading().sized(17));
        auto* invite = new RoundedIconButton(QStringLiteral("add"), std::move(onInvite),
                                             theme::color(kSeafoamAccentColor), 32, this);
        invite->setObjectName(QStringLiteral("editSharedVaultAddNewMemberKey"));
        invite->setToolTip(QStringLiteral("Invite a member"));
        auto* captionRow = new QHBoxLayout;
        captionRow->setContentsMargins(0, theme::kGapSmall, 0, 0);
        captionRow->addWidget(caption, 1);
        captionRow->addWidget(invite);

        // Filled and refilled only by showMembers.
        members_ = new QVBoxLayout;
        members_->setContentsMargins(0, 0, 0, 0);
        members_->setSpacing(theme::kGapSmall);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, theme::kGapSmall, 0);
        column->setSpacing(theme::kGap);
        column->addWidget(upload_);
        column->addWidget(delete_);
        column->addLayout(captionRow);
        column->addLayout(members_);
        column->addStretch(1);
    }

    RightSwitch* uploadSwitch() const { return upload_; }
    RightSwitch* deleteSwitch() const { return delete_; }

    void show(const SharedVault& vault)
    {
        upload_->setOn(vault.canMembersUpload());
        delete_->setOn(vault.canMembersDelete());
        showMembers(vault);
    }

private:
    void showMembers(const SharedVault& vault)
    {
        // The rows are rebuilt only when the members or the owner differ from what is shown, so a
        // render that follows, say, a rights toggle keeps the existing rows.
        if (vault.memberUsernames() == shownMembers_ && vault.ownerUsername() == shownOwner_) return;
        shownMembers_ = vault.memberUsernames();
        // The owner must be stored before the rows are built, because memberRow reads it to add
        // "(owner)".
        shownOwner_ = vault.ownerUsername();
        // takeAt(0) until empty removes every item, and each row widget is deleted along with its
        // layout item.
        while (QLayoutItem* item = members_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& username : shownMembers_) members_->addWidget(memberRow(username));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Presses that the child controls leave unhandled arrive here.
        onTapOutside_();
        QWidget::mousePressEvent(e);
    }

    // "Allow Members to Upload", keyed "editSharedVaultToggleUploadKey" and its row
    // "editSharedVaultToggleUploadEnabledKey" or "...DisabledKey".
    RightSwitch* rightSwitch(const QString& right, bool on, std::function<void()> onFlip)
    {
        const QString key = QStringLiteral("editSharedVaultToggle") + right;
        return new RightSwitch(
            QStringLiteral("Allow Members to ") + right,
            {.toggle = key + QStringLiteral("Key"),
             .rowOn = key + QStringLiteral("EnabledKey"),
             .rowOff = key + QStringLiteral("DisabledKey")},
            on, [onFlip](bool) { onFlip(); }, this);
    }

    QWidget* memberRow(const QString& username)
    {
        auto* row = new QWidget(this);
        auto* icon = new AssetImage(QStringLiteral("assets/icons/profile.png"), QSize(22, 22), row);
        icon->setTint(theme::color(kRiceTextColor));
        auto* name = new ElidedLabel(memberListItem(username, shownOwner_), row);
        name->setObjectName(QStringLiteral("editSharedVaultMember"));
        theme::applyText(name, theme::body());
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(theme::kGapSmall + 4);
        layout->addWidget(icon);
        layout->addWidget(name, 1);
        return row;
    }

    std::function<void()> onTapOutside_;
    RightSwitch* upload_;
    RightSwitch* delete_;
    QVBoxLayout* members_;
    QStringList shownMembers_;
    QString shownOwner_;
};

// The vault is looked up again by public key in the provider, and the one passed in is used only
// when the list does not have it.
SharedVaultSettings::SharedVaultSettings(Reader read, SharedVault vault, QWidget* parent)
    : QWidget(parent), read_(read),
      held_(read(sharedVaultProvider).getSharedVaultByPublicKey(vault.publicKey()).value_or(vault))
{
    setObjectName(kKey);
    title_ = new SharedVaultTitle([this](const QString& name) { rename(name); }, this);
    // Created without a parent; the FittingScrollArea it is placed in below holds it.
    settings_ = new SharedVaultSettingsBox(
        held_, [this] { toggleUpload(); }, [this] { toggleDelete(); },
        [this] {
            // The invitation hands the vault's phrase, inside a fixed message, to shareText.
            shareText(this, read_,
                      QStringLiteral("Join my shared file vault using this seed phrase: \n\n") + held_.mnemonic());
        },
        [this] { title_->dropFocus(); }, nullptr);

    auto* archive = new TextButton(
        QStringLiteral("ARCHIVE"), theme::color(kSunsetAccentColor), [this] { confirmArchive(); }, this);
    archive->setObjectName(QStringLiteral("editSharedVaultArchiveKey"));
    auto* done = new TextButton(
        QStringLiteral("DONE"), theme::color(kSeafoamAccentColor), [this] { closeDialog(); }, this);
    done->setObjectName(QStringLiteral("AlertDONEButton"));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(archive);
    buttons->addStretch(1);
    buttons->addWidget(done);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGap, theme::kGap);
    column->setSpacing(0);
    column->addWidget(title_);
    column->addSpacing(theme::kGapLarge);
    column->addWidget(new FittingScrollArea(settings_, this), 1);
    column->addSpacing(theme::kGap);
    column->addLayout(buttons);
    // The focus given to the dialog goes to DONE.
    setFocusProxy(done);

    // Subscribes render to the vault provider, then renders once so the first state shows at once.
    watchOnNextTurn(this, read_, sharedVaultProvider, [this] { render(); });
    render();
}

void SharedVaultSettings::render()
{
    const SharedVaultNotifier& vaults = read_(sharedVaultProvider);
    // While the list is being fetched again the vault shows as it was last held.
    if (vaults.state().hasValue()) {
        const std::optional<SharedVault> listed = vaults.getSharedVaultByPublicKey(held_.publicKey());
        // A loaded list without this public key means the vault has gone, so the dialog closes
        // instead of showing stale data.
        if (!listed) {
            closeDialog();
            return;
        }
        // The held copy always follows the list whenever the list has a value.
        held_ = *listed;
    }
    title_->show(held_);
    settings_->show(held_);
}

void SharedVaultSettings::rename(const QString& name)
{
    // The value from before the edit goes along; for example, renaming "A" to "B" sends {.name =
    // "A"}, which is what a refusal restores.
    send(read_(sharedVaultProvider).updateSharedVaultName(name, held_), {.name = held_.name()});
}

void SharedVaultSettings::toggleUpload()
{
    // The right as it was before the toggle is the one to restore if the backend refuses.
    send(read_(sharedVaultProvider).toggleCanMembersUpload(held_), {.canMembersUpload = held_.canMembersUpload()});
}

void SharedVaultSettings::toggleDelete()
{
    send(read_(sharedVaultProvider).toggleCanMembersDelete(held_), {.canMembersDelete = held_.canMembersDelete()});
}

void SharedVaultSettings::send(QCoro::Task<> change, SharedVault::Changes previous)
{
    // The public key is taken now, so the task does not need the dialog to revert.
    fireAndForget(awaitChange(this, read_, std::move(change), held_.publicKey(), previous), "Changing a shared vault");
}

// Static and holding only a QPointer and a Reader by value, so it can finish after the dialog has
// been deleted.
QCoro::Task<> SharedVaultSettings::awaitChange(QPointer<SharedVaultSettings> dialog, Reader read, QCoro::Task<> change,
                                               QString publicKey, SharedVault::Changes previous)
{
    const bool done =
        co_await awaitForDialog(dialog, std::move(change), [](QWidget* where, std::exception_ptr failure) {
            // On failure, awaitForDialog is given this callback to show the refusal.
            showVaultFailure(where, failure, QStringLiteral("Unable to change vault"));
        });
    // On success nothing more is done here; the provider's own update reaches the dialog through
    // its subscription.
    if (done) co_return;
    // The list says what the backend holds, whether or not the dialog is still open; the
    // dialog shows it at once, so the alert never stands over the refused value.
    read(sharedVaultProvider).revertSharedVault(publicKey, previous);
    // Only a dialog that is still open is drawn again; the QPointer is null once it is deleted.
    if (dialog) dialog->render();
}

// Only the title's pencil and check and the two switches are affected; invite, ARCHIVE and DONE
// stay as they are.
void SharedVaultSettings::setBusy(bool busy)
{
    title_->setEnabledForEdits(!busy);
    settings_->uploadSwitch()->setEnabled(!busy);
    settings_->deleteSwitch()->setEnabled(!busy);
}

void SharedVaultSettings::confirmArchive()
{
    // The alert can outlast the dialog, and the QPointer then goes null, so a late confirmation
    // does nothing.
    QPointer<SharedVaultSettings> guard(this);
    showAlertDialog(this, {.title = QStringLiteral("Are you sure?"),
                           .body = QStringLiteral("This will archive this vault. Type DELETE below to confirm."),
                           .isChoice = true,
                           .isCritical = true,
                           .onPressed =
                               [guard] {
                                   if (guard) guard->archive();
                               },
                           .key = QStringLiteral("ArchiveVaultConfirmationAlertKey")});
}

void SharedVaultSettings::archive()
{
    // The route changes before the request is sent, so the user is off this vault's screens while
    // it runs.
    goTo(this, routes::search);
    fireAndForget(awaitForDialog(QPointer<SharedVaultSettings>(this),
                                 read_(sharedVaultProvider).archiveSharedVaultMember(held_),
                                 [](QWidget* where, std::exception_ptr) {
                                     showAlertDialog(where, {.title = QStringLiteral("Error"),
                                                             .body = QStringLiteral("Unable to archive vault")});
                                 }),
                  "Archiving a shared vault");
}

void SharedVaultSettings::closeDialog()
{
    OverlayRoute::closeHolding(this);
}

QSize SharedVaultSettings::sizeHint() const
{
    // With the width fixed at 520, the height is whatever the layout needs at that width.
    return {kDialogWidth, layout()->heightForWidth(kDialogWidth)};
}

void SharedVaultSettings::paintEvent(QPaintEvent*)
{
    paintDialogSurface(this);
}

OverlayRoute* showSharedVaultSettings(QWidget* context, Reader read, const SharedVault& vault)
{
    // Without a context there is no window to push onto, so the function warns and returns null.
    if (!context) {
        qWarning() << "The vault settings need a window to show on";
        return nullptr;
    }
    // The dialog is created without a parent and pushed centred onto the overlay host that context
    // belongs to.
    return OverlayHost::of(context).push(new SharedVaultSettings(read, vault), OverlayRoute::Placement::centre);
}

} // namespace vandrel
