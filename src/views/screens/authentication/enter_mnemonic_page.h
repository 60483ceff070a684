#pragma once

#include "platform/provider.h"
#include "views/screens/authentication/account_screen.h"

#include <QStringList>

namespace vandrel {

class SeedPhraseInputField;

// The twelve words typed on the phrase screen. They outlive the screen, so a user who steps
// away and comes back during the same sign-in (to the SMS code page, say) finds them again;
// they are emptied once that sign-in has ended: signed in, the saved user removed, or left.
extern const StateProvider<QStringList> mnemonicList;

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
