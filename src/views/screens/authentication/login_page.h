#pragma once

#include "views/screens/authentication/account_screen.h"

namespace vandrel {

class InputField;
class NextImageButton;

// The first step of a login on a device that does not hold the account's phrase: it takes
// the identifier and the password, classifies the identifier and hands both to the phrase
// screen through the multi-page form. Nothing here talks to the backend.
class LoginPage : public AccountScreen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("LoginPage");

    explicit LoginPage(Reader read, QWidget* parent = nullptr);

    // Validates the form (its messages show under the fields), stores the login form and goes
    // to the phrase screen; an invalid form gets the "Invalid login form" alert instead.
    void submitLogin(const QString& identifier, const QString& password);

private:
    void buttonSubmit();
    void keyboardSubmit();
    void showNextImage();

    QString identifier_;
    QString password_;
    bool keyboardSubmitting_ = false;
    QWidget* form_;
    NextImageButton* next_;
};

} // namespace vandrel
