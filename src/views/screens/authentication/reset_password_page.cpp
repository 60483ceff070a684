/*
 * Builds the password reset screen: a hint line, a username-or-e-mail field and a phone row that
 * both overwrite entered_, and a RESET button. requestPasswordReset is reached from RESET or from
 * either input's keyboard action. It logs an analytics event without waiting for it, marks the
 * page busy and hands entered_ to the auth provider. Success goes back; failure leaves the page up
 * with an alert.
 */
#include "views/screens/authentication/reset_password_page.h"

#include "platform/fire_and_forget.h"
#include "services/analytics_service.h"
#include "state/user_auth_notifier.h"
#include "utils/exceptions.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/inputs/input_field.h"
#include "views/components/inputs/phone_number_input.h"
#include "views/screens/authentication/phone_field_row.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

ResetPasswordPage::ResetPasswordPage(Reader read, QWidget* parent) : AccountScreen(read, QString(), parent)
{
    addBackButton(QString(), [this] { back(); });
    addTitle(QStringLiteral("Reset Password"));
    auto* line = new QLabel(QStringLiteral("Please enter one of the following"), this);
    line->setWordWrap(true);
    theme::applyText(line, theme::body());
    column()->addWidget(line);

    // Both inputs write the one value: the input edited last decides what is sent.
    column()->addWidget(new InputField(
        QStringLiteral("Username or Email"), [this](const QString& text) { entered_ = text; },
        QStringLiteral("ResetPasswordTextKey"),
        {.icon = QStringLiteral("assets/icons/email.png"),
         .onFieldSubmitted = [this](const QString&) { requestPasswordReset(); },
         .onTap = [this] { dim(); },
         .textInputAction = TextInputAction::go},
        this));
    // The phone input starts empty and gets no validator, so nothing here is checked before
    // sending. A picked number stores only its phoneNumber part, without the dial code, and a
    // number with none clears entered_.
    column()->addWidget(
        new PhoneFieldRow(QString(),
                          new PhoneNumberInput(
                              PhoneNumber(), [this] { dim(); },
                              [this](const PhoneNumber& number) { entered_ = number.phoneNumber.value_or(QString()); },
                              [this](const QString&) { requestPasswordReset(); }, QStringLiteral("SignUpPhoneKey"),
                              QStringLiteral("or Phone"), {}),
                          this));

    addButtonRow(nullptr, accentPill(
                              QStringLiteral("RESET"), QStringLiteral("ResetPasswordButtonKey"),
                              [this] { requestPasswordReset(); }, this));
}

void ResetPasswordPage::requestPasswordReset()
{
    if (isBusy()) return; // one request at a time
    // The event is logged before the busy flag is set, once for each request that gets past the
    // guard.
    fireAndForget(logAnalyticsEvent(read(), QStringLiteral("reset_password_requested")), "Analytics");
    setBusy(true);
    // Back once the backend has taken the request; a refusal is shown and the user stays to
    // correct what was entered.
    step(
        read()(userAuthProvider).requestPasswordReset(entered_),
        [this] {
            setBusy(false);
            back();
        },
        [this](std::exception_ptr failure) {
            setBusy(false);
            // The backend's refusal text is shown when refusalOf finds one, otherwise the generic
            // sentence.
            showAlertDialog(
                this, {.body = refusalOf(failure).value_or(QStringLiteral("The password reset could not be requested")),
                       .key = QStringLiteral("ResetPasswordFailureAlert")});
        });
}

} // namespace vandrel
