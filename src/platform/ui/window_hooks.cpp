#include "platform/ui/window_hooks.h"

#include "platform/file_picker.h"
#include "platform/ui/desktop_file_picker.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/modals/modal_auth_prompt.h"

#include <QApplication>
#include <QWidget>

namespace vandrel {

QWidget* windowFor(QObject* context)
{
    if (auto* widget = qobject_cast<QWidget*>(context)) return widget;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && Navigator::of(window)) return window;
    return QApplication::activeWindow();
}

void WindowAlertPresenter::showAlert(QObject* context, const QString& title, const QString& body)
{
    QWidget* window = windowFor(context);
    if (!window) {
        ConsoleAlertPresenter().showAlert(context, title, body);
        return;
    }
    showAlertDialog(window, {.title = title, .body = body});
}

QCoro::Task<> WindowRegisterPrompt::show(QObject* context, QString body)
{
    co_await untilClosed(showModalAuthPrompt(windowFor(context), body));
}

std::vector<Override> windowHookOverrides()
{
    return {alertPresenterProvider.overrideWith([](Reader) { return std::make_unique<WindowAlertPresenter>(); }),
            registerPromptProvider.overrideWith([](Reader) { return std::make_unique<WindowRegisterPrompt>(); }),
            filePickerPackageProvider.overrideWith([](Reader) { return std::make_unique<DesktopFilePicker>(); })};
}

} // namespace vandrel
