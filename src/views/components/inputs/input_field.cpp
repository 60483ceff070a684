/*
 * A form's single-line text field: a line edit with an optional icon before it, an underline
 * painted below it and an error line under that. The widget filters the edit's own events, so it
 * can take Enter as a submit, report taps and repaint the underline when the edit's focus changes.
 * The validator runs on validate and, once a message is showing, on every user edit, so the
 * message goes away at the first valid text. submit hands the text to the options' callback and,
 * for the next action, moves focus on to the following text field.
 */
#include "views/components/inputs/input_field.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vandrel {

namespace {
constexpr int kIconSize = 22;
constexpr int kUnderlineGap = 6;

// An unset size in the style falls back to defaultSize, and an unset weight to normal.
QFont fontOf(const TextStyle& style, int defaultSize)
{
    return theme::textFont(style.pixelSize.value_or(defaultSize), style.weight.value_or(QFont::Normal));
}

Qt::InputMethodHints hintsFor(KeyboardType type)
{
    switch (type) {
    case KeyboardType::text:
        return Qt::ImhNone;
    case KeyboardType::emailAddress:
        return Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
    case KeyboardType::phone:
        return Qt::ImhDialableCharactersOnly;
    case KeyboardType::number:
        return Qt::ImhDigitsOnly;
    case KeyboardType::visiblePassword:
        return Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    }
    // Reached only by a value outside the enumerators.
    return Qt::ImhNone;
}
} // namespace

InputField::InputField(const QString& hintText, std::function<void(const QString&)> onChanged, const QString& fieldKey,
                       InputFieldOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), onChanged_(std::move(onChanged)), edit_(new QLineEdit(this)),
      errorLabel_(new QLabel(this))
{
    edit_->setObjectName(fieldKey);
    edit_->setPlaceholderText(hintText);
    edit_->setText(options_.initialValue);
    edit_->setFont(fontOf(options_.style, 16));
    edit_->setEchoMode(options_.obscureText ? QLineEdit::Password : QLineEdit::Normal);
    // An obscured field also marks its text as sensitive, so that input methods keep none of it.
    edit_->setInputMethodHints(hintsFor(options_.keyboardType) |
                               (options_.obscureText ? Qt::ImhSensitiveData : Qt::ImhNone));
    edit_->setMinimumHeight(34);
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    if (options_.contentPadding) edit_->setTextMargins(*options_.contentPadding);

    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, options_.style.color.value_or(theme::color(kRiceTextColor)));
    pal.setColor(QPalette::PlaceholderText, options_.hintStyle.color.value_or(theme::hintColor()));
    edit_->setPalette(pal);
    if (options_.hintStyle.pixelSize || options_.hintStyle.weight) {
        // A placeholder shares the field's font; a distinct hint style applies while empty.
        auto applyHintFont = [this] {
            edit_->setFont(edit_->text().isEmpty() ? fontOf(options_.hintStyle, 16) : fontOf(options_.style, 16));
        };
        connect(edit_, &QLineEdit::textChanged, this, applyHintFont);
        // Run once here as well, so that a field starting empty starts in the hint font.
        applyHintFont();
    }
    edit_->installEventFilter(this);

    // textEdited fires for the user's edits only, so texts set by setText neither revalidate nor
    // reach the callback.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The field revalidates only while a message shows: nothing is flagged while it is first
        // typed in, but a shown message clears as soon as the text is valid.
        if (error_) showError(options_.validator ? options_.validator(text) : std::nullopt);
        if (onChanged_) onChanged_(text);
    });

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (!options_.icon.isEmpty()) {
        icon_ = new AssetImage(options_.icon, QSize(kIconSize, kIconSize), this);
        icon_->setTint(options_.iconColor);
        row->addWidget(icon_, 0, Qt::AlignBottom);
    }
    row->addWidget(edit_, 1);

    theme::applyText(errorLabel_, theme::caption().coloured(theme::color(kSunsetAccentColor)));
    errorLabel_->setObjectName(fieldKey + QStringLiteral("Error"));
    errorLabel_->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(options_.padding.value_or(QMargins()));
    column->setSpacing(0);
    column->addLayout(row);
    // The gap leaves room for the underline, painted kUnderlineGap below the edit and up to 2
    // pixels thick when focused: 6 + 2 = 8.
    column->addSpacing(kUnderlineGap + 2);
    column->addWidget(errorLabel_);
    // Focus given to this widget goes on to the edit.
    setFocusProxy(edit_);
}

