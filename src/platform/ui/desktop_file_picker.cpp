#include "platform/ui/desktop_file_picker.h"

#include "platform/change_notifier.h"
#include "platform/ui/theme.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>

namespace vandrel {

namespace {

// The toolkit's dialog keeps the places beside the list and the detailed list's columns at
// fixed widths, which cut "Computer", the size, type and date short however wide the dialog.
// The places get the width of their longest entry. The name takes whatever room the other
// columns leave, and each time a folder has been read those take the width of what they show.
// Called once the dialog is shown, when its splitter knows the width it shares out.
void fitToWhatItShows(QFileDialog& dialog)
{
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    const auto* places = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    if (splitter && places && splitter->count() == 2 && splitter->widget(0) == places) {
        const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth() + theme::kGapSmall;
        splitter->setSizes({wanted, qMax(0, splitter->width() - splitter->handleWidth() - wanted)});
    }
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!tree || !model) return;
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, [tree] {
        for (int column = 1; column < tree->header()->count(); ++column) tree->resizeColumnToContents(column);
    });
}

} // namespace

QCoro::Task<std::optional<PickedPaths>> DesktopFilePicker::pickFiles()
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("FilePickerDialog"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setViewMode(QFileDialog::Detail);
    // The toolkit's own dialog opens at a size that cuts the Size, Type and Date columns; it
    // gets room for all of them, inside the window it belongs to. (A native dialog sizes itself.)
    const QSize room =
        dialog->parentWidget() ? dialog->parentWidget()->size() : dialog->screen()->availableGeometry().size();
    dialog->resize(QSize(980, 620).boundedTo(room * 0.92).expandedTo(dialog->minimumSizeHint()));
    // Closing the dialog, or losing it with its window, ends the wait.
    ChangeNotifier closed;
    int result = QDialog::Rejected;
    QObject::connect(dialog, &QDialog::finished, &closed, [&](int code) {
        result = code;
        emit closed.changed();
    });
    QObject::connect(dialog, &QObject::destroyed, &closed, [&] { emit closed.changed(); });
    dialog->open();
    fitToWhatItShows(*dialog);
    co_await qCoro(&closed, &ChangeNotifier::changed);
    if (!dialog) co_return std::nullopt;
    dialog->deleteLater();
    if (result != QDialog::Accepted) co_return std::nullopt;
    PickedPaths paths;
    for (const QString& file : dialog->selectedFiles()) paths.append(file);
    co_return paths;
}

} // namespace vandrel
