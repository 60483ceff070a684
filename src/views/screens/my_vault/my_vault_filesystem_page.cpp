#include "views/screens/my_vault/my_vault_filesystem_page.h"

#include "constants.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "state/ipfs_file_notifier.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/my_vault/file_view_switcher.h"
#include "views/components/spinner.h"
#include "views/components/swipe_back.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vandrel {

MyVaultFilesystemPage::MyVaultFilesystemPage(Reader read, QWidget* parent)
    : Screen(read, kKey, parent), views_(new FileViewSwitcher(read))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapLarge, theme::kGap, theme::kGapLarge, 0);
    column->setSpacing(theme::kGap);

    auto* header = new QHBoxLayout;
    auto* back = new CustomBackButton([this] { goBack(this); });
    back->setObjectName(QStringLiteral("myVaultFilesystemPageBackKey"));
    auto* title = new QLabel(QStringLiteral("My Private Vault"));
    theme::applyText(title, theme::title());
    views_->switchButton()->setObjectName(QStringLiteral("myVaultFilesystemChangeViewKey"));
    header->addWidget(back);
    header->addSpacing(theme::kGapSmall);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(views_->switchButton());
    column->addLayout(header);

    body_ = new QStackedLayout;
    spinner_ = centredSpinnerPage();
    nothing_ = new QWidget;
    for (QWidget* page : {spinner_, nothing_, static_cast<QWidget*>(views_)}) body_->addWidget(page);
    column->addLayout(body_, 1);

    SwipeBack::install(this, read);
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
    if (key != watchedKey_) {
        watchedKey_ = key;
        watch(vaultFilesProvider(key), &MyVaultFilesystemPage::render);
    }
    body_->setCurrentWidget(views_->pageFor(read()(vaultFilesProvider(key)), spinner_, nothing_));
}

} // namespace vandrel
