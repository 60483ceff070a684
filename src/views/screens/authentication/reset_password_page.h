#pragma once

#include "views/screens/authentication/account_screen.h"

namespace vandrel {

// Asks the backend to start a password reset for one identifier of the account: a username
// or e-mail address, or a phone number. The rest of the reset happens outside the client: the
// screen goes back once the backend has taken the request, and shows its refusal otherwise.
class ResetPasswordPage : public AccountScreen {
    Q_OBJECT
public:
    explicit ResetPasswordPage(Reader read, QWidget* parent = nullptr);

private:
    void requestPasswordReset();

    // What RESET sends: the text of the input edited last.
    QString entered_;
};

} // namespace vandrel
