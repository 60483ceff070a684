#include "views/components/copy_to_clipboard.h"

#include "platform/ui/overlay_host.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vandrel {

void copyToClipboard(QWidget* context, const QString& text, const QString& message)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    if (clipboard->text() != text) {
        qWarning() << "The clipboard did not take the text";
        return;
    }
    if (context) OverlayHost::of(context).showSnackBar(message, std::chrono::seconds(1));
}

} // namespace vandrel
