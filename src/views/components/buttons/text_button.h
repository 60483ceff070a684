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
    // Room left and right of the label (16 by default, with a width of at least 64); a tight
    // button lines its label up with the text of the fields around it.
    void setPadding(int horizontal);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    int padding_ = 16;
    int minimumWidth_ = 64;
};

} // namespace vandrel
