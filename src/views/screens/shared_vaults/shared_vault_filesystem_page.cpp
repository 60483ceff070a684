/*
 * Shows one shared vault's files, chosen by the public key in the route. render rechecks the vault
 * list and that key's files on every change and picks one page of a stacked body: spinner, file
 * view, empty page, or a "vault gone" page. The first time the vault is found, fetchOnce asks the
 * shared-vault notifier for its files. busy_ keeps the spinner up until that request ends, whether
 * it succeeds or fails. The settings button and view switch are visible only while the vault is
 * known.
 */
#include "views/screens/shared_vaults/shared_vault_filesystem_page.h"

#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/elided_label.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/message_page.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/my_vault/file_view_switcher.h"
#include "views/components/my_vault/folder_item.h"
#include "views/components/my_vault/vault_page_frame.h"
#include "views/components/shared_vaults/shared_vault_settings.h"

#include <QLabel>
#include <QStackedLayout>

namespace vandrel {

namespace {

// Message page with an inactive folder icon, a hint text and a back button; onBack runs when the
// button is tapped.
QWidget* vaultGonePage(std::function<void()> onBack, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* text = new QLabel(QStringLiteral("It may have been archived. Your other vaults are still there."), page);
    theme::applyText(text, theme::hint());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto* back = new PillButton({.color = theme::color(kSeafoamAccentColor),
                                 .label = QStringLiteral("BACK TO VAULTS"),
                                 .height = 48,
                                 .width = 200,
                                 .onTap = std::move(onBack)},
                                page);
    back->setObjectName(QStringLiteral("vaultFilesystemGoneBackKey"));
    layOutMessagePage(page,
                      {.icon = QStringLiteral("assets/icons/folderInactiveIcon.png"),
                       .tint = theme::hintColor(),
                       .title = QStringLiteral("This vault is no longer available"),
                       .titleKey = QStringLiteral("vaultFilesystemGoneKey"),
                       .bottomMargin = 96},
                      {{text, theme::kGapSmall}, {back, theme::kGapLarge, true}});
    return page;
}
} // namespace

// The route path for a vault, built by routes::vaultFilesystem from the public key.
QString SharedVaultFilesystemPage::pathParam(const QString& publicKey)
{
    return routes::vaultFilesystem(publicKey);
}

// A route without a publicKey parameter gives an empty key, which matches no vault and leads to
// the gone page once the list has loaded.
SharedVaultFilesystemPage::SharedVaultFilesystemPage(Reader read, const RouteMatch& match, QWidget* parent)
    : Screen(read, kKey, parent), publicKey_(match.pathParameters.value(QStringLiteral("publicKey")))
{
    title_ = new ElidedLabel(QString(), this);
    title_->setObjectName(QStringLiteral("vaultFilesystemTitleKey"));
    theme::applyText(title_, theme::title());
    settings_ = new RoundedIconButton(
        QStringLiteral("assets/icons/gearIcon.png"),
        [this] {
            // A no-op until render has found the vault.
            if (vault_) showSharedVaultSettings(this, this->read(), *vault_);
        },
        Qt::transparent, 44, this);
    settings_->setObjectName(QStringLiteral("VaultFilesystemEditKey"));
    settings_->setToolTip(QStringLiteral("Vault settings"));
    views_ = new FileViewSwitcher(read, this);
    RoundedIconButton* viewSwitch = views_->switchButton();
    viewSwitch->setObjectName(QStringLiteral("vaultFilesystemChangeViewKey"));
    // After the switcher has flipped its mode: the keys follow the shown view.
    connect(viewSwitch, &QAbstractButton::clicked, this, &SharedVaultFilesystemPage::render);

    // layOutVaultPage builds the header and a stacked body already holding the spinner and empty
    // pages; the gone page is added to that stack here.
    const VaultPageFrame frame =
        layOutVaultPage(this, read, QStringLiteral("vaultFilesystemPageBackKey"), title_, {settings_}, views_);
    body_ = frame.body;
    spinner_ = frame.spinner;
    spinner_->setObjectName(QStringLiteral("vaultFilesystemBusyKey"));
    nothing_ = frame.nothing;
    gone_ = vaultGonePage([this] { goTo(this, routes::search); }, this);
    body_->addWidget(gone_);

    // Both the vault list and this key's file records feed render, so the view follows either
    // changing.
    watch(sharedVaultProvider, &SharedVaultFilesystemPage::render);
    watch(vaultFilesProvider(publicKey_), &SharedVaultFilesystemPage::render);
    render();
}

void SharedVaultFilesystemPage::render()
{
    const SharedVaultNotifier& vaults = read()(sharedVaultProvider);
    // Re-looked-up on every render, so a vault dropped from the list switches the screen to the
    // gone page even after its files were shown.
    vault_ = vaults.getSharedVaultByPublicKey(publicKey_);
    // While the list is fetched again the screen waits for it; a list without the vault
    // means the vault has gone.
    const bool waiting = vaults.state().isLoading();
    // Starts the one fetch as soon as the vault first appears; later calls return inside
    // fetchOnce.
    if (vault_) fetchOnce(*vault_);
    title_->setText(vault_ ? vault_->name() : QString());
    settings_->setVisible(vault_.has_value());
    views_->switchButton()->setVisible(vault_.has_value());
    const bool list = views_->isListMode();
    // The hidden view's name is cleared, so only the view currently shown carries its key.
    views_->list()->setObjectName(list ? QStringLiteral("vaultFilesystemFileListViewKey") : QString());
    views_->grid()->setObjectName(list ? QString() : QStringLiteral("vaultFilesystemFolderViewKey"));
    if (!vault_) {
        body_->setCurrentWidget(waiting ? spinner_ : gone_);
        return;
    }
    // busy_ is true until the fetch ends, so the spinner covers the body even when some records
    // are already held. After that, pageFor picks the file view, spinner or empty page from the
    // records.
    body_->setCurrentWidget(busy_ ? spinner_
                                  : views_->pageFor(read()(vaultFilesProvider(publicKey_)), spinner_, nothing_));
}

void SharedVaultFilesystemPage::fetchOnce(const SharedVault& vault)
{
    // fetched_ is set before the request starts, so a render triggered while it runs, including
    // one from its own callbacks, does not start another.
    if (fetched_) return;
    fetched_ = true;
    step(
        read()(sharedVaultProvider).getSharedVaultFiles(vault.mnemonic()),
        [this] {
            busy_ = false;
            render();
        },
        [this](std::exception_ptr) {
            // The records the file list already holds for the vault are shown after it.
            showAlertDialog(
                this,
                {.title = QStringLiteral("Error"), .body = QStringLiteral("Error fetching files"), .ignorable = false});
            // busy_ is cleared on failure as well, so the screen leaves the spinner and shows what
            // is held instead of waiting forever.
            busy_ = false;
            render();
        });
}

} // namespace vandrel
