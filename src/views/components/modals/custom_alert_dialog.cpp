/*
 * An alert laid over the window through an overlay route. showAlertDialog creates the alert,
 * pushes it onto the context's OverlayHost, ties its closing to the context and to
 * scheduleUnmount, then opens it and applies any queued AlertAnswers. The buttons depend on
 * isChoice and ignorable. Pressing one closes the route when the alert is ignorable, then calls
 * press, which sets the pressed flag and runs onPressed. scheduleUnmount runs onUnmount once, on a
 * later event-loop turn, unless a press was recorded by then.
 */
#include "views/components/modals/custom_alert_dialog.h"

#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "views/components/buttons/text_button.h"
#include "views/components/inputs/input_field.h"
#include "views/components/modals/dialog_surface.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel {

namespace {
constexpr int kDialogWidth = 420;
const QString kDeleteWord = QStringLiteral("DELETE");

// For example, "OK" gives "AlertOKButton". button() looks buttons up by this name, so two buttons
// with one label would share it.
QString buttonKey(const QString& label)
{
    return QStringLiteral("Alert") + label + QStringLiteral("Button");
}
} // namespace

CustomAlertDialog::CustomAlertDialog(AlertOptions options, QWidget* parent)
    : QDialog(parent), options_(std::move(options))
{
    // Laid over the window by the overlay host rather than opened as a window of its own.
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_StyledBackground, false);
    if (!options_.key.isEmpty()) setObjectName(options_.key);

    auto* title = new QLabel(options_.title, this);
    title->setObjectName(QStringLiteral("AlertTitle"));
    theme::applyText(title, theme::heading());
    title->setWordWrap(true);

    auto* body = new QLabel(options_.body.value_or(QString()), this);
    body->setObjectName(QStringLiteral("AlertBody"));
    theme::applyText(body, theme::body().sized(15));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A missing or empty body hides the label and drops the spacing above it.
    const bool hasBody = !body->text().isEmpty();
    body->setVisible(hasBody);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGap, theme::kGap);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(hasBody ? 10 : 0);
    column->addWidget(body);

    // A critical alert centres its texts and adds the field that must hold the word before the
    // action fires.
    if (options_.isCritical) {
        title->setAlignment(Qt::AlignHCenter);
        body->setAlignment(Qt::AlignHCenter);
        InputFieldOptions field;
        field.style.color = theme::color(kSunsetAccentColor);
        field.focusedBorder = theme::color(kSunsetAccentColor);
        field.keyboardType = KeyboardType::visiblePassword;
        deleteField_ = new InputField(
            kDeleteWord, [this](const QString& text) { typedText_ = text; },
            QStringLiteral("customAlertDialogDeleteFieldKey"), field, this);
        deleteField_->lineEdit()->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        column->addSpacing(theme::kGap);
        column->addWidget(deleteField_);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addStretch(1);
    column->addSpacing(theme::kGapLarge - 4);
    column->addLayout(buttons);

    // last ends up as the rightmost button and is used for focus below. There are three layouts: a
    // choice gets an optional CANCEL and then choiceText; a non-choice ignorable alert gets OK;
    // anything else gets no buttons.
    QAbstractButton* last = nullptr;
    if (options_.isChoice) {
        if (options_.ignorable) buttons->addWidget(addButton(QStringLiteral("CANCEL"), false));
        buttons->addWidget(last = addButton(options_.choiceText, true));
    } else if (options_.ignorable) {
        buttons->addWidget(last = addButton(QStringLiteral("OK"), false));
    }
    // With no buttons, extra space keeps the bottom padding from collapsing.
    if (!options_.isChoice && !options_.ignorable) column->addSpacing(theme::kGap - 4);

    // The keyboard starts where the dialog expects an answer: the DELETE field, else the
    // dialog's last button. Its buttons are no QPushButtons, so none is a default button that
    // Enter in the field could fire.
    if (deleteField_)
        setFocusProxy(deleteField_);
    else if (last)
        setFocusProxy(last);
    else
        setFocusPolicy(Qt::StrongFocus);
}

CustomAlertDialog::~CustomAlertDialog()
{
    // Deletion also schedules the unmount, so onUnmount can run even without the route's closed
    // signal. unmountScheduled_ keeps it from running twice.
    scheduleUnmount();
}

QAbstractButton* CustomAlertDialog::addButton(const QString& label, bool isAction)
{
    QColor colour = theme::color(kSeafoamAccentColor);
    // CANCEL is dimmed, a critical action uses the sunset colour, and everything else uses
    // seafoam.
    if (label == u"CANCEL")
        colour = theme::withAlpha(kRiceTextColor, 0.75);
    else if (options_.isCritical && isAction)
        colour = theme::color(kSunsetAccentColor);
    // Only the non-action button of a choice is a cancel. The OK of a message is not an action,
    // yet it still calls press(false).
    const bool isCancel = options_.isChoice && !isAction;
    auto* button = new TextButton(
        label, colour,
        [this, isCancel, isAction] {
            // A non-ignorable alert stays open after its action is pressed.
            if (options_.ignorable) closeRoute();
            if (!isCancel) press(isAction);
        },
        this);
    button->setObjectName(buttonKey(label));
    return button;
}

