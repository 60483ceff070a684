/*
 * Implements a sheet for changing the account's e-mail address or phone number. The constructor
 * builds four views in one stacked layout (the form, a spinner, a success answer and a failure
 * answer), and setStatus picks among them from an AsyncValue<bool>. submitSettings validates the
 * form, switches to the spinner and starts the change through the user auth notifier. The outcome
 * goes to showAnswer, which shows the answer for kAnswerShownMs and then calls closeSheet.
 * closeSheet fades the sheet out once and closes its overlay route, while showEvent fades the
 * sheet in and grows it into place.
 */
#include "views/screens/settings/edit_user_settings_sheet.h"

#include "platform/clock.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/surface_effects.h"
#include "platform/ui/theme.h"
#include "state/user_auth_notifier.h"
#include "utils/exceptions.h"
#include "utils/validation.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/inputs/input_field.h"
#include "views/components/inputs/phone_number_input.h"
#include "views/components/modals/dialog_surface.h"
#include "views/components/spinner.h"
#include "views/guarded_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vandrel {

namespace {
constexpr int kSheetWidth = 460;
constexpr int kFadeInMs = 150;
constexpr int kFadeOutMs = 75;

// Builds the success and failure views: a tinted 56 by 56 icon over a centred heading, with an
// optional detail label below that is re-parented into the view. The heading's object name is the
// view's key with "Text" appended.
QWidget* centredAnswer(const QString& icon, QColor tint, const QString& text, const QString& key,
                       QLabel* detail = nullptr)
{
    auto* view = new QWidget;
    view->setObjectName(key);
    auto* image = new AssetImage(icon, QSize(56, 56), view);
    image->setTint(tint);
    auto* label = new QLabel(text, view);
    label->setObjectName(key + QStringLiteral("Text"));
    theme::applyText(label, theme::heading().sized(18));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(image, 0, Qt::AlignHCenter);
    column->addSpacing(theme::kGap);
    column->addWidget(label);
    if (detail) {
        detail->setParent(view);
        column->addWidget(detail);
    }
    column->addStretch(1);
    return view;
}

// Hands back the notifier's task for the chosen setting. Q_UNREACHABLE marks that every enum value
// returns inside the switch.
QCoro::Task<> changeSetting(UserAuthNotifier& auth, SettingType type, const QString& value, const QString& password)
{
    switch (type) {
    case SettingType::email:
        return auth.changeEmail(value, password);
    case SettingType::phone:
        return auth.changePhone(value, password);
    }
    Q_UNREACHABLE();
}
} // namespace

QString textOf(SettingType type)
{
    switch (type) {
    case SettingType::email:
        return QStringLiteral("SettingType.email");
    case SettingType::phone:
        return QStringLiteral("SettingType.phone");
    }
    Q_UNREACHABLE();
}

QString settingName(SettingType type)
{
    switch (type) {
    case SettingType::email:
        return QStringLiteral("email");
    case SettingType::phone:
        return QStringLiteral("phone number");
    }
    Q_UNREACHABLE();
}

std::optional<QString> EditUserSettingsSheet::handleValidation(SettingType type, const QString& text)
{
    if (!text.isEmpty()) return std::nullopt;
    return QStringLiteral("Enter new ") + settingName(type);
}

EditUserSettingsSheet::EditUserSettingsSheet(Reader read, QString currentValue, SettingType type, QWidget* parent)
    : QWidget(parent), read_(read), currentValue_(std::move(currentValue)), type_(type), enteredValue_(currentValue_),
      form_(buildForm()), views_(new QStackedLayout)
{
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(28, 28, 28, 28);
    frame->addLayout(views_);
    setObjectName(QStringLiteral("EditUserSettingsSheet"));
    QWidget* waiting = centredSpinnerPage(50, 2400);
    waiting->setObjectName(QStringLiteral("EditSettingsLoading"));
    // The order of these four adds fixes the indices setStatus uses: 0 form, 1 spinner, 2 success,
    // 3 failure.
    views_->addWidget(form_);
    views_->addWidget(waiting);
    views_->addWidget(renderSuccess());
    // renderFailure also sets failureDetail_, which setStatus writes to on an error.
    views_->addWidget(renderFailure());
}

