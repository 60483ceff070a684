/*
 * Fills a route with a notice page: a construction icon, the screen's title, the route's path in a
 * selectable label and a short note. The key goes to Screen, so the page answers to that route's
 * key.
 */
#include "views/screens/placeholder_page.h"

#include "constants.h"
#include "platform/ui/theme.h"
#include "views/components/message_page.h"

#include <QLabel>

namespace vandrel {

PlaceholderPage::PlaceholderPage(Reader read, const QString& title, const QString& key, const QString& path,
                                 QWidget* parent)
    : Screen(read, key, parent), path_(path)
{
    // Its chip look comes from the application's style sheet, by its name.
    auto* where = new QLabel(path);
    where->setObjectName(QStringLiteral("PlaceholderPath"));
    // Medium weight at 15, with 0.4 pixels of extra spacing between letters.
    QFont pathFont = theme::textFont(15, QFont::Medium);
    pathFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    where->setFont(pathFont);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* note = new QLabel(QStringLiteral("This screen is on its way."));
    theme::applyText(note, theme::hint());
    note->setAlignment(Qt::AlignCenter);

    // The navigation bar floats over the bottom of the tab pages.
    layOutMessagePage(this,
                      {.icon = QStringLiteral("construction"),
                       .tint = theme::color(kSeafoamAccentColor),
                       .iconSize = 40,
                       .title = title,
                       .titleKey = QStringLiteral("PlaceholderTitle"),
                       .bottomMargin = 96},
                      {{where, 0, true}, {note}});
}

} // namespace vandrel
