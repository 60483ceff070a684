#include "views/components/copy_to_clipboard.h"

#include "platform/ui/overlay_host.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vandrel {

void copyToClipboard(QWidget* context, const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    if (clipboard->text() != text) {
        qWarning() << "The clipboard did not take the text";
        return;
    }
    if (context) OverlayHost::of(context).showSnackBar(QStringLiteral("Copied to clipboard"), std::chrono::seconds(1));
}

} // namespace vandrel
