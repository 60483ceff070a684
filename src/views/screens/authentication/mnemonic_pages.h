#pragma once

#include "views/screens/authentication/account_screen.h"

namespace vandrel {

// What the phrase pages share: the back arrow, a title and the password field, whose Enter
// runs the page's submit.
class PhrasePasswordPage : public AccountScreen {
    Q_OBJECT
protected:
    PhrasePasswordPage(Reader read, const QString& key, std::function<void()> onBack, const QString& title,
                       const QString& fieldKey, std::function<void()> onSubmit, QWidget* parent);

    const QString& password() const { return password_; }

private:
    QString password_;
};

// Shows the phrase cached on this device once the unlocked user has typed the password.
class ViewMnemonicPage : public PhrasePasswordPage {
    Q_OBJECT
public:
    explicit ViewMnemonicPage(Reader read, QWidget* parent = nullptr);

private:
    void submitViewKey();
};

// Gives the account of a login under way a brand-new phrase, after the password and a typed
// "DELETE": the files stored under the old phrase cannot be read any more.
class ForgotMnemonicPage : public PhrasePasswordPage {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("ForgotMnemonicPage");

    explicit ForgotMnemonicPage(Reader read, QWidget* parent = nullptr);

private:
    void confirm();
    void submitForgotMnemonic();
};

} // namespace vandrel
