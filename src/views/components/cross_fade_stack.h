#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace vandrel {

// Two views one over the other (a vault's list and its grid): the shown one fully opaque, the
// other fully transparent and inert (no taps, drags, scrolls or focus), from the moment of the
// switch. The switch fades the two over 200 ms with an ease-in curve.
class CrossFadeStack : public QWidget {
    Q_OBJECT
public:
    CrossFadeStack(QWidget* first, QWidget* second, QWidget* parent = nullptr);

    bool firstShown() const { return firstShown_; }
    void showFirst(bool first);

private:
    void settle();

    QWidget* views_[2];
    QGraphicsOpacityEffect* opacity_[2];
    bool firstShown_ = true;
    QVariantAnimation fade_;
};

} // namespace vandrel
