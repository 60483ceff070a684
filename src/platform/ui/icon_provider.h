#pragma once

// Icons and images by the asset paths the screens name ("assets/icons/home.png"). Icons are
// glyphs of the Material icon font, drawn as vector paths, so they stay crisp at any size and
// device pixel ratio; images are our own SVG files. assets/icon_map says which is which.
//
// A key that is not an asset path is taken as a Material glyph name ("close", "check").

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace vandrel {

// Whether key names a known asset (or an existing Material glyph).
bool hasAsset(const QString& key);

// Draws the asset into rect, keeping its aspect ratio. A tint recolours a glyph (not an image
// or a backdrop). An unknown key draws nothing and writes one warning to the console.
void paintAsset(QPainter& painter, const QRectF& rect, const QString& key, std::optional<QColor> tint = std::nullopt);

QPixmap assetPixmap(const QString& key, QSize logicalSize, qreal devicePixelRatio,
                    std::optional<QColor> tint = std::nullopt);

// An icon that draws itself anew at whatever size and scale it is asked for.
QIcon assetIcon(const QString& key, std::optional<QColor> tint = std::nullopt);

// A widget that shows one asset at a fixed size; rotation in degrees (the back arrow turns
// the forward arrow half a turn).
class AssetImage : public QWidget {
    Q_OBJECT
public:
    explicit AssetImage(QString key, QSize size, QWidget* parent = nullptr);

    const QString& key() const { return key_; }
    void setKey(const QString& key);
    void setTint(std::optional<QColor> tint);
    void setRotation(qreal degrees);
    void setOpacity(qreal opacity);
    // The drawn size inside the widget's box (the navigation tabs animate it).
    void setDrawnSize(qreal size);

    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString key_;
    QSize size_;
    std::optional<QColor> tint_;
    qreal rotation_ = 0;
    qreal opacity_ = 1;
    qreal drawnSize_ = -1;
};

} // namespace vandrel
