/*
 * Builds the two registration steps on AccountScreen. RegisterPage keeps the e-mail text and the
 * PhoneNumber in members as the inputs report them, and recomputes the next button from them. On
 * submit it validates the form, stores a RegisterStep1 in the multi-page form provider and moves
 * to the second step's route. RegisterTwoPage keeps username, password and confirmation the same
 * way; finalSubmit validates, shows the busy state while the auth provider's register_ runs, then
 * goes to the SMS verification route or shows the refusal. The validators read these members, so
 * they see what the edit callbacks last stored.
 */
#include "views/screens/authentication/register_pages.h"

#include "models/multi_page_forms.h"
#include "platform/ui/icon_provider.h"
#include "routes.h"
#include "state/multi_page_form_provider.h"
#include "state/user_auth_notifier.h"
#include "utils/validation.h"
#include "views/components/inputs/input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/screens/authentication/next_image_button.h"
#include "views/screens/authentication/phone_field_row.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace vandrel {

std::optional<QString> validateRegistrationEmail(const QString& email)
{
    // "-" last in its class: written after \w it would make the pattern invalid.
    static const QRegularExpression pattern(QStringLiteral("\\A[\\w.-]+@([\\w-]+\\.)+[\\w-]{2,4}\\z"));
    if (email.isEmpty()) return QStringLiteral("Please enter a valid email address");
    if (!pattern.match(email).hasMatch()) return QStringLiteral("Invalid email address");
    return std::nullopt;
}

RegisterPage::RegisterPage(Reader read, QWidget* parent) : AccountScreen(read, kKey, parent), form_(new QWidget(this))
{
    // Back leaves for the home route rather than returning to the previous screen.
    addBackButton(QStringLiteral("RegisterBackButtonKey"), [this] { go(routes::home); });
    addTitle(QStringLiteral("Register"));

    QVBoxLayout* fields = addForm(form_);
    // Each edit stores the text in email_ before the ready state is recomputed, so showNextImage
    // sees the new value.
    auto* email = new InputField(
        QStringLiteral("Email"),
        [this](const QString& text) {
            email_ = text;
            showNextImage();
        },
        QStringLiteral("SignUpEmailKey"),
        {.icon = QStringLiteral("assets/icons/email.png"),
         .keyboardType = KeyboardType::emailAddress,
         .onTap = [this] { dim(); },
         .textInputAction = TextInputAction::next,
         .validator = validateRegistrationEmail},
        form_);
    fields->addWidget(email);

    // The input starts from phone_. It reports a picked number through the callback taking a
    // PhoneNumber, which stores it before showNextImage runs. Its text callback moves on just as
    // the next button does, and validatePhone checks it.
    phoneRow_ =
        new PhoneFieldRow(QStringLiteral("assets/icons/phone.png"),
                          new PhoneNumberInput(
                              phone_, [this] { dim(); },
                              [this](const PhoneNumber& number) {
                                  phone_ = number;
                                  dim();
                                  showNextImage();
                              },
                              [this](const QString&) { toRegister2(); }, QStringLiteral("SignUpPhoneKey"),
                              QStringLiteral("Phone"), [this](const QString& text) { return validatePhone(text); }),
                          form_);
    fields->addWidget(phoneRow_);

    next_ = addNextButton(QStringLiteral("SignUpNextButton"), [this] { toRegister2(); });
}

void RegisterPage::showNextImage()
{
    // Ready only marks the button: a non-default phone and a non-empty e-mail light it, yet
    // toRegister2 still runs the validators whatever the button shows.
    next_->setReady(!(phone_ == PhoneNumber()) && !email_.isEmpty());
}

// Checks the stored number when there is one, else the raw text, against the dial code. When the
// text passes but no number was stored, the text is kept as the number with an empty ISO code, so
// the form that toRegister2 stores does not carry the dial code alone.
std::optional<QString> RegisterPage::validatePhone(const QString& text)
{
    const QString invalid = QStringLiteral("Please enter a valid phone number");
    if (text.isEmpty()) return invalid;
    if (!isPhoneNumber(phone_.phoneNumber.value_or(text), phone_.dialCode)) return invalid;
    if (!phone_.phoneNumber)
        phone_ = PhoneNumber{.phoneNumber = text, .isoCode = QString(), .dialCode = phone_.dialCode};
    return std::nullopt;
}

