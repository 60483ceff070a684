#pragma once

// The shared vaults of the account, as the search screen lists them: one row per vault that
// opens its file system, with a three-dot button for its settings; a spinner while the list
// loads; "Create Shared Vault" when there is none.

#include "models/shared_vault.h"
#include "views/components/buttons/pressable_button.h"
#include "views/screen.h"

#include <QHash>

class QVBoxLayout;
class QStackedLayout;

namespace vandrel {

class ElidedLabel;
class RoundedIconButton;

// One vault's row, keyed "SharedVaultListItemKey-" + its public key: a press (or Enter) opens
// the vault's file system; its three-dot button ("sharedVaultListItemSettingsKey-" + the key)
// opens the vault's settings and goes nowhere.
class SharedVaultListItem : public PressableButton {
    Q_OBJECT
public:
    SharedVaultListItem(Reader read, const SharedVault& vault, QWidget* parent = nullptr);

    const SharedVault& vault() const { return vault_; }
    void setVault(const SharedVault& vault);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Reader read_;
    SharedVault vault_;
    ElidedLabel* name_;
    RoundedIconButton* settings_;
};

class SharedVaultsList : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("SharedVaultsListKey");

    explicit SharedVaultsList(Reader read, QWidget* parent = nullptr);

    // The rows shown now, in list order.
    QList<SharedVaultListItem*> items() const;

private:
    void render();
    void create();

    QStackedLayout* states_;
    QWidget* spinner_;
    QWidget* nothing_;
    QWidget* createPage_;
    QWidget* listPage_;
    QVBoxLayout* rows_;
    QHash<QString, SharedVaultListItem*> items_;
};

} // namespace vandrel
