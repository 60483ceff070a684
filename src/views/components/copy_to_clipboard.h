#pragma once

#include <QString>

class QWidget;

namespace vandrel {

// Puts text on the system clipboard and, once the clipboard holds it, shows the message
// ("Copied to clipboard" unless told otherwise) for one second on context's window.
void copyToClipboard(QWidget* context, const QString& text,
                     const QString& message = QStringLiteral("Copied to clipboard"));

} // namespace vandrel
