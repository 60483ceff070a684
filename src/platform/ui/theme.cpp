/*
 * Builds the client's look from the colour constants: colour helpers, the embedded Inter fonts,
 * named text looks, a dark palette and a style sheet. Every font goes through fontOf, which calls
 * loadFonts first, so the families are registered before any QFont asks for them. applyWindowLook
 * and applyTheme each guard their own work with a function-local static, so it runs once per run.
 * applyTheme needs applyWindowLook's guard as well, because it calls that function on every call.
 */
#include "platform/ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

// Resources of a static library must be registered by hand, outside any namespace.
static void registerUiResources()
{
    Q_INIT_RESOURCE(ui);
    Q_INIT_RESOURCE(fonts);
}

namespace vandrel::theme {

QColor color(QRgb argb)
{
    // Keeps the alpha byte of the constant; every constant in the palette is fully opaque.
    return QColor::fromRgba(argb);
}

QColor withAlpha(QRgb argb, qreal opacity)
{
    // The alpha in argb is replaced, not scaled, by opacity.
    QColor c = color(argb);
    c.setAlphaF(float(opacity));
    return c;
}

QColor hintColor()
{
    return withAlpha(kRiceTextColor, 0.5);
}
QColor dividerColor()
{
    return withAlpha(kRiceTextColor, 0.12);
}

QString textFamily()
{
    return QStringLiteral("Inter");
}
QString displayFamily()
{
    return QStringLiteral("Inter Display");
}

void loadFonts()
{
    // The initializer of a function-local static runs once, so later calls return at once. A font
    // that fails to load only logs a warning, and the others are still tried.
    static const bool loaded = [] {
        registerUiResources();
        for (const char* file : {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf",
                                 "InterDisplay-SemiBold.otf", "InterDisplay-Bold.otf"}) {
            if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + QLatin1String(file)) < 0)
                qWarning().noquote() << "Could not load the embedded font" << file;
        }
        // Text that asks for the SF Pro families by name gets Inter instead.
        QFont::insertSubstitution(QStringLiteral("SF-Pro-Text"), textFamily());
        QFont::insertSubstitution(QStringLiteral("SF-Pro-Display"), displayFamily());
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {
QFont fontOf(const QString& family, int pixelSize, QFont::Weight weight)
{
    loadFonts();
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    // No hinting, so glyph shapes and widths do not shift to fit the pixel grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
} // namespace

QFont textFont(int pixelSize, QFont::Weight weight)
{
    return fontOf(textFamily(), pixelSize, weight);
}
QFont displayFont(int pixelSize, QFont::Weight weight)
{
    return fontOf(displayFamily(), pixelSize, weight);
}

QFont TextLook::font() const
{
    return display ? displayFont(pixelSize, weight) : textFont(pixelSize, weight);
}
TextLook TextLook::sized(int px) const
{
    // Each variant copies the look and changes one field, so the named looks stay untouched.
    TextLook look = *this;
    look.pixelSize = px;
    return look;
}
TextLook TextLook::weighted(QFont::Weight w) const
{
    TextLook look = *this;
    look.weight = w;
    return look;
}
TextLook TextLook::coloured(QColor c) const
{
    TextLook look = *this;
    look.color = c;
    return look;
}

TextLook title()
{
    return {.display = true, .pixelSize = 30, .weight = QFont::Bold, .color = Qt::white};
}
TextLook heading()
{
    return {.display = true, .pixelSize = 20, .weight = QFont::DemiBold, .color = Qt::white};
}
// Leaves display false and weight Normal, which are the struct's defaults.
TextLook body()
{
    return {.pixelSize = 16, .color = color(kRiceTextColor)};
}
TextLook caption()
{
    return {.pixelSize = 12, .weight = QFont::Medium, .color = hintColor()};
}
TextLook hint()
{
    return {.pixelSize = 15, .color = hintColor()};
}
TextLook link()
{
    return {.pixelSize = 14, .weight = QFont::DemiBold, .color = color(kMintAccentColor)};
}
TextLook button()
{
    return {.pixelSize = 15, .weight = QFont::DemiBold, .color = Qt::white};
}

void applyText(QWidget* widget, const TextLook& look)
{
    widget->setFont(look.font());
    QPalette p = widget->palette();
    // Only the Active and Inactive groups are set; Disabled keeps the hint colour that darkPalette
    // gives it.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, look.color);
        p.setColor(group, QPalette::Text, look.color);
        p.setColor(group, QPalette::ButtonText, look.color);
    }
    widget->setPalette(p);
}

namespace {
QString css(QColor c)
{
    // An opaque colour becomes #rrggbb. Any other colour becomes rgba() with alpha as an integer
    // from 0 to 255.
    return c.alpha() == 255
               ? c.name(QColor::HexRgb)
               : QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QPalette darkPalette()
{
    QPalette p;
    const QColor page = color(kDarkBlackberryBackgroundColor);
    const QColor raised = color(kBlackberryBackgroundColor);
    const QColor text = color(kRiceTextColor);
    p.setColor(QPalette::Window, page);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, raised);
    p.setColor(QPalette::AlternateBase, page);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, hintColor());
    p.setColor(QPalette::Button, raised);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, color(kMossAccentColor));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, color(kSeafoamAccentColor));
    p.setColor(QPalette::ToolTipBase, raised);
    p.setColor(QPalette::ToolTipText, text);
    // After the roles above are set for every group, the text roles of the Disabled group are
    // dimmed to the hint colour.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, hintColor());
    return p;
}
} // namespace

