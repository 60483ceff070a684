#pragma once

#include "platform/provider.h"

#include <QObject>
#include <QWidget>

class QVBoxLayout;

namespace vandrel {

// The top of a page opened from the settings tab: a round back button, which goes back in the
// router's history, and the page's title.
class SubpageHeader : public QWidget {
    Q_OBJECT
public:
    SubpageHeader(const QString& title, const QString& backKey, QWidget* parent = nullptr);
};

// Lays page out as a scrolling column of readable width, centred, headed by a SubpageHeader,
// going back on a swipe; gives the column's layout for the rows under the header.
QVBoxLayout* layOutSubpage(QWidget* page, Reader read, const QString& title, const QString& backKey);

} // namespace vandrel
