/*
 * Draws soft shadows for rounded rectangles and fades whole surfaces through a single opacity
 * effect. A shadow is built once per shape, radius, spread and colour: an alpha mask of the shape
 * is box-blurred three times each way, tinted and kept in QPixmapCache. shadowMargins and
 * paintShadow share spreadOf, so the room a control reserves matches what is painted. ShadowUnder
 * is a sibling under its caster that repaints that shadow and follows the caster's geometry,
 * visibility and stacking. SurfaceFade lays an opacity effect only where no ancestor, descendant
 * or the surface itself already has one.
 */
#include "platform/ui/surface_effects.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vandrel {

namespace {

// Half the blur radius, rounded up, with a negative radius counted as 0: a blur of 9 gives a
// spread of 5.
int spreadOf(const BoxShadow& shadow)
{
    return int(std::ceil(std::max<qreal>(0, shadow.blurRadius) / 2));
}

// One pass of a box blur of the given radius over the alpha of every row (or column) of image.
void boxBlur(QImage& image, int radius, bool rows)
{
    const int lines = rows ? image.height() : image.width();
    const int length = rows ? image.width() : image.height();
    const int window = 2 * radius + 1;
    // The pixels once: scanLine() checks for a shared image on every call, a cost per pixel.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const qsizetype alongLine = rows ? 1 : stride;
    const qsizetype acrossLines = rows ? stride : 1;
    std::vector<int> line(static_cast<size_t>(length));
    // A running sum over a window of 2*radius+1 pixels, with pixels past either end counted as 0.
    // Each line is copied out first, because writing blurred values in place would feed them back
    // into later sums. With radius 1 the first pixel becomes (0 + p0 + p1) / 3.
    for (int l = 0; l < lines; ++l) {
        uchar* const first = bits + l * acrossLines;
        auto at = [&](int i) -> uchar& { return first[i * alongLine]; };
        for (int i = 0; i < length; ++i) line[size_t(i)] = at(i);
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = uchar(sum / window);
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0) sum -= line[size_t(leaving)];
            if (entering < length) sum += line[size_t(entering)];
        }
    }
}

// The shadow of a rounded rectangle of the given size, spread pixels of blur on each side.
QPixmap shadowPixmap(QSizeF shape, qreal radius, const BoxShadow& shadow)
{
    const int spread = spreadOf(shadow);
    // The offset is not in the key because it only moves where the pixmap is drawn; shapes that
    // differ only in offset share one pixmap.
    const QString key = QStringLiteral("vandrel-shadow/%1x%2/%3/%4/%5")
                            .arg(shape.width())
                            .arg(shape.height())
                            .arg(radius)
                            .arg(spread)
                            .arg(shadow.color.rgba(), 0, 16);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    // The shape is drawn at (spread, spread), so the blur has spread pixels of empty room on each
    // side.
    const QSize size(int(std::ceil(shape.width())) + 2 * spread, int(std::ceil(shape.height())) + 2 * spread);
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(spread, spread), shape), radius, radius);
    }
    // Three box blurs come close to a Gaussian; together they reach spread pixels out.
    const int pass = std::max(1, spread / 3);
    if (spread > 0)
        for (int i = 0; i < 3; ++i) {
            boxBlur(mask, pass, true);
            boxBlur(mask, pass, false);
        }
    QImage coloured(size, QImage::Format_ARGB32_Premultiplied);
    coloured.fill(shadow.color);
    {
        QPainter p(&coloured);
        // DestinationIn keeps the filled colour only as far as the mask's alpha allows, which
        // turns the blurred mask into a shadow of the given colour.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, mask);
    }
    cached = QPixmap::fromImage(coloured);
    QPixmapCache::insert(key, cached);
    return cached;
}

bool carriesEffect(const QWidget* widget)
{
    return widget->graphicsEffect() != nullptr;
}

