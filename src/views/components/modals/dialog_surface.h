#pragma once

#include <QtGlobal>

class QWidget;

namespace vandrel {

// The surface every centred dialog is drawn on: a rounded panel with a faint edge. Called from
// the dialog's paintEvent.
void paintDialogSurface(QWidget* dialog, qreal radius = 16);

} // namespace vandrel
