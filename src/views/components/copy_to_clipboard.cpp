/*
 * Hands text out of the app in two ways: straight onto the clipboard with a short confirmation, or
 * through the share service in a detached coroutine.
 */
#include "views/components/copy_to_clipboard.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/overlay_host.h"
#include "services/share_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace vandrel {

void copyToClipboard(QWidget* context, const QString& text, const QString& message)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    // Reading the text back confirms the clipboard took it. On a mismatch a warning is logged and
    // no snack bar is shown.
    if (clipboard->text() != text) {
        qWarning() << "The clipboard did not take the text";
        return;
    }
    if (context) OverlayHost::of(context).showSnackBar(message, std::chrono::seconds(1));
}

void shareText(QWidget* context, Reader read, const QString& text)
{
    // The widget is held through a QPointer because it may be destroyed while the share is being
    // awaited; in that case no snack bar is shown.
    auto share = [](QPointer<QWidget> context, Reader read, QString text) -> QCoro::Task<> {
        co_await read(shareProvider).share(text);
        if (context && read(shareSheetProvider).copiesText())
            OverlayHost::of(context).showSnackBar(QStringLiteral("Text Copied!"), std::chrono::seconds(1));
    };
    fireAndForget(share(context, read, text), "Sharing a text");
}

} // namespace vandrel
