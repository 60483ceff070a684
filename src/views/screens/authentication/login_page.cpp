/*
 * Builds the login form and sends its contents onward to the phrase screen. The two fields copy
 * their text into identifier_ and password_ on every change and recolour the next arrow. The arrow
 * and the keyboard's Go both end in submitLogin. submitLogin validates the form, sorts the
 * identifier into phone, email or username, and stores an UnlockNeedingMnemonic in the multi-page
 * form provider. It then routes to the phrase screen. Nothing is sent anywhere else from this
 * page.
 */
#include "views/screens/authentication/login_page.h"

#include "models/multi_page_forms.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "state/multi_page_form_provider.h"
#include "utils/validation.h"
#include "views/components/buttons/text_button.h"
#include "views/components/inputs/input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/screens/authentication/next_image_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vandrel {

LoginPage::LoginPage(Reader read, QWidget* parent) : AccountScreen(read, kKey, parent), form_(new QWidget(this))
{
    addBackButton(QStringLiteral("BackPostKey"), [this] { go(routes::home); });
    addTitle(QStringLiteral("Login"));

    QVBoxLayout* fields = addForm(form_);
    auto* identifier = new InputField(
        QStringLiteral("Email or Username"),
        [this](const QString& text) {
            // Each keystroke stores the text first, so the readiness check below already sees it.
            identifier_ = text;
            showNextImage();
        },
        QStringLiteral("LoginUserKey"),
        {.icon = QStringLiteral("assets/icons/email.png"),
         .keyboardType = KeyboardType::visiblePassword,
         .onTap = [this] { dim(); },
         .textInputAction = TextInputAction::next,
         .validator = required(QStringLiteral("Please enter email or username"))},
        form_);
    auto* password = new InputField(
        QStringLiteral("Password"),
        [this](const QString& text) {
            password_ = text;
            showNextImage();
        },
        QStringLiteral("LoginPasswordKey"),
        {.icon = QStringLiteral("assets/icons/lockIcon.png"),
         .obscureText = true,
         .onFieldSubmitted = [this](const QString&) { keyboardSubmit(); },
         .onTap = [this] { dim(); },
         .textInputAction = TextInputAction::go,
         .validator = required(QStringLiteral("Please enter password"))},
        form_);
    fields->addWidget(identifier);
    fields->addWidget(password);

    auto* forgot = new TextButton(
        QStringLiteral("Forgot Password?"), theme::color(kMintAccentColor), [this] { go(routes::passwordReset); },
        this);
    forgot->setObjectName(QStringLiteral("ForgotPasswordButtonKey"));
    forgot->setPadding(0);
    column()->addWidget(forgot, 0, Qt::AlignRight);

    next_ = addNextButton(QStringLiteral("LoginButtonKey"), [this] { buttonSubmit(); });
}

void LoginPage::showNextImage()
{
    // The arrow turns green only when both strings are non-empty; for example "ann" with an empty
    // password stays grey.
    next_->setReady(!identifier_.isEmpty() && !password_.isEmpty());
}

void LoginPage::buttonSubmit()
{
    // The submit ends before this returns: it waits on nothing.
    setBusy(true);
    submitLogin(identifier_, password_);
    // Busy covers only the synchronous call, so it is cleared on every path out of submitLogin,
    // including the alert path.
    setBusy(false);
}

void LoginPage::keyboardSubmit()
{
    // A keyboard submit that arrives while submitLogin is still running returns at once, so the
    // same form is not stored twice.
    if (keyboardSubmitting_) return;
    keyboardSubmitting_ = true;
    submitLogin(identifier_, password_);
    keyboardSubmitting_ = false;
}

void LoginPage::submitLogin(const QString& identifier, const QString& password)
{
    // On failure nothing is stored and the route does not change.
    if (!validateForm(form_)) {
        showAlertDialog(this, {.title = QStringLiteral("Invalid login form"),
                               .body = QStringLiteral("Please enter your phone/email/username and password"),
                               .key = QStringLiteral("LoginFormValidationPopup")});
        return;
    }
    // Only "phone" and "email" are told apart; any other answer is treated as a username. A phone
    // number is stored in its cleaned form; an email or username is stored as typed.
    const QString field = inferUserField(identifier);
    UnlockNeedingMnemonic::Fields form{.password = password};
    if (field == u"phone")
        form.phone = cleanPhoneNumber(identifier);
    else if (field == u"email")
        form.email = identifier;
    else
        form.username = identifier;
    // The form is set before the route change so the phrase screen finds it when it opens.
    read()(multiPageFormProvider).set(UnlockNeedingMnemonic(form));
    go(routes::enterMnemonic);
}

} // namespace vandrel
