#pragma once

#include "platform/provider.h"

#include <QString>

class QWidget;

namespace vandrel {

// Puts text on the system clipboard and, once the clipboard holds it, shows the message
// ("Copied to clipboard" unless told otherwise) for one second on context's window.
void copyToClipboard(QWidget* context, const QString& text,
                     const QString& message = QStringLiteral("Copied to clipboard"));

// Hands text to the share sheet; where sharing a text means copying it (the desktops), shows
// "Text Copied!" on context's window once it is done, as the copies of a phrase do.
void shareText(QWidget* context, Reader read, const QString& text);

} // namespace vandrel