QAbstractButton* CustomAlertDialog::button(const QString& label) const
{
    return findChild<QAbstractButton*>(buttonKey(label));
}

void CustomAlertDialog::press(bool isAction)
{
    // Only the action of a choice checks the typed word; the OK of a message never does.
    if (isAction && options_.isCritical && typedText_ != kDeleteWord) return;
    *pressed_ = true;
    if (options_.onPressed) options_.onPressed();
}

void CustomAlertDialog::closeRoute()
{
    OverlayRoute::closeHolding(this);
}

void CustomAlertDialog::reject()
{
    // Escape closes the overlay route rather than only hiding the dialog.
    closeRoute();
}

void CustomAlertDialog::scheduleUnmount()
{
    // Runs once only, whether it is reached through the closed signal or through the destructor.
    if (unmountScheduled_) return;
    unmountScheduled_ = true;
    // Looked at when the call runs: a button closes its dialog before it counts as pressed.
    if (options_.onUnmount)
        QTimer::singleShot(0, qApp, [pressed = pressed_, onUnmount = options_.onUnmount] {
            if (!*pressed) onUnmount();
        });
}

QSize CustomAlertDialog::sizeHint() const
{
    // The width is fixed at 420, and the height is what the layout needs at that width, so wrapped
    // text is measured correctly.
    return {kDialogWidth, layout()->heightForWidth(kDialogWidth)};
}

void CustomAlertDialog::paintEvent(QPaintEvent*)
{
    paintDialogSurface(this);
}

void CustomAlertDialog::answerIfTold(AlertAnswers& answers)
{
    // takeNext removes one queued answer. With none queued, the alert waits for the user.
    const std::optional<AlertAnswers::Answer> told = answers.takeNext();
    if (!told) return;
    const auto [answer, typed] = *told;
    // Deferred by one event-loop turn, so the dialog is open before it is answered.
    QTimer::singleShot(0, this, [this, answer, typed] {
        // The typed word is set both in the field and in typedText_ before the click, so press
        // sees it.
        if (deleteField_ && !typed.isEmpty()) {
            deleteField_->setText(typed);
            typedText_ = typed;
        }
        QAbstractButton* target = nullptr;
        switch (answer) {
        case AlertAnswer::press:
            // A press clicks choiceText for a choice and OK otherwise. If no such button exists,
            // target stays null and nothing happens.
            target = button(options_.isChoice ? options_.choiceText : QStringLiteral("OK"));
            break;
        case AlertAnswer::cancel:
            target = button(QStringLiteral("CANCEL"));
            break;
        case AlertAnswer::dismiss:
            // A dismissal closes the route without any button, so onPressed never runs.
            closeRoute();
            return;
        }
        if (target) target->click();
    });
}

void showAlertDialog(QWidget* context, AlertOptions options)
{
    // Without a context the alert is only logged, and neither onPressed nor onUnmount ever runs.
    if (!context) {
        qWarning().noquote() << "An alert without a window to show it on:" << options.title;
        return;
    }
    auto* dialog = new CustomAlertDialog(std::move(options));
    OverlayHost& host = OverlayHost::of(context);
    OverlayRoute* route = host.push(dialog, OverlayRoute::Placement::centre);
    // Closing the route schedules onUnmount.
    QObject::connect(route, &OverlayRoute::closed, dialog, &CustomAlertDialog::scheduleUnmount);
    // The dialog belongs to the screen that asked: it goes when that screen goes.
    route->closeWith(context);
    dialog->open();
    // Applies the next answer held by the host, if there is one.
    dialog->answerIfTold(host.read()(alertAnswersProvider));
}

namespace detail {
void showAlertFutureFailure(const QPointer<QWidget>& context, const std::optional<QString>& message)
{
    // The QPointer is null once the asking screen has been deleted, so the failure is logged
    // instead of shown.
    if (!context) {
        qWarning().noquote() << "SMS2FAFailure after its screen had gone:" << message.value_or(QString());
        return;
    }
    // Title and key are the same text, and both callbacks do nothing, so this alert only informs.
    showAlertDialog(context, {.title = QStringLiteral("SMS2FAFailure"),
                              .body = message,
                              .onPressed = [] {},
                              .onUnmount = [] {},
                              .key = QStringLiteral("SMS2FAFailure")});
}
} // namespace detail

} // namespace vandrel
