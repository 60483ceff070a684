#pragma once

// The frame of a vault's screen, my vault's and a shared vault's alike: a header with the way
// back, the title, the screen's own buttons and the switch between list and grid, over a body
// that shows one page at a time: the spinner, nothing, the files, or a page the screen adds.

#include "platform/provider.h"

#include <QList>
#include <QString>

class QStackedLayout;
class QWidget;

namespace vandrel {

class FileViewSwitcher;

struct VaultPageFrame {
    QStackedLayout* body;
    QWidget* spinner;
    QWidget* nothing;
};

// Lays the frame out on page, with its back button keyed backKey, and lets a swipe or Alt+Left
// go back from it too.
VaultPageFrame layOutVaultPage(QWidget* page, Reader read, const QString& backKey, QWidget* title,
                               const QList<QWidget*>& buttons, FileViewSwitcher* views);

} // namespace vandrel
