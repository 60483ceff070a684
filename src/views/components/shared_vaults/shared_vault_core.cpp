/*
 * SharedVaultCore builds the dialog frame. It holds a title, the caller's content (plus a name
 * field when creating) inside a FittingScrollArea, and a button row. That row has a done button
 * and, except when viewing, the main button. The main button is kept in mainButton_ so that
 * setBusy and submit can reach it; in view mode it stays null and both do nothing. sizeHint picks
 * the width by page and asks the layout for the height at that width. showSharedVaultCore pushes
 * the dialog, centred, onto the OverlayHost of the context's window.
 */
#include "views/components/shared_vaults/shared_vault_core.h"

#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "views/components/buttons/text_button.h"
#include "views/components/fitting_scroll_area.h"
#include "views/components/inputs/input_field.h"
#include "views/components/modals/dialog_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

namespace {
// Wide enough for the phrase on two lines; the import's twelve fields go three to a row.
constexpr int kDialogWidth = 580;
constexpr int kImportDialogWidth = 680;

QString dialogButtonKey(const QString& label)
{
    // For example, "CANCEL" gives "AlertCANCELButton".
    return QStringLiteral("Alert") + label + QStringLiteral("Button");
}
} // namespace

SharedVaultCore::SharedVaultCore(QWidget* content, PageName page, SharedVaultCoreOptions options, QWidget* parent)
    : QWidget(parent), page_(page)
{
    setObjectName(QStringLiteral("SharedVaultCore"));

    auto* title = new QLabel(options.title, this);
    title->setObjectName(QStringLiteral("SharedVaultCoreTitle"));
    theme::applyText(title, theme::heading().sized(22).coloured(Qt::white));
    title->setWordWrap(true);

    auto* inner = new QWidget;
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    innerColumn->setSpacing(theme::kGap);
    innerColumn->addWidget(content);
    // Only the create page has a name field.
    if (page == PageName::create) {
        InputFieldOptions field;
        field.icon = QStringLiteral("assets/icons/profile.png");
        field.iconColor = theme::color(kRiceTextColor);
        field.enabledBorder = theme::color(kRiceTextColor);
        field.textInputAction = TextInputAction::done;
        // Enter in the name field goes through submit, which presses the main button.
        field.onFieldSubmitted = [this](const QString&) { submit(); };
        // The callback is copied out because options.buttonPress is moved from further down. The
        // lambda checks it because it may be empty.
        auto nameChanged = options.nameChanged;
        auto* name = new InputField(
            QStringLiteral("Shared Vault Name"),
            [nameChanged](const QString& text) {
                if (nameChanged) nameChanged(text);
            },
            QStringLiteral("SharedVaultNameKey"), field, inner);
        innerColumn->addWidget(name);
        // The name is the one thing to type here: what the user types at once goes into it.
        setFocusProxy(name->lineEdit());
    }
    auto* scroll = new FittingScrollArea(inner, this);
    scroll->setObjectName(QStringLiteral("SharedVaultCoreScrollKey"));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addStretch(1);
    auto* done = new TextButton(
        options.doneButtonText, theme::withAlpha(kRiceTextColor, 0.75), [this] { closeDialog(); }, this);
    done->setObjectName(dialogButtonKey(options.doneButtonText));
    buttons->addWidget(done);
    if (page != PageName::view) {
        mainButton_ =
            new TextButton(options.buttonText, theme::color(kSeafoamAccentColor), std::move(options.buttonPress), this);
        mainButton_->setObjectName(QStringLiteral("SharedMnemonicCoreButtonKey"));
        buttons->addWidget(mainButton_);
    }

    auto* column = new QVBoxLayout(this);
    // As much room on the right as on the left, so that the content sits in the middle.
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGap);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(theme::kGap);
    column->addWidget(scroll, 1);
    column->addSpacing(theme::kGap);
    column->addLayout(buttons);
}

void SharedVaultCore::closeDialog()
{
    OverlayRoute::closeHolding(this);
}

void SharedVaultCore::setBusy(bool busy)
{
    // Only the main button is disabled; the done button still closes the dialog.
    if (mainButton_) mainButton_->setEnabled(!busy);
}

void SharedVaultCore::submit()
{
    // In view mode there is no main button, so this does nothing.
    if (mainButton_) mainButton_->click();
}

QSize SharedVaultCore::sizeHint() const
{
    // For example, the import page is 680 px wide, and its height is what the layout needs at 680
    // px.
    const int width = page_ == PageName::import ? kImportDialogWidth : kDialogWidth;
    return {width, layout()->heightForWidth(width)};
}

void SharedVaultCore::paintEvent(QPaintEvent*)
{
    paintDialogSurface(this);
}

OverlayRoute* showSharedVaultCore(QWidget* context, SharedVaultCore* dialog)
{
    // With no context the dialog has no owner, so it is deleted here and the caller gets null.
    if (!context) {
        qWarning() << "A shared vault dialog needs a window to show on";
        delete dialog;
        return nullptr;
    }
    return OverlayHost::of(context).push(dialog, OverlayRoute::Placement::centre);
}

} // namespace vandrel
