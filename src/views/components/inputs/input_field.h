#pragma once

#include "platform/ui/theme.h"

#include <QColor>
#include <QLineEdit>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;

namespace vandrel {

class AssetImage;

// The kind of text a field takes; on a device with an on-screen keyboard it picks the keyboard.
enum class KeyboardType { text, emailAddress, phone, number, visiblePassword };

// What Enter does in a field: move to the next field (next), or only submit (done, go).
enum class TextInputAction { unspecified, next, done, go };

using Validator = std::function<std::optional<QString>(const QString&)>;

struct InputFieldOptions {
    std::optional<QMargins> contentPadding;
    // Underline colours; Qt::transparent draws none.
    std::optional<QColor> enabledBorder;
    std::optional<QColor> focusedBorder;
    TextStyle hintStyle;
    QString icon; // asset path of an icon before the field
    std::optional<QColor> iconColor;
    QString initialValue;
    KeyboardType keyboardType = KeyboardType::text;
    bool obscureText = false;
    std::function<void(const QString&)> onFieldSubmitted;
    std::function<void()> onTap;
    std::optional<QMargins> padding;
    TextStyle style;
    TextInputAction textInputAction = TextInputAction::unspecified;
    Validator validator;
};

// The single-line text field of every form. The field key names the text field itself, so
// tests and the keyboard reach it directly; the change callback hears every edit the user
// makes (not texts set by the program).
class InputField : public QWidget {
    Q_OBJECT
public:
    InputField(const QString& hintText, std::function<void(const QString&)> onChanged, const QString& fieldKey,
               InputFieldOptions options = {}, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const { return edit_->text(); }
    // Sets the text as the program, not as an edit: the change callback is not called.
    void setText(const QString& text);

    // Runs the validator on the current text and shows its message under the field (or
    // clears it); gives the message, nothing when valid. A field without one is always valid.
    std::optional<QString> validate();
    std::optional<QString> errorText() const { return error_; }
    // Keeps the room of the error line while there is no error, so that fields laid out in a
    // grid stay in line when one of them shows a message.
    void reserveErrorSpace();
    // Moves the error line into layout, for a row that starts left of this field (a phone
    // number's icon and country code), so that its message starts where the other fields'
    // do. The field still shows and hides it.
    void placeErrorLineIn(QBoxLayout* layout);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void showError(std::optional<QString> message);
    void elideError();
    void submit();

    InputFieldOptions options_;
    std::function<void(const QString&)> onChanged_;
    QLineEdit* edit_;
    AssetImage* icon_ = nullptr;
    QLabel* errorLabel_;
    std::optional<QString> error_;
};

// Validates every field inside form (the form's submit does this) and shows their messages;
// true when all are valid.
bool validateForm(QWidget* form);

} // namespace vandrel
