#pragma once

#include "views/components/inputs/phone_number_input.h"
#include "views/screens/authentication/account_screen.h"

#include <optional>

namespace vandrel {

class NextImageButton;
class PhoneFieldRow;

// The registration's e-mail check: the address must be all of one match of
// ^[\w.-]+@([\w-]+\.)+[\w-]{2,4}$ (\w an ASCII letter, digit or underscore).
std::optional<QString> validateRegistrationEmail(const QString& email);

// The registration's first step: the e-mail address and the phone number, kept in the
// multi-page form for the second.
class RegisterPage : public AccountScreen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("RegisterPageKey");

    explicit RegisterPage(Reader read, QWidget* parent = nullptr);

    // The phone number of the form: the dial code, then the number without the dial code.
    static QString registrationPhone(const PhoneNumber& number);

private:
    std::optional<QString> validatePhone(const QString& text);
    void toRegister2();
    void showNextImage();

    PhoneNumber phone_;
    QString email_;
    QWidget* form_;
    PhoneFieldRow* phoneRow_;
    NextImageButton* next_;
};

// The registration's second step: username and password, then the account is registered and
// the SMS code follows.
class RegisterTwoPage : public AccountScreen {
    Q_OBJECT
public:
    explicit RegisterTwoPage(Reader read, QWidget* parent = nullptr);

private:
    void finalSubmit();
    void showNextImage();

    QString username_;
    QString password_;
    QString confirmation_;
    QWidget* form_;
    NextImageButton* next_;
};

} // namespace vandrel
