#pragma once

// The pages of the control gallery: controls, alert (the DELETE confirmation), message,
// register, seed (with messages), seed-empty, seed-filled, phone, switches (setting rows),
// country (a bottom sheet), images.

#include <QString>
#include <QStringList>

class QWidget;

namespace vandrel::gallery {

QStringList controlPageNames();

// Lays the page on window (empty, of the size wanted), shows it and opens the page's dialog or
// sheet.
void showControlPage(QWidget& window, const QString& page);

} // namespace vandrel::gallery
