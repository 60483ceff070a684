#pragma once

#include <QAbstractButton>

#include <functional>

namespace vandrel {

// What every painted button of the client shares: a pointing cursor, hover feedback, Enter or
// Space presses it when it has the focus, and a focus ring only when the focus came from the
// keyboard. It is not a QPushButton, so a dialog never makes it its default button.
class PressableButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PressableButton(std::function<void()> onPressed, QWidget* parent = nullptr);

    // A button without a callback ignores taps and takes no focus.
    void setOnPressed(std::function<void()> onPressed);
    bool pressable() const { return static_cast<bool>(onPressed_); }
    bool showsFocusRing() const { return hasFocus() && keyboardFocus_; }

protected:
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;

private:
    std::function<void()> onPressed_;
    bool keyboardFocus_ = false;
};

} // namespace vandrel
