#include "views/components/buttons/pressable_button.h"

#include <QKeyEvent>

namespace vandrel {

PressableButton::PressableButton(std::function<void()> onPressed, QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Called on a copy: an owner that answers the press with setOnPressed (a switch row
        // taking its new state) replaces the callback while it runs.
        if (const std::function<void()> call = onPressed_) call();
    });
    setOnPressed(std::move(onPressed));
}

void PressableButton::setOnPressed(std::function<void()> onPressed)
{
    onPressed_ = std::move(onPressed);
    setFocusPolicy(onPressed_ ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(onPressed_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PressableButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void PressableButton::focusInEvent(QFocusEvent* e)
{
    keyboardFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

} // namespace vandrel
