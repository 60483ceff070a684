#pragma once

#include "views/components/buttons/pressable_button.h"

namespace vandrel {

// A button that is its image (an asset drawn to fill it, as "assets/icons/orangeNextButton.png"
// or the round back button), lighter under the pointer and ringed when the keyboard is on it.
class ImageButton : public PressableButton {
    Q_OBJECT
public:
    ImageButton(const QString& asset, int size, std::function<void()> onPressed, QWidget* parent = nullptr);

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString asset_;
};

} // namespace vandrel
