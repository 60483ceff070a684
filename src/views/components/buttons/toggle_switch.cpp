/*
 * Draws a three-state switch and a labelled row around it. Each state maps to a Look: a knob
 * position and the two ends of the track gradient. setState takes whatever is on screen as the
 * starting look and runs a 150 ms animation that blends it towards the new state's look, so a
 * change made mid-animation continues from where the knob is. The row keeps the toggle callback
 * itself and hands it to the switch only while the state is not inactive.
 */
#include "views/components/buttons/toggle_switch.h"

#include "platform/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace vandrel {

namespace {
// Blends each RGBA channel in a straight line: t of 0 gives a, 1 gives b, and 0.5 gives the
// midpoint.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

ToggleSwitch::Look ToggleSwitch::lookOf(ToggleState state)
{
    switch (state) {
    case ToggleState::on:
        return {1, theme::color(kSeafoamAccentColor), theme::color(kSeafoamAccentColor)};
    case ToggleState::off:
        return {0, theme::color(kStoneGreyColor), theme::color(kSunsetAccentColor)};
    case ToggleState::inActive:
        return {0, theme::color(kStoneGreyColor), theme::color(kStoneGreyColor)};
    }
    // Every enumerator returns above, so this tells the compiler that falling out of the switch
    // cannot happen.
    Q_UNREACHABLE();
}

ToggleSwitch::ToggleSwitch(ToggleState state, std::function<void()> onTap, QWidget* parent)
    : PressableButton(std::move(onTap), parent), state_(state), from_(lookOf(state))
{
    setFixedSize(sizeHint());
    animation_.setDuration(150);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ToggleSwitch::setState(ToggleState state)
{
    if (state == state_) return;
    // The animation starts from the look currently shown, not from the old state's settled look,
    // so a quick second change does not make the knob jump back.
    from_ = shownLook();
    state_ = state;
    animation_.stop();
    animation_.start();
}

QColor ToggleSwitch::trackStart() const
{
    return lookOf(state_).start;
}
QColor ToggleSwitch::trackEnd() const
{
    return lookOf(state_).end;
}

ToggleSwitch::Look ToggleSwitch::shownLook() const
{
    const Look to = lookOf(state_);
    // When the animation is idle the settled look is shown. While it runs, t goes from 0 to 1
    // along the InOutCubic curve.
    if (animation_.state() != QAbstractAnimation::Running) return to;
    const qreal t = animation_.currentValue().toReal();
    return {from_.knob + (to.knob - from_.knob) * t, mix(from_.start, to.start, t), mix(from_.end, to.end, t)};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Look look = shownLook();
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient fill(track.topLeft(), track.topRight());
    fill.setColorAt(0, look.start);
    fill.setColorAt(1, look.end);
    p.setOpacity(state_ == ToggleState::inActive ? 0.55 : 1.0);
    p.setPen(showsFocusRing() ? QPen(Qt::white, 2) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 6;
    // On the 52 by 32 switch the track is 50 by 30 and d is 24, so x = 4 + 20 × knob. The knob
    // therefore moves from x 4 to x 24, keeping 3 pixels clear of each end.
    const qreal x = track.left() + 3 + (track.width() - 6 - d) * look.knob;
    p.setPen(Qt::NoPen);
    // A translucent black disc drawn one pixel below the knob serves as its shadow.
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(QRectF(x, track.top() + 4, d, d));
    p.setBrush(state_ == ToggleState::inActive ? theme::color(kRiceTextColor) : QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

ToggleSwitchRowItem::ToggleSwitchRowItem(std::optional<QString> label, std::function<void()> onToggle,
                                         ToggleState state, const QString& switchKey, QWidget* parent)
    : QWidget(parent), onToggle_(std::move(onToggle)), switch_(new ToggleSwitch(state, {}, this))
{
    if (!switchKey.isEmpty()) switch_->setObjectName(switchKey);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::kGap);
    if (label) {
        label_ = new QLabel(*label, this);
        theme::applyText(label_, theme::body().sized(15).weighted(QFont::Medium));
        label_->setWordWrap(true);
        row->addWidget(label_, 1);
    } else {
        row->addStretch(1);
    }
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    setState(state);
}

void ToggleSwitchRowItem::setState(ToggleState state)
{
    switch_->setState(state);
    const bool inactive = state == ToggleState::inActive;
    // An empty function also makes PressableButton drop its focus policy and hand cursor, so an
    // inactive switch cannot be tabbed to.
    switch_->setOnPressed(inactive ? std::function<void()>() : onToggle_);
    // An inactive row reads as unavailable, not only its switch: the disabled label takes
    // the palette's dimmed colour.
    if (label_) label_->setEnabled(!inactive);
}

} // namespace vandrel