// Whether an effect on surface would lie inside, or around, another one.
bool meetsAnotherEffect(const QWidget* surface)
{
    // Checks the surface itself and every ancestor first. findChildren then searches all
    // descendants, not only direct children.
    for (const QWidget* w = surface; w; w = w->parentWidget())
        if (carriesEffect(w)) return true;
    const QList<QWidget*> inside = surface->findChildren<QWidget*>();
    return std::any_of(inside.begin(), inside.end(), carriesEffect);
}

} // namespace

QMargins shadowMargins(const BoxShadow& shadow)
{
    if (!shadow.isVisible()) return {};
    const int spread = spreadOf(shadow);
    const int dx = int(std::round(shadow.offset.x()));
    const int dy = int(std::round(shadow.offset.y()));
    // Each side gets the spread minus the offset toward it. A spread of 5 and offset (0, 3) give
    // left 5, top 2, right 5, bottom 8.
    return {std::max(0, spread - dx), std::max(0, spread - dy), std::max(0, spread + dx), std::max(0, spread + dy)};
}

void paintShadow(QPainter& painter, const QRectF& shape, qreal radius, const BoxShadow& shadow)
{
    if (!shadow.isVisible() || shape.isEmpty()) return;
    const int spread = spreadOf(shadow);
    // The pixmap holds the shape spread pixels in from its corner, so it is drawn that far up and
    // left of the offset shape.
    painter.drawPixmap(shape.topLeft() + shadow.offset - QPointF(spread, spread),
                       shadowPixmap(shape.size(), radius, shadow));
}

ShadowUnder::ShadowUnder(QWidget* caster, BoxShadow shadow, qreal radius)
    : QWidget(caster->parentWidget()), caster_(caster), shadow_(std::move(shadow)), radius_(radius)
{
    setObjectName(caster->objectName() + QStringLiteral("Shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    caster->installEventFilter(this);
    follow();
}

bool ShadowUnder::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        follow();
        break;
    default:
        break;
    }
    // The caster's events are only watched, never consumed.
    return QWidget::eventFilter(watched, event);
}

void ShadowUnder::follow()
{
    setGeometry(caster_->geometry().marginsAdded(shadowMargins(shadow_)));
    setVisible(caster_->isVisibleTo(parentWidget()));
    // Stacking is repeated on every change because the caster being raised (a ZOrderChange) would
    // otherwise leave the shadow in its old place.
    stackUnder(caster_);
}

void ShadowUnder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(caster_->geometry()).translated(-pos());
    // The caster's geometry is mapped into this widget's coordinates; a negative radius on a 40 px
    // tall caster gives 20.
    paintShadow(p, shape, radius_ < 0 ? shape.height() / 2 : radius_, shadow_);
}

SurfaceFade::SurfaceFade(QWidget* surface, qreal opacity) : QObject(surface), surface_(surface), opacity_(opacity)
{
    // Where another effect exists, effect_ stays null: fades() is false and setOpacity only
    // records the value.
    if (meetsAnotherEffect(surface)) return;
    effect_ = new QGraphicsOpacityEffect(surface);
    effect_->setOpacity(opacity);
    surface->setGraphicsEffect(effect_);
}

SurfaceFade::~SurfaceFade()
{
    // Removes the effect only if it is still the one installed; QPointer turns either pointer null
    // once its object is gone.
    if (surface_ && effect_ && surface_->graphicsEffect() == effect_) surface_->setGraphicsEffect(nullptr);
}

void SurfaceFade::setOpacity(qreal opacity)
{
    opacity_ = opacity;
    if (effect_) effect_->setOpacity(opacity);
}

void SurfaceFade::run(QWidget* surface, qreal from, qreal to, int durationMs, std::function<void()> done)
{
    auto* fade = new SurfaceFade(surface, from);
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setDuration(durationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // The fade owns the animation. deleteLater defers the deletion, so done runs while the surface
    // still carries the effect.
    QObject::connect(animation, &QAbstractAnimation::finished, fade, [fade, done = std::move(done)] {
        fade->deleteLater();
        if (done) done();
    });
    animation->start();
}

} // namespace vandrel
