#pragma once

// A shared vault's files as its file system shows them: the records the file list holds for
// the vault's public key, as a list (SharedFileView) or a grid (SharedFolderView). A spinner
// while they load, nothing on an error.

#include "views/screen.h"

class QStackedLayout;

namespace vandrel {

class FileItemsView;

class SharedVaultFilesView : public Screen {
    Q_OBJECT
public:
    FileItemsView* files() const { return files_; }

protected:
    SharedVaultFilesView(Reader read, QString publicKey, FileItemsView* files, QWidget* parent);

private:
    void render();

    QString publicKey_;
    FileItemsView* files_;
    QStackedLayout* states_;
    QWidget* spinner_;
    QWidget* nothing_;
};

class SharedFileView : public SharedVaultFilesView {
    Q_OBJECT
public:
    SharedFileView(Reader read, QString publicKey, QWidget* parent = nullptr);
};

class SharedFolderView : public SharedVaultFilesView {
    Q_OBJECT
public:
    SharedFolderView(Reader read, QString publicKey, QWidget* parent = nullptr);
};

} // namespace vandrel