QString RegisterPage::registrationPhone(const PhoneNumber& number)
{
    // QString::remove drops every occurrence of the dial code before the code is put back in
    // front. Example: dial code "+44" and number "+447700900123" give "+44" + "7700900123". A
    // number typed as "7700900123" gains the same prefix, and no number leaves just "+44".
    return number.dialCode + QString(number.phoneNumber.value_or(QString())).remove(number.dialCode);
}

void RegisterPage::toRegister2()
{
    // validateForm runs validatePhone, which may fill phone_ from the typed text, so it must come
    // before registrationPhone reads phone_ below.
    const bool valid = validateForm(form_);
    phoneRow_->update(); // its line shows the phone's message too
    if (!valid) return;
    read()(multiPageFormProvider).set(RegisterStep1({.phone = registrationPhone(phone_), .email = email_}));
    go(routes::registerTwo);
}

RegisterTwoPage::RegisterTwoPage(Reader read, QWidget* parent)
    : AccountScreen(read, QString(), parent), form_(new QWidget(this))
{
    addBackButton(QStringLiteral("RegisterBackButtonKey"), [this] { leaveEndingFlow(); });
    addTitle(QStringLiteral("Register"));

    QVBoxLayout* fields = addForm(form_);
    // Makes an edit callback for one QString member through a pointer to member:
    // edited(&RegisterTwoPage::password_) writes each typed text into password_ and then
    // recomputes the next button.
    auto edited = [this](QString RegisterTwoPage::*value) {
        return [this, value](const QString& text) {
            this->*value = text;
            showNextImage();
        };
    };
    fields->addWidget(new InputField(QStringLiteral("Username"), edited(&RegisterTwoPage::username_),
                                     QStringLiteral("SignUpUsernameKey"),
                                     {.icon = QStringLiteral("assets/icons/textRoundIcon.png"),
                                      .onTap = [this] { dim(); },
                                      .textInputAction = TextInputAction::next,
                                      .validator = [](const QString& text) { return usernameValidation(text); }},
                                     form_));
    fields->addWidget(new InputField(QStringLiteral("Password"), edited(&RegisterTwoPage::password_),
                                     QStringLiteral("SignUpPasswordKey"),
                                     {.icon = QStringLiteral("assets/icons/lockIcon.png"),
                                      .keyboardType = KeyboardType::visiblePassword,
                                      .obscureText = true,
                                      .onTap = [this] { dim(); },
                                      .textInputAction = TextInputAction::next,
                                      .validator = isValidPassword},
                                     form_));
    // The stored texts are compared, not the one handed to the validator.
    fields->addWidget(new InputField(QStringLiteral("Confirm Password"), edited(&RegisterTwoPage::confirmation_),
                                     QStringLiteral("ConfirmPasswordKey"),
                                     {.icon = QStringLiteral("assets/icons/lockIcon.png"),
                                      .keyboardType = KeyboardType::visiblePassword,
                                      .obscureText = true,
                                      .onFieldSubmitted = [this](const QString&) { finalSubmit(); },
                                      .onTap = [this] { dim(); },
                                      .textInputAction = TextInputAction::go,
                                      .validator = [this](const QString&) -> std::optional<QString> {
                                          // Two empty texts pass this check; it only compares the
                                          // stored values.
                                          if (confirmation_ == password_) return std::nullopt;
                                          return QStringLiteral("Passwords do not match");
                                      }},
                                     form_));

    next_ = addNextButton(QStringLiteral("SignUpFinalButtonKey"), [this] { finalSubmit(); });
}

void RegisterTwoPage::showNextImage()
{
    // All three texts must be non-empty; whether they are valid is left to finalSubmit.
    next_->setReady(!username_.isEmpty() && !password_.isEmpty() && !confirmation_.isEmpty());
}

void RegisterTwoPage::finalSubmit()
{
    if (!validateForm(form_)) return;
    // The busy state is cleared in both callbacks, before navigating or before the refusal is
    // shown.
    setBusy(true);
    step(
        read()(userAuthProvider).register_(username_, password_),
        [this] {
            setBusy(false);
            go(routes::registerSmsVerify);
        },
        [this](std::exception_ptr failure) {
            setBusy(false);
            // Another failure (a form from another step) tells nothing.
            showRefusal(failure, {.title = QStringLiteral("Register Failure"),
                                  .key = QStringLiteral("RegisterFailureAlertKey")});
        });
}

} // namespace vandrel
