#pragma once

// The window's side of the hooks through which services without a screen show an alert or the
// register prompt: they open on the screen that asked or, without one, on the main window. The
// files to upload are chosen in the desktop's own dialog. What the hooks show is handed in by
// start-up (windowDialogs() in views/components/modals/window_dialogs.h).

#include "platform/alert_presenter.h"
#include "platform/provider.h"
#include "platform/register_prompt.h"

#include <functional>
#include <vector>

class QWidget;

namespace vandrel {

class OverlayRoute;

// context when it is a widget, else the visible window that holds the router.
QWidget* windowFor(QObject* context);

// The dialogs the hooks open on a window.
struct WindowDialogs {
    std::function<void(QWidget* window, const QString& title, const QString& body)> showAlert;
    std::function<OverlayRoute*(QWidget* window, const QString& body)> showRegisterPrompt;
};

class WindowAlertPresenter final : public AlertPresenter {
public:
    explicit WindowAlertPresenter(WindowDialogs dialogs) : dialogs_(std::move(dialogs)) {}
    void showAlert(QObject* context, const QString& title, const QString& body) override;

private:
    WindowDialogs dialogs_;
};

class WindowRegisterPrompt final : public RegisterPrompt {
public:
    explicit WindowRegisterPrompt(WindowDialogs dialogs) : dialogs_(std::move(dialogs)) {}
    QCoro::Task<> show(QObject* context, QString body) override;

private:
    WindowDialogs dialogs_;
};

// What the root scope of the application (and of the shell gallery) is made with, so the hooks
// reach the window and the file chooser is the desktop's; overrides after these win.
std::vector<Override> windowHookOverrides(const WindowDialogs& dialogs);

} // namespace vandrel
