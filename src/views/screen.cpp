/*
 * Stores the Reader and makes the route key the objectName.
 */
#include "views/screen.h"

namespace vandrel {

Screen::Screen(Reader read, const QString& key, QWidget* parent) : QWidget(parent), read_(read)
{
    setObjectName(key);
}

} // namespace vandrel
