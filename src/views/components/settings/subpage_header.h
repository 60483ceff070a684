#pragma once

#include "views/components/horizontal_drag.h"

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

// Goes back in the router's history on a rightward drag across page that ends faster than
// kBackVelocity pixels a second, on Alt+Left and on the mouse's back button.
class SwipeBack : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kBackVelocity = 200;

    explicit SwipeBack(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* page_;
    HorizontalDrag drag_;
};

// Lays page out as a scrolling column of readable width, centred, headed by a SubpageHeader,
// going back on a swipe; gives the column's layout for the rows under the header.
QVBoxLayout* layOutSubpage(QWidget* page, const QString& title, const QString& backKey);

// The router's step back, from a widget inside its window.
void goBack(QWidget* context);

} // namespace vandrel
