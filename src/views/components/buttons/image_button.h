#pragma once

#include "views/components/buttons/pressable_button.h"

#include <QPixmap>

namespace vandrel {

// A button that is its image (an asset drawn to fill it, as "assets/icons/orangeNextButton.png"
// or the round back button), lighter under the pointer and ringed when the keyboard is on it.
class ImageButton : public PressableButton {
    Q_OBJECT
public:
    // round: the image inset in a circle, a lighter disc under the pointer and a round ring.
    // card: the image filling a card with rounded corners, ringed faintly under the pointer.
    enum class Shape { round, card };

    ImageButton(const QString& asset, QSize size, Shape shape, std::function<void()> onPressed,
                QWidget* parent = nullptr);
    // A round button of size by size.
    ImageButton(const QString& asset, int size, std::function<void()> onPressed, QWidget* parent = nullptr);

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString asset_;
    Shape shape_;
    // The image drawn once for its size and scale, not on every frame of a scroll or a hover.
    QPixmap drawn_;
};

} // namespace vandrel
