/*
 * Builds the two SMS code pages. The base page owns the code field and the SUBMIT pill. The field
 * stores each edit in code_, and its keyboard action calls submitCode(false); SUBMIT calls
 * submitCode(true). Subclasses give the keys and implement submitCode and goBack. Each submitCode
 * first calls readyToSend and stops when the code is empty. The login page sends the code through
 * alertFuture and goes home on success. The registration page goes to onboarding only on a true
 * result and shows the refusal on failure.
 */
#include "views/screens/authentication/sms_verification_pages.h"

#include "models/multi_page_forms.h"
#include "routes.h"
#include "state/multi_page_form_provider.h"
#include "state/user_auth_notifier.h"
#include "utils/validation.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/inputs/input_field.h"
#include "views/components/modals/custom_alert_dialog.h"

#include <QVBoxLayout>

namespace vandrel {

SmsVerificationPage::SmsVerificationPage(Reader read, const Keys& keys, QWidget* parent)
    : AccountScreen(read, keys.page, parent), form_(new QWidget(this))
{
    addBackButton(keys.back, [this] { goBack(); });
    addTitle(QStringLiteral("Verify"));
    addForm(form_)->addWidget(new InputField(
        QStringLiteral("Enter your phone auth code"), [this](const QString& text) { code_ = text; }, keys.field,
        {.icon = keys.fieldIcon,
         .keyboardType = KeyboardType::phone,
         .onFieldSubmitted = [this](const QString&) { submitCode(false); },
         .onTap = [this] { dim(); },
         .textInputAction = TextInputAction::go,
         .validator = required(kEmptyCodeMessage)},
        form_));

    addButtonRow(nullptr, accentPill(
                              QStringLiteral("SUBMIT"), keys.submit, [this] { submitCode(true); }, this, false));
}

bool SmsVerificationPage::readyToSend()
{
    tapOutside();
    return validateForm(form_);
}

LoginVerificationPage::LoginVerificationPage(Reader read, QWidget* parent)
    : SmsVerificationPage(read,
                          {.page = kKey,
                           .back = QStringLiteral("BackKey"),
                           .field = QStringLiteral("VerifyCodedKey"),
                           .fieldIcon = QStringLiteral("assets/icons/phone.png"),
                           .submit = QStringLiteral("SubmitButtonKey")},
                          parent)
{
    followOffset();
}

void LoginVerificationPage::goBack()
{
    // Back hands the home route to leaveEndingFlow instead of popping the screen.
    leaveEndingFlow(routes::home);
}

void LoginVerificationPage::submitCode(bool showBusy)
{
    if (!readyToSend()) return;
    // Only SUBMIT shows the overlay, and the completion clears it only when showBusy set it, so
    // the keyboard path never touches it.
    if (showBusy) setBusy(true);
    // alertFuture shows a refusal itself and never fails; the vault follows a success, if
    // the page is still there to leave.
    auto toVault = [page = QPointer<LoginVerificationPage>(this)]() -> QCoro::Task<> {
        if (page) page->go(routes::home);
        co_return;
    };
    // step gets only a completion that clears the busy state; it runs when the alertFuture task
    // ends, whether after a success or after a shown refusal.
    step(alertFuture(this, read()(userAuthProvider).submitLogin2FACode(code()), toVault), [this, showBusy] {
        if (showBusy) setBusy(false);
    });
}

RegisterVerificationPage::RegisterVerificationPage(Reader read, QWidget* parent)
    : SmsVerificationPage(read,
                          {.page = kKey,
                           .back = QString(),
                           .field = QStringLiteral("AuthCodeKey"),
                           .fieldIcon = QStringLiteral("assets/icons/lockIcon.png"),
                           .submit = QStringLiteral("registerVerificationSubmitAuthKey")},
                          parent)
{}

void RegisterVerificationPage::submitCode(bool showBusy)
{
    if (!readyToSend()) return;
    if (showBusy) setBusy(true);
    auto done = [this, showBusy] {
        if (showBusy) setBusy(false);
    };
    step(
        read()(userAuthProvider).submitRegister2FACode(code()),
        [this, done](bool verified) {
            done();
            // One navigation for one success.
            if (verified) go(routes::onboarding);
        },
        [this, done](std::exception_ptr failure) {
            done();
            showRefusal(failure, {});
        });
}

} // namespace vandrel