QString styleSheet()
{
    const QString text = css(color(kRiceTextColor));
    const QString raised = css(color(kBlackberryBackgroundColor));
    const QString page = css(color(kDarkBlackberryBackgroundColor));
    const QString accent = css(color(kSeafoamAccentColor));
    const QString moss = css(color(kMossAccentColor));
    const QString handle = css(withAlpha(kRiceTextColor, 0.25));
    const QString handleHover = css(withAlpha(kRiceTextColor, 0.4));
    // The placeholders follow the order of arg(): %1 text, %2 raised, %3 page, %4 accent, %5 moss,
    // %6 handle, %7 handleHover. A scroll bar whose dynamic property idle is "true" hides its
    // handle.
    return QStringLiteral(R"(
QToolTip { background: %2; color: %1; border: 1px solid %6; padding: 4px 8px; border-radius: 6px; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %6; border-radius: 3px; min-height: 32px; margin: 0 2px; }
QScrollBar::handle:vertical:hover { background: %7; }
QScrollBar[idle="true"]::handle:vertical { background: transparent; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: %6; border-radius: 3px; min-width: 32px; margin: 2px 0; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QLineEdit { background: transparent; border: none; padding: 0; selection-background-color: %5; selection-color: white; }
QListView, QListWidget { background: transparent; border: none; color: %1; outline: none; }
QListView::item, QListWidget::item { padding: 10px 12px; border-radius: 8px; }
QListView::item:hover, QListWidget::item:hover { background: %3; }
QListView::item:selected, QListWidget::item:selected { background: %5; color: white; }
QLabel { background: transparent; }
QLabel a { color: %4; }
QLabel#SnackBar { background: %1; color: %3; border-radius: 10px; padding: 12px 20px; }
)")
        .arg(text, raised, page, accent, moss, handle, handleHover);
}

void applyWindowLook(QApplication& app)
{
    // The app captured on the first call is the only one styled; a later call with another
    // QApplication changes nothing.
    static const bool applied = [&app] {
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        app.setPalette(darkPalette());
        return true;
    }();
    Q_UNUSED(applied);
}

void applyTheme(QApplication& app)
{
    applyWindowLook(app);
    static const bool applied = [&app] {
        // textFont calls loadFonts, so the fonts are registered here before the style sheet is
        // set.
        app.setFont(textFont(15));
        app.setStyleSheet(styleSheet());
        return true;
    }();
    Q_UNUSED(applied);
}

} // namespace vandrel::theme
