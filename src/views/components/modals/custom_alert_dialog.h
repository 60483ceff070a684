#pragma once

// Every error message and yes/no confirmation of the client. showAlertDialog opens a dialog
// over the whole window and returns at once:
//
//     showAlertDialog(this, {.title = "No Internet", .body = "Please check your internet connection",
//                            .key = "NoConnectionAlertKey"});
//     showAlertDialog(this, {.title = "Are You Sure?", .body = "This will permanently delete this file",
//                            .isChoice = true, .choiceText = "DELETE", .onPressed = [] { ... }});
//
// Its buttons are keyed "Alert" + label + "Button" ("AlertOKButton", "AlertCANCELButton").

#include "platform/alert_answers.h"
#include "utils/exceptions.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QAbstractButton;

namespace vandrel {

class InputField;

struct AlertOptions {
    QString title = QStringLiteral("Error");
    std::optional<QString> body;
    bool isChoice = false;
    QString choiceText = QStringLiteral("OK");
    bool isCritical = false; // the action needs "DELETE" typed in the dialog's field
    bool ignorable = true;   // buttons close the dialog; a choice offers CANCEL
    std::function<void()> onPressed;
    // Called one turn of the event loop after the dialog has gone without a valid press, also
    // when it went because the calling screen went: hold the screen by QPointer in it.
    std::function<void()> onUnmount;
    QString key;
};

class CustomAlertDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomAlertDialog(AlertOptions options, QWidget* parent = nullptr);
    ~CustomAlertDialog() override;

    bool pressed() const { return *pressed_; }
    const QString& typedText() const { return typedText_; }
    QAbstractButton* button(const QString& label) const;

    // Escape closes the dialog like a tap outside it.
    void reject() override;
    // Shown and hidden as a plain widget inside its overlay: QDialog's own show would hand
    // a focus event to whatever had the focus on the page below.
    void setVisible(bool visible) override { QWidget::setVisible(visible); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend void showAlertDialog(QWidget*, AlertOptions);
    QAbstractButton* addButton(const QString& label, bool isAction);
    void press(bool isAction);
    void closeRoute();
    void scheduleUnmount();
    // Gives the answer a test told the window's container (alertAnswersProvider), if any.
    void answerIfTold(AlertAnswers& answers);

    AlertOptions options_;
    std::shared_ptr<bool> pressed_ = std::make_shared<bool>(false);
    bool unmountScheduled_ = false;
    QString typedText_;
    InputField* deleteField_ = nullptr;
};

// Opens the dialog on context's top-level window and returns without waiting for it. The
// dialog closes when context is destroyed.
void showAlertDialog(QWidget* context, AlertOptions options = {});

namespace detail {
void showAlertFutureFailure(const QPointer<QWidget>& context, const std::optional<QString>& message);
}

// Waits for future, hands its value to onValue and waits for what onValue returns. Any
// failure shows the "SMS2FAFailure" dialog (the message of an APIException, the text of any
// other error) and is not passed on: the task always completes normally.
template <typename T, typename OnValue>
QCoro::Task<> alertFuture(QWidget* context, QCoro::Task<T> future, OnValue onValue)
{
    QPointer<QWidget> guard(context); // the screen may be gone when the work ends
    std::optional<QString> failure;
    bool failed = false;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(future);
            co_await onValue();
        } else {
            T value = co_await std::move(future);
            co_await onValue(std::move(value));
        }
    } catch (const APIException& e) {
        failed = true;
        failure = e.userMessage();
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        failure = QStringLiteral("Unknown error");
    }
    if (failed) detail::showAlertFutureFailure(guard, failure);
}

} // namespace vandrel
