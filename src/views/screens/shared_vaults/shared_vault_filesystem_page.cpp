#include "views/screens/shared_vaults/shared_vault_filesystem_page.h"

#include "constants.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "state/shared_vault_notifier.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/cross_fade_stack.h"
#include "views/components/elided_label.h"
#include "views/components/message_page.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/shared_vaults/shared_vault_files_view.h"
#include "views/components/shared_vaults/shared_vault_settings.h"
#include "views/components/spinner.h"
#include "views/components/swipe_back.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vandrel {

namespace {
const QString kListKey = QStringLiteral("vaultFilesystemFileListViewKey");
const QString kGridKey = QStringLiteral("vaultFilesystemFolderViewKey");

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

QString SharedVaultFilesystemPage::pathParam(const QString& publicKey)
{
    return routes::vaultFilesystem(publicKey);
}

SharedVaultFilesystemPage::SharedVaultFilesystemPage(Reader read, const RouteMatch& match, QWidget* parent)
    : Screen(read, kKey, parent), publicKey_(match.pathParameters.value(QStringLiteral("publicKey")))
{
    auto* back = new CustomBackButton([this] { goBack(); }, this);
    back->setObjectName(QStringLiteral("vaultFilesystemPageBackKey"));
    back->setToolTip(QStringLiteral("Back (Alt+Left)"));
    title_ = new ElidedLabel(QString(), this);
    title_->setObjectName(QStringLiteral("vaultFilesystemTitleKey"));
    theme::applyText(title_, theme::title().sized(24));
    settings_ = new RoundedIconButton(
        QStringLiteral("assets/icons/gearIcon.png"),
        [this] {
            if (vault_) showSharedVaultSettings(this, this->read(), *vault_);
        },
        Qt::transparent, 44, this);
    settings_->setObjectName(QStringLiteral("VaultFilesystemEditKey"));
    settings_->setToolTip(QStringLiteral("Vault settings"));
    viewSwitch_ = new RoundedIconButton(
        QStringLiteral("view_module"), [this] { switchView(); }, Qt::transparent, 44, this);
    viewSwitch_->setObjectName(QStringLiteral("vaultFilesystemChangeViewKey"));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(theme::kGapSmall, theme::kGap, theme::kGap, theme::kGapSmall);
    header->setSpacing(theme::kGapSmall);
    header->addWidget(back);
    header->addWidget(title_, 1);
    header->addWidget(settings_);
    header->addWidget(viewSwitch_);

    spinner_ = new QWidget(this);
    auto* centre = new QVBoxLayout(spinner_);
    auto* spinner = new Spinner(40, theme::color(kSeafoamAccentColor), Spinner::Kind::arc, spinner_);
    spinner->setObjectName(QStringLiteral("vaultFilesystemBusyKey"));
    centre->addWidget(spinner, 0, Qt::AlignCenter);
    gone_ = vaultGonePage([this] { Navigator::of(this)->go(routes::search); }, this);
    list_ = new SharedFileView(read, publicKey_);
    grid_ = new SharedFolderView(read, publicKey_);
    views_ = new CrossFadeStack(list_, grid_, this);

    body_ = new QStackedLayout;
    body_->addWidget(spinner_);
    body_->addWidget(gone_);
    body_->addWidget(views_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addLayout(body_, 1);

    SwipeBack::install(this, read);
    watch(sharedVaultProvider, &SharedVaultFilesystemPage::render);
    render();
}

void SharedVaultFilesystemPage::render()
{
    const SharedVaultNotifier& vaults = read()(sharedVaultProvider);
    vault_ = vaults.getSharedVaultByPublicKey(publicKey_);
    // While the list is fetched again the screen waits for it; a list without the vault
    // means the vault has gone.
    const bool waiting = vaults.state().isLoading();
    if (vault_) fetchOnce(*vault_);
    title_->setText(vault_ ? vault_->name() : QString());
    settings_->setVisible(vault_.has_value());
    viewSwitch_->setVisible(vault_.has_value());
    viewSwitch_->setIcon(listMode_ ? QStringLiteral("view_module") : QStringLiteral("view_list"));
    viewSwitch_->setToolTip(listMode_ ? QStringLiteral("Show as a grid") : QStringLiteral("Show as a list"));
    list_->setObjectName(listMode_ ? kListKey : QString());
    grid_->setObjectName(listMode_ ? QString() : kGridKey);
    views_->showFirst(listMode_);
    if (!vault_)
        body_->setCurrentWidget(waiting ? spinner_ : gone_);
    else
        body_->setCurrentWidget(busy_ ? spinner_ : views_);
}

void SharedVaultFilesystemPage::fetchOnce(const SharedVault& vault)
{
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
            busy_ = false;
            render();
        });
}

void SharedVaultFilesystemPage::switchView()
{
    listMode_ = !listMode_;
    render();
}

void SharedVaultFilesystemPage::goBack()
{
    if (Navigator* navigator = Navigator::of(this)) navigator->back();
}

} // namespace vandrel
