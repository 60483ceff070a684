/*
 * Stacks two widgets in a StackAll layout, each with its own opacity effect. showFirst switches
 * which view is live and starts a 200 ms fade: the fade's value is the incoming view's opacity,
 * and one minus it is the outgoing view's. When the fade finishes, settle fixes the opacities at 1
 * and 0 and hides the other view. The constructor also calls settle to set the starting state.
 */
#include "views/components/cross_fade_stack.h"

#include <QGraphicsOpacityEffect>
#include <QStackedLayout>

namespace vandrel {

CrossFadeStack::CrossFadeStack(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent), views_{first, second}
{
    auto* stack = new QStackedLayout(this);
    // StackAll keeps both views laid out and visible at the same time, so they can overlap during
    // the fade.
    stack->setStackingMode(QStackedLayout::StackAll);
    for (int i = 0; i < 2; ++i) {
        stack->addWidget(views_[i]);
        opacity_[i] = new QGraphicsOpacityEffect(views_[i]);
        views_[i]->setGraphicsEffect(opacity_[i]);
    }
    fade_.setDuration(200);
    fade_.setEasingCurve(QEasingCurve::InQuad);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal shown = value.toReal();
        // With firstShown_ true, view 0 fades in from 0 to 1 while view 1 fades out from 1 to 0.
        opacity_[firstShown_ ? 0 : 1]->setOpacity(shown);
        opacity_[firstShown_ ? 1 : 0]->setOpacity(1 - shown);
    });
    connect(&fade_, &QVariantAnimation::finished, this, &CrossFadeStack::settle);
    settle();
}

void CrossFadeStack::showFirst(bool first)
{
    if (first == firstShown_) return;
    firstShown_ = first;
    QWidget* shown = views_[first ? 0 : 1];
    QWidget* hidden = views_[first ? 1 : 0];
    // Inert at once; only the look follows the fade.
    hidden->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    hidden->setEnabled(false);
    shown->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    shown->setEnabled(true);
    shown->show();
    shown->raise();
    // Focus left inside the now-disabled view would be stranded, so it moves to the shown view.
    if (hidden->hasFocus() || hidden->isAncestorOf(focusWidget())) shown->setFocus(Qt::OtherFocusReason);
    fade_.stop();
    fade_.start();
}

void CrossFadeStack::settle()
{
    for (int i = 0; i < 2; ++i) {
        const bool shown = (i == 0) == firstShown_;
        opacity_[i]->setOpacity(shown ? 1 : 0);
        views_[i]->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        views_[i]->setEnabled(shown);
        views_[i]->setVisible(shown);
    }
    views_[firstShown_ ? 0 : 1]->raise();
}

} // namespace vandrel
