/*
 * Shows the files of the unlocked account's own vault through a FileViewSwitcher inside the shared
 * vault page frame. A stacked body switches between the frame's spinner, its empty page and the
 * switcher's current view. render runs on every auth change and, once a public key is known, on
 * every change to that key's vault files.
 */
#include "views/screens/my_vault/my_vault_filesystem_page.h"

#include "platform/ui/theme.h"
#include "state/ipfs_file_notifier.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/my_vault/file_view_switcher.h"
#include "views/components/my_vault/vault_page_frame.h"

#include <QLabel>
#include <QStackedLayout>

namespace vandrel {

MyVaultFilesystemPage::MyVaultFilesystemPage(Reader read, QWidget* parent)
    : Screen(read, kKey, parent), views_(new FileViewSwitcher(read))
{
    auto* title = new QLabel(QStringLiteral("My Private Vault"));
    theme::applyText(title, theme::title());
    views_->switchButton()->setObjectName(QStringLiteral("myVaultFilesystemChangeViewKey"));
    // Only the body stack, spinner and empty page of the frame are needed later, by render.
    const VaultPageFrame frame =
        layOutVaultPage(this, read, QStringLiteral("myVaultFilesystemPageBackKey"), title, {}, views_);
    body_ = frame.body;
    spinner_ = frame.spinner;
    nothing_ = frame.nothing;

    watch(userAuthProvider, &MyVaultFilesystemPage::render);
    render();
}

void MyVaultFilesystemPage::render()
{
    UserAuthNotifier& auth = read()(userAuthProvider);
    if (!auth.isUnlocked()) {
        body_->setCurrentWidget(nothing_);
        return;
    }
    const QString key = auth.asUnlockedUserAuth().publicKey();
    // The watch is added once per key, so repeated renders do not stack up watches on the same
    // provider.
    if (key != watchedKey_) {
        watchedKey_ = key;
        watch(vaultFilesProvider(key), &MyVaultFilesystemPage::render);
    }
    // pageFor chooses among the view, the spinner and the empty page from the provider's current
    // state.
    body_->setCurrentWidget(views_->pageFor(read()(vaultFilesProvider(key)), spinner_, nothing_));
}

} // namespace vandrel
