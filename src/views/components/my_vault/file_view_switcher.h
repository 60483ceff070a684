#pragma once

// A vault's files as a list and as a grid, one over the other, and the switch between them:
// the shown view is opaque, the other transparent and inert (no tap, drag or scroll reaches
// it); a switch cross-fades them over 200 ms. My vault and the shared vaults use it alike.

#include "platform/provider.h"
#include "state/ipfs_file_notifier.h"

#include <QVariantAnimation>
#include <QWidget>

namespace vandrel {

class FileListView;
class FolderGridView;
class RoundedIconButton;

class FileViewSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit FileViewSwitcher(Reader read, QWidget* parent = nullptr);

    FileListView* list() const { return list_; }
    FolderGridView* grid() const { return grid_; }
    // Shows a grid symbol while the list is shown and a list symbol while the grid is; a tap
    // flips the mode. Placed by the screen, in its header.
    RoundedIconButton* switchButton() const { return switch_; }

    bool isListMode() const { return listMode_; }
    void setListMode(bool list);
    void setFiles(const IpfsFileMap& files);
    // What a vault's screen shows for its files: the spinner page while they load, the empty
    // page on an error, else this switcher holding them.
    QWidget* pageFor(const AsyncValue<IpfsFileMap>& files, QWidget* spinner, QWidget* nothing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showOpacity(qreal listOpacity);

    FileListView* list_;
    FolderGridView* grid_;
    RoundedIconButton* switch_;
    QVariantAnimation fade_;
    bool listMode_ = true;
};

} // namespace vandrel
