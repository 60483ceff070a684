#pragma once

#include "models/shared_vault.h"
#include "platform/ui/router.h"
#include "views/screen.h"

#include <optional>

class QStackedLayout;

namespace vandrel {

class CrossFadeStack;
class ElidedLabel;
class RoundedIconButton;
class SharedFileView;
class SharedFolderView;

// One shared vault's files, at "/vaultFilesystem/<public key>": a header with the way back,
// the vault's name, its settings and the switch between list and grid, over the files. The
// vault's files are fetched once, when the vault is first known to the screen; reopening the
// screen fetches them again. A vault that is not (or no longer) in the list shows "This vault
// is no longer available" with a way back.
class SharedVaultFilesystemPage : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("FolderListPageKey");

    SharedVaultFilesystemPage(Reader read, const RouteMatch& match, QWidget* parent = nullptr);

    static QString pathParam(const QString& publicKey);

    bool listMode() const { return listMode_; }
    bool busy() const { return busy_; }

private:
    void render();
    void fetchOnce(const SharedVault& vault);
    void switchView();
    void goBack();

    QString publicKey_;
    std::optional<SharedVault> vault_;
    bool listMode_ = true;
    bool busy_ = true;
    bool fetched_ = false;

    ElidedLabel* title_;
    RoundedIconButton* settings_;
    RoundedIconButton* viewSwitch_;
    QStackedLayout* body_;
    QWidget* spinner_;
    QWidget* gone_;
    CrossFadeStack* views_;
    SharedFileView* list_;
    SharedFolderView* grid_;
};

} // namespace vandrel
