#pragma once

// A page that says one thing in the middle of the window: an icon, a title and what follows
// them, in a column of readable width whose texts wrap inside it. The start-up failure and
// the screens still to come are such pages.

#include <QColor>
#include <QList>
#include <QString>

class QLabel;
class QWidget;

namespace vandrel {

struct MessagePage {
    QString icon; // an asset path or icon name
    QColor tint;
    int iconSize = 44;
    QString title;
    QString titleKey;
    // Room left free along the bottom edge (the navigation bar floats over tab pages).
    int bottomMargin = 24;
};

// What stands under the title, in order.
struct MessageLine {
    QWidget* widget;
    int spaceBefore = 0;
    bool centred = false; // kept at its own width in the middle, rather than the column's
};

// Lays the page out inside page (which must have no layout yet) and gives back its title.
QLabel* layOutMessagePage(QWidget* page, const MessagePage& message, const QList<MessageLine>& lines);

} // namespace vandrel
