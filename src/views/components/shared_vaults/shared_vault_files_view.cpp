/*
 * Shows one shared vault's files, read from the vault files provider for the vault's public key,
 * on a stacked layout with three pages: a spinner, a blank page and the given file items view. The
 * constructor subscribes render to that provider and also calls it once, so the right page is up
 * before the first change arrives. The two subclasses differ only in the FileItemsView they pass
 * in: a list or a folder grid.
 */
#include "views/components/shared_vaults/shared_vault_files_view.h"

#include "constants.h"
#include "platform/ui/theme.h"
#include "state/ipfs_file_notifier.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/my_vault/folder_item.h"
#include "views/components/spinner.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace vandrel {

SharedVaultFilesView::SharedVaultFilesView(Reader read, QString publicKey, FileItemsView* files, QWidget* parent)
    : Screen(read, QString(), parent), publicKey_(std::move(publicKey)), files_(files)
{
    // The pages are chosen by widget in render, never by index, so their order here only decides
    // which page shows before the first render.
    states_ = new QStackedLayout(this);
    spinner_ = new QWidget(this);
    auto* centre = new QVBoxLayout(spinner_);
    centre->addWidget(new Spinner(36, theme::color(kSeafoamAccentColor), Spinner::Kind::arc, spinner_), 0,
                      Qt::AlignCenter);
    nothing_ = new QWidget(this);
    states_->addWidget(spinner_);
    states_->addWidget(nothing_);
    states_->addWidget(files_);
    // Each change of this vault's files re-runs render.
    watch(vaultFilesProvider(publicKey_), &SharedVaultFilesView::render);
    render();
}

void SharedVaultFilesView::render()
{
    const AsyncValue<IpfsFileMap> files = read()(vaultFilesProvider(publicKey_));
    // Any value is shown, and the file items view gets the whole map again.
    if (const IpfsFileMap* map = files.valueOrNull()) {
        files_->setFiles(*map);
        states_->setCurrentWidget(files_);
        return;
    }
    // Without a value, loading picks the spinner and any other state, such as an error, picks the
    // blank page.
    states_->setCurrentWidget(files.isLoading() ? spinner_ : nothing_);
}

SharedFileView::SharedFileView(Reader read, QString publicKey, QWidget* parent)
    : SharedVaultFilesView(read, std::move(publicKey), new FileListView(read), parent)
{}

SharedFolderView::SharedFolderView(Reader read, QString publicKey, QWidget* parent)
    : SharedVaultFilesView(read, std::move(publicKey), new FolderGridView(read), parent)
{}

} // namespace vandrel
