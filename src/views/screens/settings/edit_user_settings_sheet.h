#pragma once

#include "platform/async_value.h"
#include "platform/provider.h"

#include <QString>
#include <QWidget>

#include <optional>

class QStackedLayout;
class QLabel;

namespace vandrel {

class OverlayRoute;

// The contact settings a user can change.
enum class SettingType { email, phone };

// "SettingType.email", "SettingType.phone".
QString textOf(SettingType type);
// How the texts name it: "email", "phone number".
QString settingName(SettingType type);

// Changes the e-mail address or phone number of the unlocked account: the new value and the
// password, SUBMIT, a spinner while the backend answers, then what it answered for a second
// before the sheet closes itself.
class EditUserSettingsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnswerShownMs = 1000;

    EditUserSettingsSheet(Reader read, QString currentValue, SettingType type, QWidget* parent = nullptr);

    // No message for a non-empty text; "Enter new email" or "Enter new phone number" for an empty one.
    static std::optional<QString> handleValidation(SettingType type, const QString& text);

    const AsyncValue<bool>& status() const { return status_; }
    // Shows the form (data false), the spinner (loading) or the answer (data true, an error).
    void setStatus(AsyncValue<bool> status);
    // Validates the form and, when it holds, sends the change.
    void submitSettings();
    // Closes this sheet's own route, once, when it is still open.
    void closeSheet();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* buildForm();
    QWidget* renderSuccess();
    QWidget* renderFailure();
    // Shows what the backend answered for a second, then closes.
    void showAnswer(AsyncValue<bool> answer);

    Reader read_;
    QString currentValue_;
    SettingType type_;
    QString enteredValue_;
    QString enteredPassword_;
    AsyncValue<bool> status_ = AsyncValue<bool>::data(false);
    QWidget* form_;
    QStackedLayout* views_;
    QLabel* failureDetail_ = nullptr;
    bool closing_ = false;
};

} // namespace vandrel