namespace {
// The next line edit after from in Tab order, within from's dialog or sheet when it is in one
// and before the window's chain starts over; nullptr when none follows.
QLineEdit* nextTextField(QLineEdit* from)
{
    // The search is kept within the dialog or sheet holding from, or within its window when it is
    // in none.
    QWidget* scope = OverlayRoute::of(from);
    if (!scope) scope = from->window();
    for (QWidget* w = from->nextInFocusChain(); w != from && w != from->window(); w = w->nextInFocusChain()) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        // A candidate must lie inside the scope, be visible there, be enabled and accept Tab
        // focus.
        if (edit && scope->isAncestorOf(edit) && edit->isVisibleTo(scope) && edit->isEnabled() &&
            (edit->focusPolicy() & Qt::TabFocus))
            return edit;
    }
    return nullptr;
}
} // namespace

void InputField::setText(const QString& text)
{
    // Setting an equal text would still move the cursor to the end, which matters when a caller
    // sets the text while the user is editing.
    if (edit_->text() != text) edit_->setText(text);
}

std::optional<QString> InputField::validate()
{
    // Without a validator the message is cleared.
    showError(options_.validator ? options_.validator(edit_->text()) : std::nullopt);
    return error_;
}

void InputField::showError(std::optional<QString> message)
{
    error_ = std::move(message);
    errorLabel_->setVisible(error_.has_value());
    errorLabel_->setToolTip(error_.value_or(QString()));
    elideError();
    update();
}

void InputField::resizeEvent(QResizeEvent*)
{
    elideError();
}

void InputField::elideError()
{
    // Without an error the label is hidden and holds nothing to shorten.
    if (!error_) return;
    // At most one line of error text; a longer message ends in an ellipsis.
    const int width = qMax(0, errorLabel_->parentWidget()->contentsRect().width());
    errorLabel_->setText(errorLabel_->fontMetrics().elidedText(*error_, Qt::ElideRight, width));
}

void InputField::reserveErrorSpace()
{
    QSizePolicy policy = errorLabel_->sizePolicy();
    // A hidden label then keeps its room in the layout instead of collapsing.
    policy.setRetainSizeWhenHidden(true);
    errorLabel_->setSizePolicy(policy);
}

void InputField::placeErrorLineIn(QBoxLayout* layout)
{
    // Adding the label to layout makes the layout's widget its parent; showError still shows and
    // hides it from here.
    layout->addWidget(errorLabel_);
}

void InputField::submit()
{
    // The callback runs for every action, before any move of focus.
    if (options_.onFieldSubmitted) options_.onFieldSubmitted(edit_->text());
    if (options_.textInputAction != TextInputAction::next) return;
    // "next" goes to the next field, over buttons between them (a phone number's country
    // selector, which Enter would open); after the last field it goes on like Tab.
    if (QLineEdit* field = nextTextField(edit_))
        field->setFocus(Qt::TabFocusReason);
    else
        focusNextChild();
}

bool InputField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Handled here, so it never reaches a dialog's or a page's default button.
                submit();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
            // The tap is reported but not consumed, so the edit still places its cursor.
            if (options_.onTap) options_.onTap();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The underline's colour and thickness follow the edit's focus, but this widget paints
            // it, so a focus change on the edit must repaint this widget.
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InputField::paintEvent(QPaintEvent*)
{
    const bool focused = edit_->hasFocus();
    QColor line = focused ? options_.focusedBorder.value_or(theme::color(kSeafoamAccentColor))
                          : options_.enabledBorder.value_or(theme::withAlpha(kRiceTextColor, 0.28));
    // An error overrides the colour, while the thickness still follows focus.
    if (error_) line = theme::color(kSunsetAccentColor);
    // A transparent colour paints no underline; with an error the red one still shows, since the
    // error colour is set before this check.
    if (line.alpha() == 0) return;
    QPainter p(this);
    // The line starts under the icon when there is one and ends at the edit's right edge; with
    // left 0 and right 299 it is 300 pixels wide.
    const int left = icon_ ? icon_->geometry().left() : edit_->geometry().left();
    const int y = edit_->geometry().bottom() + kUnderlineGap;
    p.fillRect(QRect(left, y, edit_->geometry().right() - left + 1, focused ? 2 : 1), line);
}

bool validateForm(QWidget* form)
{
    bool valid = true;
    // Validation does not stop at the first invalid field, so every field shows its message at
    // once.
    for (InputField* field : form->findChildren<InputField*>())
        if (field->validate()) valid = false;
    return valid;
}

} // namespace vandrel
