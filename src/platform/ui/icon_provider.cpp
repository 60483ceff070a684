/*
 * Draws assets named by a key. A key listed in the icon map resource is an SVG image, or a font
 * glyph with an optional colour and a round backdrop. Any other key not under assets/ is tried as
 * a glyph name in the embedded icon font. The map, the glyph outlines and the SVG renderers are
 * each built on first use and kept in function statics. paintAsset is the one drawing path: the
 * icon engine, the pixmaps and AssetImage all go through it, adding opacity for disabled icons, or
 * rotation and a drawn size for the widget.
 */
#include "platform/ui/icon_provider.h"

#include "platform/ui/theme.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QSvgRenderer>
#include <QTextLayout>

#include <memory>

namespace vandrel {

namespace {

struct AssetEntry {
    bool isSvg = false;
    QString name; // glyph ligature or svg file
    std::optional<QColor> color;
    std::optional<QColor> backdrop;
};

// A field of '-' means no colour. Anything else is read as hex after '#'. An unreadable value
// warns and counts as no colour.
std::optional<QColor> parseColour(const QString& field)
{
    if (field == u'-') return std::nullopt;
    QColor c(u'#' + field);
    if (!c.isValid()) qWarning().noquote() << "icon_map: bad colour" << field;
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

const QHash<QString, AssetEntry>& assetMap()
{
    // Built on first use and kept. A missing resource leaves the map empty, so every key falls
    // through to glyph lookup.
    static const QHash<QString, AssetEntry> map = [] {
        theme::loadFonts(); // also registers the resources
        QHash<QString, AssetEntry> m;
        QFile file(QStringLiteral(":/icon_map"));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "icon_map is missing from the resources";
            return m;
        }
        int lineNumber = 0;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            ++lineNumber;
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            // Each line has five fields: key, glyph or svg, the glyph name or SVG file, colour,
            // and backdrop colour. A bad line is reported with its number and skipped. A repeated
            // key replaces the earlier one.
            const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
            if (f.size() != 5 || (f[1] != u"glyph" && f[1] != u"svg")) {
                qWarning().noquote() << "icon_map: line" << lineNumber << "is malformed:" << line;
                continue;
            }
            m.insert(f[0], AssetEntry{f[1] == u"svg", f[2], parseColour(f[3]), parseColour(f[4])});
        }
        return m;
    }();
    return map;
}

// The embedded icon font itself, read once. Matching the family by name would take whatever
// the system has installed under it, a compressed web font say, that costs a start-up many
// milliseconds to unpack.
const QRawFont& iconFont()
{
    static const QRawFont font = [] {
        theme::loadFonts(); // also registers the resources
        QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        if (!file.open(QIODevice::ReadOnly)) qWarning() << "The icon font is missing from the resources";
        return QRawFont(file.readAll(), 256);
    }();
    return font;
}

// The outline of a glyph, scaled into the unit square of its em box.
const QPainterPath& glyphPath(const QString& name)
{
    // Empty paths are cached too, so an unknown name is shaped only once.
    static QHash<QString, QPainterPath> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
    QTextLayout layout(name);
    layout.setRawFont(iconFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QPainterPath path;
    // Only a name that shapes to exactly one glyph counts. Anything else gives an empty path,
    // which isGlyphName reads as not a glyph.
    if (runs.size() == 1 && runs[0].glyphIndexes().size() == 1) {
        const QRawFont raw = runs[0].rawFont();
        const quint32 glyph = runs[0].glyphIndexes().constFirst();
        const qreal em = raw.ascent() + raw.descent();
        const qreal advance = raw.advancesForGlyphIndexes({glyph}).constFirst().x();
        // The outline is shifted in font units and then divided by the em (ascent plus descent).
        // With an em of 256 and an advance of 200, the glyph moves right by 28 to centre it. The
        // baseline moves down by the ascent, so the top of the em box lands at 0.
        QTransform toUnit;
        toUnit.scale(1.0 / em, 1.0 / em);
        toUnit.translate((em - advance) / 2, raw.ascent());
        path = toUnit.map(raw.pathForGlyph(glyph));
    }
    return *cache.insert(name, path);
}

bool isGlyphName(const QString& key)
{
    // Asset paths are never shaped as text, so a key under assets/ that is missing from the map is
    // reported as unknown.
    return !key.startsWith(QLatin1String("assets/")) && !glyphPath(key).isEmpty();
}

void warnUnknown(const QString& key)
{
    // Each unknown key warns once for the life of the process, however often it is painted.
    static QSet<QString> warned;
    if (!warned.contains(key)) {
        warned.insert(key);
        qWarning().noquote() << "Unknown icon or image:" << key;
    }
}

QRectF centredSquare(const QRectF& rect)
{
    // The largest square centred in rect, so a glyph keeps its shape in a box that is not square.
    const qreal side = qMin(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

void paintGlyph(QPainter& painter, const QRectF& square, const QString& name, const QColor& colour)
{
    QTransform t;
    t.translate(square.x(), square.y());
    t.scale(square.width(), square.height());
    painter.fillPath(t.map(glyphPath(name)), colour);
}

// Each image is read and parsed once, not on every paint.
QSvgRenderer& svgRenderer(const QString& file)
{
    // Each renderer lives on the heap, so the returned reference stays valid as the hash grows. A
    // renderer for a file that fails to load is kept as well, and is not read again.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    std::shared_ptr<QSvgRenderer>& renderer = cache[file];
    if (!renderer) {
        renderer = std::make_shared<QSvgRenderer>(QStringLiteral(":/images/") + file);
        renderer->setAspectRatioMode(Qt::KeepAspectRatio);
    }
    return *renderer;
}

void paintSvg(QPainter& painter, const QRectF& rect, const QString& file)
{
    QSvgRenderer& renderer = svgRenderer(file);
    if (!renderer.isValid()) {
        warnUnknown(file);
        return;
    }
    renderer.render(&painter, rect);
}

class AssetIconEngine final : public QIconEngine {
public:
    AssetIconEngine(QString key, std::optional<QColor> tint) : key_(std::move(key)), tint_(tint) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        // Disabled icons draw at 40% opacity. The save and restore keep that opacity out of the
        // caller's painter.
        if (mode == QIcon::Disabled) painter->setOpacity(0.4);
        paintAsset(*painter, rect, key_, tint_);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // QIcon hands over the size in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // The pixmap is size device pixels, but with its ratio set the painter works in logical
        // units. For example, 48 by 48 at scale 2 is drawn into a 24 by 24 box.
        QPixmap pm(size);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        if (mode == QIcon::Disabled) p.setOpacity(0.4);
        paintAsset(p, QRectF(QPointF(), QSizeF(size) / scale), key_, tint_);
        return pm;
    }
    QIconEngine* clone() const override { return new AssetIconEngine(key_, tint_); }
    QString key() const override { return QStringLiteral("vandrel-asset"); }

private:
    QString key_;
    std::optional<QColor> tint_;
};

} // namespace

bool hasAsset(const QString& key)
{
    return assetMap().contains(key) || isGlyphName(key);
}

void paintAsset(QPainter& painter, const QRectF& rect, const QString& key, std::optional<QColor> tint)
{
    const auto& map = assetMap();
    const auto it = map.constFind(key);
    if (it == map.constEnd() && !isGlyphName(key)) {
        warnUnknown(key);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (it == map.constEnd()) {
        // A bare glyph name takes the tint, or else the theme's text colour.
        paintGlyph(painter, centredSquare(rect), key, tint.value_or(theme::color(kRiceTextColor)));
    } else if (it->isSvg) {
        paintSvg(painter, rect, it->name);
    } else {
        QRectF square = centredSquare(rect);
        // A tint wins over the map's colour, which wins over the theme's text colour.
        const QColor colour = tint ? *tint : it->color.value_or(theme::color(kRiceTextColor));
        if (it->backdrop) {
            painter.setBrush(*it->backdrop);
            painter.drawEllipse(square);
            // With a backdrop, the glyph is inset by 22% of the side on each edge: a 40-pixel
            // circle holds a glyph about 22 pixels wide.
            const qreal inset = square.width() * 0.22;
            square.adjust(inset, inset, -inset, -inset);
        }
        paintGlyph(painter, square, it->name, colour);
    }
    painter.restore();
}

QPixmap assetPixmap(const QString& key, QSize logicalSize, qreal devicePixelRatio, std::optional<QColor> tint)
{
    // Logical size times the ratio gives device pixels: 24 by 24 at 1.5 becomes 36 by 36.
    return AssetIconEngine(key, tint).scaledPixmap((QSizeF(logicalSize) * devicePixelRatio).toSize(), QIcon::Normal,
                                                   QIcon::Off, devicePixelRatio);
}

QIcon assetIcon(const QString& key, std::optional<QColor> tint)
{
    return QIcon(new AssetIconEngine(key, tint));
}

AssetImage::AssetImage(QString key, QSize size, QWidget* parent) : QWidget(parent), key_(std::move(key)), size_(size)
{
    // Mouse events pass through to the widget beneath.
    setFixedSize(size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AssetImage::setKey(const QString& key)
{
    key_ = key;
    update();
}

void AssetImage::setTint(std::optional<QColor> tint)
{
    tint_ = tint;
    update();
}

void AssetImage::setRotation(qreal degrees)
{
    rotation_ = degrees;
    update();
}

void AssetImage::setOpacity(qreal opacity)
{
    opacity_ = opacity;
    update();
}

void AssetImage::setDrawnSize(qreal size)
{
    drawnSize_ = size;
    update();
}

void AssetImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(opacity_);
    // The asset box is centred on the origin after moving to the widget's centre. Rotation and a
    // smaller drawn size therefore both stay centred. A drawn size of zero or less means the whole
    // widget.
    p.translate(QRectF(rect()).center());
    p.rotate(rotation_);
    const QSizeF box = drawnSize_ > 0 ? QSizeF(drawnSize_, drawnSize_) : QSizeF(size());
    paintAsset(p, QRectF(QPointF(-box.width() / 2, -box.height() / 2), box), key_, tint_);
}

} // namespace vandrel
