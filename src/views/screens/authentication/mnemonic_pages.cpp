/*
 * Builds the two password-gated phrase pages on one base. PhrasePasswordPage adds the back arrow,
 * the title and an obscured field; the field keeps its text in password_, and Done runs the given
 * submit. ViewMnemonicPage decrypts the phrase cached for the unlocked user with that password and
 * shows it in a MnemonicAlert. ForgotMnemonicPage first shows a critical confirmation. It then
 * asks the auth notifier to replace the phrase for the login stored in the multi-page form, shows
 * the new phrase, and goes to the vault once that alert closes. Both pages run their asynchronous
 * work through step with a success and a failure callback.
 */
#include "views/screens/authentication/mnemonic_pages.h"

#include "models/multi_page_forms.h"
#include "platform/ui/overlay_host.h"
#include "routes.h"
#include "services/mnemonic_service.h"
#include "state/multi_page_form_provider.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/inputs/input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/screens/authentication/mnemonic_alert.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vandrel {

PhrasePasswordPage::PhrasePasswordPage(Reader read, const QString& key, std::function<void()> onBack,
                                       const QString& title, const QString& fieldKey, std::function<void()> onSubmit,
                                       QWidget* parent)
    : AccountScreen(read, key, parent)
{
    addBackButton(QStringLiteral("BackPostKey"), std::move(onBack));
    addTitle(title);
    // onSubmit is moved into the field's submit handler, so pressing Done runs the same action as
    // the page's Submit button.
    column()->addWidget(new InputField(
        QStringLiteral("Enter Password"), [this](const QString& text) { password_ = text; }, fieldKey,
        {.keyboardType = KeyboardType::visiblePassword,
         .obscureText = true,
         .onFieldSubmitted = [onSubmit = std::move(onSubmit)](const QString&) { onSubmit(); },
         .onTap = [this] { dim(); },
         .textInputAction = TextInputAction::done},
        this));
    column()->addSpacing(theme::kGapSmall);
}

ViewMnemonicPage::ViewMnemonicPage(Reader read, QWidget* parent)
    : PhrasePasswordPage(
          read, QString(), [this] { go(routes::home); }, QStringLiteral("View \nSeed Phrase"),
          QStringLiteral("ViewMnemonicEnterPasswordField"), [this] { submitViewKey(); }, parent)
{
    addButtonRow(quietPill(
                     QStringLiteral("Forgot Password"), QString(), [this] { go(routes::passwordReset); }, this, 13),
                 accentPill(
                     QStringLiteral("Submit"), QStringLiteral("ViewMnemonicSubmitButtonKey"),
                     [this] { submitViewKey(); }, this));
}

void ViewMnemonicPage::submitViewKey()
{
    QString username;
    // asUnlockedUserAuth throws StateError when the account is not unlocked; the page then does
    // nothing.
    try {
        username = read()(userAuthProvider).asUnlockedUserAuth().username();
    } catch (const StateError&) {
        return; // the router shows this page to an unlocked account only
    }
    step(
        read()(mnemonicServiceProvider).decryptMnemonicFromCache(username, password()),
        [this](const QString& mnemonic) { showMnemonicAlert(this, mnemonic, QStringLiteral("MnemonicAlertDialog")); },
        [this](std::exception_ptr failure) {
            // The failure is rethrown so its type can be inspected. ArgumentError means the
            // password did not decrypt the cached phrase.
            try {
                std::rethrow_exception(failure);
            } catch (const ArgumentError&) {
                showAlertDialog(this, {.body = QStringLiteral("Incorrect Password"),
                                       .key = QStringLiteral("ViewMnemonicErrorDialogKey")});
            } catch (...) {
                // Not a wrong password: nothing to tell.
            }
        });
}

ForgotMnemonicPage::ForgotMnemonicPage(Reader read, QWidget* parent)
    : PhrasePasswordPage(
          read, kKey, [this] { back(); }, QStringLiteral("Reset \nSeed Phrase"),
          QStringLiteral("ForgotMnemonicEnterPasswordKey"), [this] { confirm(); }, parent)
{
    addButtonRow(nullptr, accentPill(
                              QStringLiteral("Submit"), QStringLiteral("ForgotMnemonicSubmitButton"),
                              [this] { confirm(); }, this));
}

void ForgotMnemonicPage::confirm()
{
    // The reset runs only from the dialog's confirm action; dismissing the dialog leaves
    // everything as it was.
    showAlertDialog(this, {.title = QStringLiteral("Are you sure?"),
                           .body = QStringLiteral("This will delete all your existing cloud files and start fresh. "
                                                  "Type DELETE below to confirm."),
                           .isChoice = true,
                           .isCritical = true,
                           .onPressed = [this] { submitForgotMnemonic(); },
                           .key = QStringLiteral("ForgotMnemonicAreYouSureDialog")});
}

void ForgotMnemonicPage::submitForgotMnemonic()
{
    std::optional<UnlockNeedingMnemonic> form;
    try {
        // The conversion throws ArgumentError when the stored form is not an
        // UnlockNeedingMnemonic.
        form = asUnlockNeedingMnemonic(read()(multiPageFormProvider).value());
    } catch (const ArgumentError&) {
        return; // no login under way: no account to reset
    }
    // Busy is cleared on each way out: an empty phrase, a failure, or the alert closing.
    setBusy(true);
    step(
        read()(userAuthProvider).replacePhrase(password(), form->email(), form->phone(), form->username()),
        [this](const QString& mnemonic) {
            // An empty phrase clears busy and leaves the user on this page with no message.
            if (mnemonic.isEmpty()) {
                setBusy(false);
                return;
            }
            // The overlay stays up while the new phrase is shown; the vault follows its OK.
            OverlayRoute* alert = showMnemonicAlert(this, mnemonic);
            // Using this as the connection context drops the handler if the page is destroyed
            // before the alert closes.
            connect(alert, &OverlayRoute::closed, this, [this] {
                setBusy(false);
                go(routes::home);
            });
        },
        [this](std::exception_ptr failure) {
            setBusy(false);
            // The failure goes to showRefusal with this page's key, and busy has already been
            // cleared.
            showRefusal(failure, {.key = QStringLiteral("ForgotMnemonicSubmitFailureAlert")});
        });
}

} // namespace vandrel
