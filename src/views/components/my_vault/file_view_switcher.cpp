/*
 * Stacks a list view and a grid view on the same rectangle and cross-fades between them.
 * setListMode makes the chosen view live and puts it on top at once. fade_ then animates the
 * list's opacity, and showOpacity gives the grid the complement. When the fade finishes, the faded
 * view is hidden.
 */
#include "views/components/my_vault/file_view_switcher.h"

#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/my_vault/folder_item.h"

namespace vandrel {

FileViewSwitcher::FileViewSwitcher(Reader read, QWidget* parent)
    : QWidget(parent), list_(new FileListView(read, this)), grid_(new FolderGridView(read, this)),
      switch_(new RoundedIconButton(
          QStringLiteral("view_module"), [this] { setListMode(!listMode_); }, Qt::transparent))
{
    switch_->setToolTip(QStringLiteral("Switch between list and grid"));
    fade_.setDuration(200);
    fade_.setEasingCurve(QEasingCurve::InCubic);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { showOpacity(v.toReal()); });
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        // Once faded, the hidden view is not drawn at all.
        list_->setVisible(listMode_);
        grid_->setVisible(!listMode_);
    });
    // setListMode sets up the icon, input flags and stacking. Stopping the fade at opacity 1 skips
    // the animation, so no finished signal comes, and the grid is hidden here by hand.
    setListMode(true);
    fade_.stop();
    showOpacity(1);
    grid_->hide();
}

void FileViewSwitcher::setListMode(bool list)
{
    listMode_ = list;
    switch_->setIcon(list ? QStringLiteral("view_module") : QStringLiteral("view_list"));
    // The hidden view is inert at once, while it still fades.
    for (auto [view, shown] : {std::pair<QWidget*, bool>{list_, list}, {grid_, !list}}) {
        // The outgoing view stays shown while it fades, so it is made transparent to the mouse,
        // unfocusable and disabled.
        view->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        view->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
        view->setEnabled(shown);
        // show() brings back a view that an earlier finished fade hid, so it can fade in.
        view->show();
    }
    (list ? static_cast<QWidget*>(list_) : grid_)->raise();
    fade_.stop();
    // For example, switching to the grid runs the list from 1 to 0 while the grid goes from 0 to
    // 1, over 200 ms.
    fade_.setStartValue(list ? 0.0 : 1.0);
    fade_.setEndValue(list ? 1.0 : 0.0);
    fade_.start();
}

void FileViewSwitcher::showOpacity(qreal listOpacity)
{
    list_->setContentOpacity(listOpacity);
    grid_->setContentOpacity(1 - listOpacity);
}

void FileViewSwitcher::setFiles(const IpfsFileMap& files)
{
    list_->setFiles(files);
    grid_->setFiles(files);
}

QWidget* FileViewSwitcher::pageFor(const AsyncValue<IpfsFileMap>& files, QWidget* spinner, QWidget* nothing)
{
    if (files.isLoading()) return spinner;
    const IpfsFileMap* map = files.valueOrNull();
    if (!map) return nothing;
    // Loaded files go into both views, so a later switch shows the same records.
    setFiles(*map);
    return this;
}

void FileViewSwitcher::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Both views fill the whole area, one over the other; no layout places them.
    list_->setGeometry(rect());
    grid_->setGeometry(rect());
}

} // namespace vandrel
