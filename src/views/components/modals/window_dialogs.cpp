/*
 * Gives the window hooks a title-and-body alert through showAlertDialog, with its other options
 * left at their defaults, and the register prompt.
 */
#include "views/components/modals/window_dialogs.h"

#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/modals/modal_auth_prompt.h"

namespace vandrel {

WindowDialogs windowDialogs()
{
    return {.showAlert = [](QWidget* window, const QString& title,
                            const QString& body) { showAlertDialog(window, {.title = title, .body = body}); },
            .showRegisterPrompt = showModalAuthPrompt};
}

} // namespace vandrel
