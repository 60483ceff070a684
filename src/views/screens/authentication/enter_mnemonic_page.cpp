/*
 * Lets a user sign in by typing the seed phrase into a grid of words, against the login already
 * held in the multi-page form. Every edit or paste in the grid writes a new list into
 * mnemonicList, and the page watches that entry to push the list back into the grid. Submit joins
 * the words into one phrase, marks the screen busy and runs logInWithPhrase as a guarded step. The
 * answer picks the next route, and a backend refusal is shown in an alert.
 */
#include "views/screens/authentication/enter_mnemonic_page.h"

#include "models/multi_page_forms.h"
#include "platform/fire_and_forget.h"
#include "routes.h"
#include "services/analytics_service.h"
#include "state/mnemonic_list.h"
#include "state/multi_page_form_provider.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/inputs/seed_phrase_input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/screens/authentication/login_route.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vandrel {

EnterMnemonicPage::EnterMnemonicPage(Reader read, QWidget* parent) : AccountScreen(read, kKey, parent)
{
    // With no path, leaveEndingFlow goes back in the history and sets the form to NoForm.
    addBackButton(QStringLiteral("BackPostKey"), [this] { leaveEndingFlow(); });
    addTitle(QStringLiteral("Enter \nSeed Phrase"));
    // Three words to a row, and the buttons under them end where the words do.
    setColumnWidth(SeedPhraseInputField::widthFor(3));

    // The grid starts from the list's current words. Both callbacks rebuild the list from the
    // entry's latest value rather than from the grid, and the last callback submits.
    grid_ = new SeedPhraseInputField(
        read(mnemonicList).value(),
        [read](int index, const QString& text) {
            read(mnemonicList).set(withSeedWord(read(mnemonicList).value(), index, text));
        },
        [read](int index, const QStringList& words) {
            read(mnemonicList).set(withPastedSeedWords(read(mnemonicList).value(), index, words));
        },
        this, [this] { submit(); });
    column()->addWidget(grid_);

    column()->addSpacing(theme::kGap);
    addButtonRow(
        quietPill(
            QStringLiteral("Forgot Seed"), QStringLiteral("EnterMnemonicForgotSeedButton"), [this] { forgotSeed(); },
            this),
        accentPill(
            QStringLiteral("Submit"), QStringLiteral("EnterMnemonicSubmitButton"), [this] { submit(); }, this));

    // render rewrites the grid whenever mnemonicList changes, including after the grid's own
    // edits.
    watch(mnemonicList, &EnterMnemonicPage::render);
}

void EnterMnemonicPage::render()
{
    grid_->setWords(read()(mnemonicList).value());
}

void EnterMnemonicPage::forgotSeed()
{
    auto& form = read()(multiPageFormProvider);
    try {
        // asUnlockNeedingMnemonic throws ArgumentError when the form holds anything else.
        // Otherwise the login is kept with its password emptied before the forgot route opens.
        form.set(asUnlockNeedingMnemonic(form.value()).copyWith({.password = QString()}));
    } catch (const ArgumentError&) {
        return; // no login under way: nothing to reset
    }
    go(routes::forgotMnemonic);
}

void EnterMnemonicPage::submit()
{
    // A second submit while the first is under way, such as Enter pressed twice, is ignored.
    if (isBusy()) return;
    Reader read = this->read();
    std::optional<UnlockNeedingMnemonic> form;
    try {
        // Held in an optional because the form is needed after the try block ends.
        form = asUnlockNeedingMnemonic(read(multiPageFormProvider).value());
    } catch (const ArgumentError&) {
        return; // reached without a login form: nothing to sign in to
    }
    const QString phrase = phraseOfWords(read(mnemonicList).value());
    setBusy(true);
    // setBusy(false) comes first, so the overlay is gone before the navigation. The outcome of
    // enterWithPhrase picks the route, and only an unlocked outcome logs a success event.
    auto answered = [this, read](const LoginAnswer& answer) {
        setBusy(false);
        const LoginOutcome outcome = read(userAuthProvider).enterWithPhrase(answer);
        if (outcome == LoginOutcome::unlocked)
            fireAndForget(logAnalyticsEvent(read, QStringLiteral("enter_mnemonic_success")), "Analytics");
        go(routeAfter(outcome));
    };
    auto refused = [this, read](std::exception_ptr failure) {
        setBusy(false);
        try {
            std::rethrow_exception(failure);
        } catch (const APIException& e) {
            fireAndForget(logAnalyticsEvent(read, QStringLiteral("enter_mnemonic_fail")), "Analytics");
            // A missing or empty message falls back to a fixed text.
            const QString message = e.userMessage().value_or(QString());
            showAlertDialog(this, {.body = message.isEmpty() ? QStringLiteral("Error logging in") : message,
                                   .key = QStringLiteral("EnterMnemonicFailureAlert")});
        } catch (...) {
            // A failure of the signing: nothing to tell the user beyond the words staying put.
        }
    };
    // The answer is applied only while the page is still there: a user who left has left.
    step(read(userAuthProvider).logInWithPhrase(*form, phrase), answered, refused);
}

} // namespace vandrel
