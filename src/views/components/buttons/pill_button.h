#pragma once

#include "platform/ui/surface_effects.h"
#include "platform/ui/theme.h"
#include "views/components/buttons/pressable_button.h"

#include <QColor>

#include <functional>
#include <optional>

namespace vandrel {

struct PillButtonOptions {
    QColor color;
    std::optional<QColor> secondColor; // a left-to-right gradient towards it
    QString label;
    TextStyle labelStyle;
    int height = 48;
    int width = 160;
    std::function<void()> onTap;
    // One shadow per control; without one a default shadow is drawn.
    std::optional<BoxShadow> shadow;
    std::optional<qreal> radius; // default: a full pill (half the height)
};

// The main button of the screens: a filled pill with its label centred, over the shadow it
// paints itself in a margin around the pill (the button is that much larger than its pill, and
// only the pill takes taps).
class PillButton : public PressableButton {
    Q_OBJECT
public:
    explicit PillButton(PillButtonOptions options, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Fully transparent pills draw no shadow.
    bool hasShadow() const { return shadow_.isVisible(); }
    // Where the pill lies in the button.
    QRect pillRect() const { return rect().marginsRemoved(shadowMargins(shadow_)); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    PillButtonOptions options_;
    BoxShadow shadow_;
};

// Black or white, whichever reads better on the fill.
QColor contrastingTextColor(const QColor& fill);

} // namespace vandrel
