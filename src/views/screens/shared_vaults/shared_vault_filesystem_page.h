#pragma once

#include "models/shared_vault.h"
#include "platform/ui/router.h"
#include "views/screen.h"

#include <optional>

class QStackedLayout;

namespace vandrel {

class ElidedLabel;
class FileViewSwitcher;
class RoundedIconButton;

// One shared vault's files, at "/vaultFilesystem/<public key>": a header with the way back,
// the vault's name, its settings and the switch between list and grid, over the files (the
// records the file list holds for the vault's key; the shown view alone carries its key,
// "vaultFilesystemFileListViewKey" or "vaultFilesystemFolderViewKey"). The
// vault's files are fetched once, when the vault is first known to the screen; reopening the
// screen fetches them again. A vault that is not (or no longer) in the list shows "This vault
// is no longer available" with a way back.
class SharedVaultFilesystemPage : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("FolderListPageKey");

    SharedVaultFilesystemPage(Reader read, const RouteMatch& match, QWidget* parent = nullptr);

    static QString pathParam(const QString& publicKey);

    bool busy() const { return busy_; }
    FileViewSwitcher* views() const { return views_; }

private:
    void render();
    void fetchOnce(const SharedVault& vault);

    QString publicKey_;
    std::optional<SharedVault> vault_;
    bool busy_ = true;
    bool fetched_ = false;

    ElidedLabel* title_;
    RoundedIconButton* settings_;
    QStackedLayout* body_;
    QWidget* spinner_;
    QWidget* nothing_;
    QWidget* gone_;
    FileViewSwitcher* views_;
};

} // namespace vandrel
