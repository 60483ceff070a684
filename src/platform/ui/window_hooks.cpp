/*
 * Routes alerts and the register prompt raised by services to a window, and supplies provider
 * overrides that install these presenters and the desktop file picker. windowFor picks the target
 * window, and the dialogs to open are passed in as WindowDialogs.
 */
#include "platform/ui/window_hooks.h"

#include "platform/file_picker.h"
#include "platform/ui/desktop_file_picker.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"

#include <QApplication>
#include <QWidget>

namespace vandrel {

QWidget* windowFor(QObject* context)
{
    if (auto* widget = qobject_cast<QWidget*>(context)) return widget;
    // Order: the context itself if it is a widget, then the first visible top-level window with a
    // Navigator, then the active window, which may be null.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && Navigator::of(window)) return window;
    return QApplication::activeWindow();
}

void WindowAlertPresenter::showAlert(QObject* context, const QString& title, const QString& body)
{
    QWidget* window = windowFor(context);
    if (!window) {
        // With no window at all, the alert goes to the console.
        ConsoleAlertPresenter().showAlert(context, title, body);
        return;
    }
    dialogs_.showAlert(window, title, body);
}

QCoro::Task<> WindowRegisterPrompt::show(QObject* context, QString body)
{
    co_await untilClosed(dialogs_.showRegisterPrompt(windowFor(context), body));
}

std::vector<Override> windowHookOverrides(const WindowDialogs& dialogs)
{
    // Each lambda copies dialogs, so every presenter it makes holds its own copy of the callbacks.
    return {alertPresenterProvider.overrideWith(
                [dialogs](Reader) { return std::make_unique<WindowAlertPresenter>(dialogs); }),
            registerPromptProvider.overrideWith(
                [dialogs](Reader) { return std::make_unique<WindowRegisterPrompt>(dialogs); }),
            filePickerPackageProvider.overrideWith([](Reader) { return std::make_unique<DesktopFilePicker>(); })};
}

} // namespace vandrel
