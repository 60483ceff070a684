#pragma once

#include <QColor>
#include <QPushButton>

namespace vandrel {

// A flat button that is only its label: dialog buttons and links ("LOGIN"). It is never a
// dialog's default button, so Enter in a dialog's field cannot fire it; Enter or Space
// presses it when it has the focus itself.
class TextButton : public QPushButton {
    Q_OBJECT
public:
    TextButton(const QString& label, QColor color, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;

private:
    QColor color_;
    bool focusRing_ = false; // only for focus that came from the keyboard
};

} // namespace vandrel
