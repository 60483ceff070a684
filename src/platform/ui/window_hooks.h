#pragma once

// The window's side of the hooks through which services without a screen show an alert or the
// register prompt: they open on the screen that asked or, without one, on the main window. The
// files to upload are chosen in the desktop's own dialog.

#include "platform/alert_presenter.h"
#include "platform/provider.h"
#include "platform/register_prompt.h"

#include <vector>

class QWidget;

namespace vandrel {

// context when it is a widget, else the visible window that holds the router.
QWidget* windowFor(QObject* context);

class WindowAlertPresenter final : public AlertPresenter {
public:
    void showAlert(QObject* context, const QString& title, const QString& body) override;
};

class WindowRegisterPrompt final : public RegisterPrompt {
public:
    QCoro::Task<> show(QObject* context, QString body) override;
};

// What the root scope of the application (and of the shell gallery) is made with, so the hooks
// reach the window and the file chooser is the desktop's; overrides after these win.
std::vector<Override> windowHookOverrides();

} // namespace vandrel
