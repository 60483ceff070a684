#pragma once

// The user's own vault: every file encrypted for the account's key, as a list or a grid.

#include "views/screen.h"

class QStackedLayout;

namespace vandrel {

class FileViewSwitcher;

class MyVaultFilesystemPage : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("MyVaultPageKey");

    explicit MyVaultFilesystemPage(Reader read, QWidget* parent = nullptr);

    FileViewSwitcher* views() const { return views_; }

private:
    void render();

    QStackedLayout* body_;
    QWidget* spinner_;
    QWidget* nothing_;
    FileViewSwitcher* views_;
    // The public key whose files are watched, once the account is unlocked.
    QString watchedKey_;
};

} // namespace vandrel
