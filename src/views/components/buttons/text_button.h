#pragma once

#include "views/components/buttons/pressable_button.h"

#include <QColor>

namespace vandrel {

// A flat button that is only its label: dialog buttons and links ("LOGIN").
class TextButton : public PressableButton {
    Q_OBJECT
public:
    TextButton(const QString& label, QColor color, std::function<void()> onPressed, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

} // namespace vandrel
