/*
 * Implements the desktop share sheet: a text goes onto the system clipboard, if one exists, and a
 * file is handed on through the system's file manager.
 */
#include "platform/share_sheet.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace vandrel {

QCoro::Task<> DesktopShareSheet::shareText(const QString& text)
{
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    co_return;
}

QCoro::Task<> DesktopShareSheet::shareFiles(const QStringList& paths)
{
    // Opens the folder holding each file, not the file itself, so two files in one folder open it
    // twice.
    for (const QString& path : paths) QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    co_return;
}

} // namespace vandrel
