#pragma once

// The look of the client: one dark palette built from the colour constants, Inter for text
// (standing in for the SF Pro families, whose names map onto it) and the Material icon font.

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QApplication;
class QWidget;

namespace vandrel {

// The palette (ARGB) the screens are drawn in.
inline constexpr QRgb kBlackberryBackgroundColor = 0xFF3A373F;
inline constexpr QRgb kDarkBlackberryBackgroundColor = 0xFF2D2A32;
inline constexpr QRgb kBlackberryGreyBackgroundColor = kDarkBlackberryBackgroundColor;
inline constexpr QRgb kCanaryAccentColor = 0xFFFFC677;
inline constexpr QRgb kClementineAccentColor = 0xFFFF804D;
inline constexpr QRgb kEucalyptusAccentColor = 0xFFD5EBE3;
inline constexpr QRgb kMilitaryAccentColor = 0xFF6F9487;
inline constexpr QRgb kMintAccentColor = 0xFF65F4C0;
inline constexpr QRgb kMossAccentColor = 0xFF2AA87A;
inline constexpr QRgb kSeafoamAccentColor = 0xFF16DB93;
inline constexpr QRgb kSunsetAccentColor = 0xFFFF4D4D;
inline constexpr QRgb kStoneGreyColor = 0xFF6A6A6A;
inline constexpr QRgb kRiceTextColor = 0xFFD6D6D6;

// What a caller may change of a text's look; what it leaves out keeps the control's default.
struct TextStyle {
    std::optional<QColor> color;
    std::optional<int> pixelSize;
    std::optional<QFont::Weight> weight;
};

} // namespace vandrel

namespace vandrel::theme {

QColor color(QRgb argb);
QColor withAlpha(QRgb argb, qreal opacity);

// Secondary text and hints: the text colour at reduced opacity, still readable on the page.
QColor hintColor();
QColor dividerColor();

// The families of the embedded text fonts (the icon provider reads the icon font itself).
QString textFamily();    // "Inter"; "SF-Pro-Text" maps onto it
QString displayFamily(); // "Inter Display"; "SF-Pro-Display" maps onto it

QFont textFont(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont displayFont(int pixelSize, QFont::Weight weight = QFont::DemiBold);

// A named look of text: family, size, weight and colour, defined once below. A screen that
// needs a variant derives it from a named one (heading().sized(24)).
struct TextLook {
    bool display = false; // the display family, for titles and headings
    int pixelSize = 15;
    QFont::Weight weight = QFont::Normal;
    QColor color;

    QFont font() const;
    TextLook sized(int px) const;
    TextLook weighted(QFont::Weight w) const;
    TextLook coloured(QColor c) const;
};

TextLook title();   // a screen's title
TextLook heading(); // a dialog's or a section's title
TextLook body();    // running text
TextLook caption(); // small print under or beside a control
TextLook hint();    // secondary text, placeholders, empty states
TextLook link();    // text that opens or does something
TextLook button();  // the label of a button

// Gives widget the look's font and its colour as the text colour; a disabled widget keeps
// the palette's dimmed colour.
void applyText(QWidget* widget, const TextLook& look);

// Spacing steps used across the controls, so pages line up.
inline constexpr int kGapSmall = 8;
inline constexpr int kGap = 16;
inline constexpr int kGapLarge = 24;

// Registers the embedded text fonts and the resources once; safe to call again.
void loadFonts();

QString styleSheet();

// What an empty window needs for its first frame: the Fusion style and the dark palette. Once
// per run; applyTheme does it too.
void applyWindowLook(QApplication& app);

// The window's look, then the fonts, the default font and the style sheet the screens need.
// Once per run: what a later call would set is already there.
void applyTheme(QApplication& app);

} // namespace vandrel::theme
