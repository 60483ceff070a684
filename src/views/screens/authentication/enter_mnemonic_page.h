#pragma once

#include "platform/provider.h"
#include "views/screens/authentication/account_screen.h"

namespace vandrel {

class SeedPhraseInputField;

// Where a user signs in on a device that does not hold the phrase: the typed words sign the
// login that the login page (or the lock screen) left in the multi-page form.
class EnterMnemonicPage : public AccountScreen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("EnterMnemonicPage");

    explicit EnterMnemonicPage(Reader read, QWidget* parent = nullptr);

private:
    void render();
    void submit();
    void forgotSeed();

    SeedPhraseInputField* grid_;
};

} // namespace vandrel
