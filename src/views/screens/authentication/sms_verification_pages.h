#pragma once

#include "views/screens/authentication/account_screen.h"

namespace vandrel {

class InputField;

// The code field and SUBMIT that both SMS pages are made of.
class SmsVerificationPage : public AccountScreen {
    Q_OBJECT
public:
    static inline const QString kEmptyCodeMessage = QStringLiteral("Please enter the code");

protected:
    struct Keys {
        QString page;
        QString back;
        QString field;
        QString fieldIcon;
        QString submit;
    };
    SmsVerificationPage(Reader read, const Keys& keys, QWidget* parent);

    const QString& code() const { return code_; }
    // Takes the focus away from the field (the keyboard closes) and validates the code; false
    // when it is empty.
    bool readyToSend();
    // The field's keyboard action, and SUBMIT, which also shows the busy overlay.
    virtual void submitCode(bool showBusy) = 0;
    virtual void goBack() = 0;

private:
    QString code_;
    QWidget* form_;
};

// Completes a login to an account with two-factor authentication.
class LoginVerificationPage : public SmsVerificationPage {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("LoginVerificationKey");

    explicit LoginVerificationPage(Reader read, QWidget* parent = nullptr);

private:
    void goBack() override;
    void submitCode(bool showBusy) override;
};

// Completes a registration; the onboarding follows.
class RegisterVerificationPage : public SmsVerificationPage {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("RegisterVerificationKey");

    explicit RegisterVerificationPage(Reader read, QWidget* parent = nullptr);

private:
    void goBack() override { back(); }
    void submitCode(bool showBusy) override;
};

} // namespace vandrel
