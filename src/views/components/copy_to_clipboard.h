#pragma once

#include <QString>

class QWidget;

namespace vandrel {

// Puts text on the system clipboard and, once the clipboard holds it, shows "Copied to
// clipboard" for one second on context's window.
void copyToClipboard(QWidget* context, const QString& text);

} // namespace vandrel
