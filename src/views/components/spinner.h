#pragma once

// What the screens show while something is on its way: a turning arc (the spinner of a list
// or a row) and three bouncing dots (a download). Both are painted, so a list can draw them
// inside its rows without a widget per row.

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

class QPainter;

namespace vandrel {

// One turn of the arc, and one cycle of the dots.
inline constexpr int kSpinnerTurnMs = 1000;
inline constexpr int kBouncingDotsCycleMs = 1400;

// phase: 0 to 1 through one turn.
void paintSpinner(QPainter& painter, const QRectF& rect, qreal phase, const QColor& color);
void paintBouncingDots(QPainter& painter, const QRectF& rect, qreal phase, const QColor& color);

// A widget that shows one of the two, turning for as long as it is shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    enum class Kind { arc, dots };
    Spinner(int size, QColor color, Kind kind = Kind::arc, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // How long one turn (or one cycle of the dots) takes.
    void setCycleMs(int ms) { turn_.setDuration(ms); }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int size_;
    QColor color_;
    Kind kind_;
    QVariantAnimation turn_;
};

// A page holding only a spinner in its middle, for a screen whose content is still loading.
QWidget* centredSpinnerPage(int size = 36, int cycleMs = kSpinnerTurnMs);

} // namespace vandrel
