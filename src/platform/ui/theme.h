#pragma once

// The look of the client: one dark palette built from the colour constants, Inter for text
// (standing in for the SF Pro families, whose names map onto it) and the Material icon font.

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QApplication;

namespace vandrel {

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

// The families of the embedded fonts.
QString textFamily();    // "Inter"; "SF-Pro-Text" maps onto it
QString displayFamily(); // "Inter Display"; "SF-Pro-Display" maps onto it
QString iconFamily();    // "Material Icons"

QFont textFont(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont displayFont(int pixelSize, QFont::Weight weight = QFont::DemiBold);

// Spacing steps used across the controls, so pages line up.
inline constexpr int kGapSmall = 8;
inline constexpr int kGap = 16;
inline constexpr int kGapLarge = 24;

// Registers the embedded fonts once; safe to call again.
void loadFonts();

QString styleSheet();

// Fonts, the Fusion style, the dark palette, the default font and the style sheet.
void applyTheme(QApplication& app);

} // namespace vandrel::theme