QWidget* EditUserSettingsSheet::renderSuccess()
{
    return centredAnswer(QStringLiteral("check_circle"), theme::color(kSeafoamAccentColor),
                         QStringLiteral("Please check your ") + settingName(type_) +
                             QStringLiteral(" for a verification link"),
                         QStringLiteral("EditSettingsSuccess"));
}

QWidget* EditUserSettingsSheet::renderFailure()
{
    // Under the fixed text, what the backend answered (a wrong password, an address in use).
    failureDetail_ = new QLabel;
    failureDetail_->setObjectName(QStringLiteral("EditSettingsFailureDetail"));
    theme::applyText(failureDetail_, theme::body().sized(15).coloured(theme::hintColor()));
    failureDetail_->setAlignment(Qt::AlignCenter);
    failureDetail_->setWordWrap(true);
    return centredAnswer(QStringLiteral("cancel"), theme::color(kSunsetAccentColor),
                         QStringLiteral("Error updating ") + settingName(type_), QStringLiteral("EditSettingsFailure"),
                         failureDetail_);
}

QWidget* EditUserSettingsSheet::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("EditSettingsForm"));
    auto* heading = new QLabel(QStringLiteral("Change your ") + settingName(type_), form);
    theme::applyText(heading, theme::heading());

    QWidget* valueField = nullptr;
    InputField* valueInput = nullptr;
    switch (type_) {
    case SettingType::email: {
        InputFieldOptions options;
        options.icon = QStringLiteral("assets/icons/email.png");
        options.keyboardType = KeyboardType::text;
        options.textInputAction = TextInputAction::next;
        // Captures the type by value, not this, for the static validator.
        options.validator = [type = type_](const QString& text) { return handleValidation(type, text); };
        auto* field = new InputField(
            currentValue_, [this](const QString& text) { enteredValue_ = text; }, QStringLiteral("EditSettingTextKey"),
            options, form);
        valueField = field;
        valueInput = field;
        break;
    }
    case SettingType::phone: {
        auto* phone = new PhoneNumberInput(
            PhoneNumber{}, {},
            [this](const PhoneNumber& number) { enteredValue_ = number.phoneNumber.value_or(QString()); }, {},
            QStringLiteral("EditPhoneTextKey"), QStringLiteral("Phone"),
            [this](const QString& text) {
                // Checks the number kept in enteredValue_ as well as the typed text, so text that
                // does not form a valid number fails.
                if (!text.isEmpty() && isPhoneNumber(enteredValue_)) return std::optional<QString>();
                return std::optional<QString>(QStringLiteral("Please enter a valid phone number"));
            },
            form);
        valueField = phone;
        // For a phone, the error space is reserved on PhoneNumberInput's inner field.
        valueInput = phone->field();
        break;
    }
    }

    InputFieldOptions passwordOptions;
    passwordOptions.icon = QStringLiteral("assets/icons/lockIcon.png");
    passwordOptions.obscureText = true;
    passwordOptions.textInputAction = TextInputAction::go;
    // Submitting from the password field acts like tapping SUBMIT.
    passwordOptions.onFieldSubmitted = [this](const QString&) { submitSettings(); };
    passwordOptions.validator = required(QStringLiteral("Please enter password"));
    auto* password = new InputField(
        QStringLiteral("Password"), [this](const QString& text) { enteredPassword_ = text; },
        QStringLiteral("EditSettingPasswordKey"), passwordOptions, form);
    // The sheet takes its height once, when it opens: the lines of the messages are part of it
    // from the start, so that a message never lies over the field under it.
    valueInput->reserveErrorSpace();
    password->reserveErrorSpace();

    // Darker than the sheet it lies on, so that it reads as a button.
    auto* back = new PillButton({.color = theme::color(kDarkBlackberryBackgroundColor),
                                 .label = QStringLiteral("BACK"),
                                 .height = 44,
                                 .width = 150,
                                 .onTap = [this] { closeSheet(); }},
                                form);
    back->setObjectName(QStringLiteral("SettingsBackKey"));
    auto* submit = new PillButton({.color = theme::color(kSeafoamAccentColor),
                                   .label = QStringLiteral("SUBMIT"),
                                   .height = 44,
                                   .width = 150,
                                   .onTap = [this] { submitSettings(); }},
                                  form);
    submit->setObjectName(QStringLiteral("SettingsSubmitKey"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(theme::kGap);
    buttons->addStretch(1);
    buttons->addWidget(back);
    buttons->addWidget(submit);
    buttons->addStretch(1);

    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    column->addWidget(heading);
    column->addWidget(valueField);
    column->addWidget(password);
    column->addSpacing(theme::kGapSmall);
    column->addLayout(buttons);
    return form;
}

QSize EditUserSettingsSheet::sizeHint() const
{
    const QMargins m = layout()->contentsMargins();
    // The width is fixed, and the height follows the form alone plus the frame margins. With a
    // form 300 high and margins of 28, the hint is 460 by 356, and the answer views take that same
    // height.
    return {kSheetWidth, form_->sizeHint().height() + m.top() + m.bottom()};
}

void EditUserSettingsSheet::paintEvent(QPaintEvent*)
{
    paintDialogSurface(this, 20);
}

void EditUserSettingsSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fades in while it grows from a little smaller than its place to its place.
    SurfaceFade::run(this, 0, 1, kFadeInMs);
    const QRect place = geometry();
    // At 460 by 400 the start size is 423 by 368, placed on the same centre so the sheet grows
    // evenly on all sides.
    const QSize start = place.size() * 0.92;
    // Parented to the sheet and deleted when it stops, so each show creates a new animation.
    auto* grow = new QPropertyAnimation(this, "geometry", this);
    grow->setDuration(kFadeInMs);
    grow->setEasingCurve(QEasingCurve::OutCubic);
    grow->setStartValue(QRect(QPoint(), start).translated(place.center() - QRect(QPoint(), start).center()));
    grow->setEndValue(place);
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

void EditUserSettingsSheet::submitSettings()
{
    // valueOrNull is empty while loading or on an error, and true after success. Only data(false),
    // the form, gets past this check, so repeated taps while the spinner or an answer shows do
    // nothing.
    if (!status_.valueOrNull() || *status_.valueOrNull()) return; // only the form submits
    if (!validateForm(form_)) return;
    // The spinner goes up before the request starts.
    setStatus(AsyncValue<bool>::loading());
    // The account shows the new value once the backend has it, also when the sheet has gone.
    guardedStep(
        this, changeSetting(read_(userAuthProvider), type_, enteredValue_, enteredPassword_),
        [this] { showAnswer(AsyncValue<bool>::data(true)); },
        [this](std::exception_ptr failure) { showAnswer(AsyncValue<bool>::error(failure)); });
}

void EditUserSettingsSheet::showAnswer(AsyncValue<bool> answer)
{
    setStatus(std::move(answer));
    // The delay comes from clockProvider, so the answer stays for kAnswerShownMs, 1000 ms, by that
    // clock.
    guardedStep(this, read_(clockProvider).delay(std::chrono::milliseconds(kAnswerShownMs)), [this] { closeSheet(); });
}

void EditUserSettingsSheet::setStatus(AsyncValue<bool> status)
{
    status_ = std::move(status);
    int view = 0;
    // Loading is tested first, then error, since neither has a value. data(false) falls through to
    // 0, the form.
    if (status_.isLoading())
        view = 1;
    else if (status_.errorOrNull()) {
        view = 3;
        // When refusalOf finds no message, the detail label is hidden and only the fixed heading
        // shows.
        const std::optional<QString> refusal = refusalOf(status_.errorOrNull());
        failureDetail_->setText(refusal.value_or(QString()));
        failureDetail_->setVisible(refusal.has_value());
    } else if (*status_.valueOrNull())
        view = 2;
    views_->setCurrentIndex(view);
}

void EditUserSettingsSheet::closeSheet()
{
    OverlayRoute* route = OverlayRoute::of(this);
    // closing_ makes closing happen once, even when BACK and the timed close both fire. A sheet
    // that is not in an open route does nothing.
    if (closing_ || !route || !route->isOpen()) return;
    closing_ = true;
    // The route is held as a QPointer, which becomes null if the route is destroyed during the
    // fade; close is then skipped.
    SurfaceFade::run(this, 1, 0, kFadeOutMs, [route = QPointer<OverlayRoute>(route)] {
        if (route) route->close();
    });
}

} // namespace vandrel
