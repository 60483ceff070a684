#include "views/screens/authentication/enter_mnemonic_page.h"

#include "models/multi_page_forms.h"
#include "platform/fire_and_forget.h"
#include "routes.h"
#include "services/analytics_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/multi_page_form_provider.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/inputs/seed_phrase_input_field.h"
#include "views/components/modals/custom_alert_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vandrel {

// The words serve one sign-in by phrase: they go once it has ended, whether the account
// changed (signed in by any road, a saved user removed) or the flow was left (the form is no
// longer one of a sign-in by phrase), so that whoever opens the page next finds it empty.
const StateProvider<QStringList> mnemonicList{[](Reader read) {
    auto clear = [read] {
        const QStringList empty(kSeedWordCount, QString());
        if (read(mnemonicList).value() != empty) read(mnemonicList).set(empty);
    };
    UserAuthNotifier& account = read(userAuthProvider);
    QObject::connect(&account, &ChangeNotifier::changed, &account, clear);
    auto& form = read(multiPageFormProvider);
    QObject::connect(&form, &ChangeNotifier::changed, &form, [clear, &form] {
        const auto& variant = form.value().variant();
        if (!std::holds_alternative<UnlockNeedingMnemonic>(variant) && !std::holds_alternative<Sms2faForm>(variant))
            clear();
    });
    return QStringList(kSeedWordCount, QString());
}};

namespace {

const QString kTwoFactorPrefix = QStringLiteral("require two factor: ");

// Signs with the typed phrase and logs in with the form's identifier (its e-mail, else its
// phone, else its username) and password; gives the account the answer unlocks (an answer
// that does not read as one fails as APIException, like a refusal).
QCoro::Task<UnlockedUserAuth> logInWithPhrase(Reader read, QString phrase, UnlockNeedingMnemonic form)
{
    const SignedTimestamp stamp = co_await read(mnemonicServiceProvider).generateSignatureForMnemonic(phrase, true);
    QString key = QStringLiteral("username");
    QString value = form.username().value_or(QString());
    if (form.email()) {
        key = QStringLiteral("email");
        value = *form.email();
    } else if (form.phone()) {
        key = QStringLiteral("phone");
        value = *form.phone();
    }
    co_return co_await UserAuthNotifier::accountOfLogin(
        read(apiServiceProvider).login(key, value, form.password(), stamp), phrase, stamp.publicKey());
}

} // namespace

EnterMnemonicPage::EnterMnemonicPage(Reader read, QWidget* parent) : AccountScreen(read, kKey, parent)
{
    addBackButton(QStringLiteral("BackPostKey"), [this] { leaveEndingFlow(); });
    addTitle(QStringLiteral("Enter \nSeed Phrase"));
    // Three words to a row, and the buttons under them end where the words do.
    setColumnWidth(SeedPhraseInputField::widthFor(3));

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
        form.set(asUnlockNeedingMnemonic(form.value()).copyWith({.password = QString()}));
    } catch (const ArgumentError&) {
        return; // no login under way: nothing to reset
    }
    go(routes::forgotMnemonic);
}

void EnterMnemonicPage::submit()
{
    if (isBusy()) return;
    Reader read = this->read();
    std::optional<UnlockNeedingMnemonic> form;
    try {
        form = asUnlockNeedingMnemonic(read(multiPageFormProvider).value());
    } catch (const ArgumentError&) {
        return; // reached without a login form: nothing to sign in to
    }
    const QString phrase = phraseOfWords(read(mnemonicList).value());
    setBusy(true);
    auto signedIn = [this, read, password = form->password()](UnlockedUserAuth account) {
        setBusy(false);
        read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
        fireAndForget(read(userAuthProvider).becomeUnlocked(account, password), "Becoming unlocked");
        read(mnemonicList).set(QStringList(kSeedWordCount, QString()));
        fireAndForget(logAnalyticsEvent(read, QStringLiteral("enter_mnemonic_success")), "Analytics");
        go(routes::home);
    };
    auto refused = [this, read, phrase, password = form->password()](std::exception_ptr failure) {
        setBusy(false);
        try {
            std::rethrow_exception(failure);
        } catch (const APIException& e) {
            const QString message = e.userMessage().value_or(QString());
            if (message.startsWith(kTwoFactorPrefix)) {
                read(multiPageFormProvider)
                    .set(Sms2faForm({.phoneNumber = message.mid(kTwoFactorPrefix.size()),
                                     .password = password,
                                     .mnemonic = phrase}));
                go(routes::loginSmsVerify);
                return;
            }
            fireAndForget(logAnalyticsEvent(read, QStringLiteral("enter_mnemonic_fail")), "Analytics");
            showAlertDialog(this, {.body = message.isEmpty() ? QStringLiteral("Error logging in") : message,
                                   .key = QStringLiteral("EnterMnemonicFailureAlert")});
        } catch (...) {
            // A failure of the signing: nothing to tell the user beyond the words staying put.
        }
    };
    step(logInWithPhrase(read, phrase, *form), signedIn, refused);
}

} // namespace vandrel
