#pragma once

// A paged walkthrough: full-window pages stepped through with Next, by dragging them sideways
// or with the arrow keys, a row of dots showing where the user is, and an action run when the
// user steps past the last page. A page whose index is in disabledPagesProvider holds the user
// there: Next is greyed and the pages cannot be dragged or stepped.

#include "platform/provider.h"
#include "views/components/horizontal_drag.h"

#include <QList>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace vandrel {

class ImageButton;

// The indexes of the pages that hold the user; reset to empty once no tour uses it.
inline const AutoDisposeStateProvider<QList<int>> disabledPagesProvider{[](Reader) { return QList<int>{}; }};

// Lays a page of a tour out: column in the middle, at a readable width.
void layOutTourPage(QWidget* page, QWidget* column);

// One slide of a tour: its title over its text, left-aligned in a readable column, vertically
// centred.
class Page : public QWidget {
    Q_OBJECT
public:
    Page(const QString& title, const QString& body, const QString& key, QWidget* parent = nullptr);
};

// A small rounded bar: wide and yellow for the page shown, narrow and red for the others.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActiveWidth = 20;
    static constexpr int kInactiveWidth = 6;
    static constexpr int kHeight = 6;
    static constexpr int kAnimationMs = 400;

    explicit StatusDot(bool active, QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    // Animates the width towards the new state's.
    void setActive(bool active);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool active_;
    QVariantAnimation widthAnimation_;
};

class Tour : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageAnimationMs = 250;

    // Takes ownership of the pages; onFinish runs the first time the user steps past the last one.
    Tour(Reader read, QList<QWidget*> pages, std::function<void()> onFinish, QWidget* parent = nullptr);

    int currentIndex() const { return current_; }
    // Where the pages stand: 1.5 is half-way from the second page to the third.
    qreal position() const { return position_; }
    int pageCount() const { return int(pages_.size()); }
    QWidget* page(int index) const { return pages_.value(index); }
    StatusDot* dot(int index) const { return dots_.value(index); }
    ImageButton* nextButton() const { return next_; }
    // Whether the page shown holds the user.
    bool isBlocked() const;

    // Moves to page n, or runs the finishing action when n lies past the last page.
    void changePage(int n);

protected:
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPosition(qreal position);
    void layOutPages();
    void refresh();

    Reader read_;
    QList<QWidget*> pages_;
    std::function<void()> onFinish_;
    QWidget* viewport_;
    QList<StatusDot*> dots_;
    ImageButton* next_;
    int current_ = 0;
    qreal position_ = 0;
    QVariantAnimation pageAnimation_;

    // A drag of the pages under way, once it has gone far enough to move them.
    HorizontalDrag drag_;
    bool dragMoving_ = false;
    qreal dragStartPosition_ = 0;
};

} // namespace vandrel
