#include "platform/ui/window_hooks.h"

#include "platform/change_notifier.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/modals/modal_auth_prompt.h"

#include <QApplication>
#include <QCoroSignal>
#include <QPointer>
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
    QPointer<OverlayRoute> sheet = showModalAuthPrompt(windowFor(context), body);
    if (!sheet || !sheet->isOpen()) co_return;
    // Waited for here rather than on the sheet: a sheet deleted with its window before the
    // wait is resumed would otherwise leave the caller waiting for ever.
    ChangeNotifier gone;
    QObject::connect(sheet, &OverlayRoute::closed, &gone, &ChangeNotifier::changed);
    QObject::connect(sheet, &QObject::destroyed, &gone, &ChangeNotifier::changed);
    co_await qCoro(&gone, &ChangeNotifier::changed);
}

std::vector<Override> windowHookOverrides()
{
    return {alertPresenterProvider.overrideWith([](Reader) { return std::make_unique<WindowAlertPresenter>(); }),
            registerPromptProvider.overrideWith([](Reader) { return std::make_unique<WindowRegisterPrompt>(); })};
}

} // namespace vandrel
