#pragma once

// How a control casts its shadow and how a surface fades: decided here, for every control and
// surface of the client. Qt paints no graphics effect inside another (the inner widget then
// paints nothing and the console says "A paint device can only be painted by one painter at a
// time"), so a control paints its shadow itself and the only graphics effect of the client is
// the opacity of a surface while it fades, which this file lays only where no other effect is.

#include <QColor>
#include <QGraphicsOpacityEffect>
#include <QMargins>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;

namespace vandrel {

struct BoxShadow {
    QColor color;
    QPointF offset;
    // How far the shadow's edge fades out, as for a CSS box shadow: the shadow reaches half of
    // it beyond the shape (plus the offset).
    qreal blurRadius = 0;

    bool isVisible() const { return color.isValid() && color.alpha() > 0; }
};

// The room a control keeps around its shape for its shadow, so that the shadow is painted
// inside the control's own rectangle.
QMargins shadowMargins(const BoxShadow& shadow);

// Paints the blurred shadow of a rounded rectangle, offset as the shadow says, under where the
// shape is painted next.
void paintShadow(QPainter& painter, const QRectF& shape, qreal radius, const BoxShadow& shadow);

// The shadow of a control that keeps its own size (the navigation bar): a widget beside it,
// just under it, that follows it around and paints its shadow. A control that can grow by its
// shadow's margins paints the shadow itself instead (the pill button).
class ShadowUnder : public QWidget {
    Q_OBJECT
public:
    // caster's corners are rounded by radius; a radius below 0 means half its height (a pill).
    ShadowUnder(QWidget* caster, BoxShadow shadow, qreal radius = -1);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void follow();

    QWidget* caster_;
    BoxShadow shadow_;
    qreal radius_;
};

// Paints surface (a dialog, a sheet, a page) with its children at an opacity while it lives.
// When the surface, a widget above it or one inside it already has a graphics effect (another
// fade under way), the surface is painted plainly instead: it shows at once rather than paint
// nothing.
class SurfaceFade : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    SurfaceFade(QWidget* surface, qreal opacity);
    ~SurfaceFade() override;

    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);
    // Whether the surface is painted at the opacity (false: plainly, see above).
    bool fades() const { return effect_ != nullptr; }

    // Fades surface from one opacity to another over durationMs; the fade ends itself (the
    // surface is painted plainly again) and then calls done.
    static void run(QWidget* surface, qreal from, qreal to, int durationMs, std::function<void()> done = {});

private:
    QPointer<QWidget> surface_;
    QPointer<QGraphicsOpacityEffect> effect_;
    qreal opacity_;
};

} // namespace vandrel
