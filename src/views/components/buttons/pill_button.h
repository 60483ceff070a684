#pragma once

#include "platform/ui/theme.h"
#include "views/components/buttons/pressable_button.h"

#include <QColor>
#include <QPointF>

#include <functional>
#include <optional>

namespace vandrel {

struct BoxShadow {
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
};

struct PillButtonOptions {
    QColor color;
    std::optional<QColor> secondColor; // a left-to-right gradient towards it
    QString label;
    TextStyle labelStyle;
    int height = 48;
    int width = 160;
    std::function<void()> onTap;
    // The toolkit draws one shadow per control; without one a default shadow is drawn.
    std::optional<BoxShadow> shadow;
    std::optional<qreal> radius; // default: a full pill (half the height)
};

// The main button of the screens: a filled pill with its label centred.
class PillButton : public PressableButton {
    Q_OBJECT
public:
    explicit PillButton(PillButtonOptions options, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {options_.width, options_.height}; }
    // Fully transparent pills draw no shadow.
    bool hasShadow() const { return graphicsEffect() != nullptr; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PillButtonOptions options_;
};

// Black or white, whichever reads better on the fill.
QColor contrastingTextColor(const QColor& fill);

} // namespace vandrel
