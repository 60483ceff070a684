/*
 * Builds the frame shared by the account screens, and the two pill factories they use. The
 * constructor sets up a margin box with a top row for the back button, the centred column between
 * stretches of 2 and 3, and a fixed spacer at the bottom; subclasses then fill the column through
 * addTitle, addForm and addButtonRow. Tapping a field calls dim, which animates a black fill from
 * the level being painted toward 0.9 and, on a phone, grows the bottom spacer once followOffset
 * was called. A press that no control takes calls tapOutside, which undoes this. setBusy raises a
 * private overlay that swallows mouse and keyboard input until it is lowered again.
 */
#include "views/screens/authentication/account_screen.h"

#include "models/multi_page_forms.h"
#include "platform/host_platform.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "state/multi_page_form_provider.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/centred_column.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/screens/authentication/next_image_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vandrel {

namespace {

constexpr qreal kOffsetShare = 0.4;
// The overlay's fill alpha: 255 * 0.8 truncates to 204.
constexpr qreal kOverlayOpacity = 0.8;

// Black at 0.8 over the whole screen with a turning spinner in its middle. It takes every
// tap and, while shown, the keyboard too, so nothing under it can be reached.
class BusyOverlay : public QWidget {
public:
    // The animation is a child of the overlay, so it goes with it. It runs from 0 to 360 degrees
    // once a second and, with a loop count of -1, repeats until stopped.
    explicit BusyOverlay(QWidget* parent) : QWidget(parent), turn_(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("AccountBusyOverlay"));
        // StrongFocus lets cover take the focus, so key presses land in this keyPressEvent rather
        // than in a field under the overlay.
        setFocusPolicy(Qt::StrongFocus);
        turn_->setStartValue(0.0);
        turn_->setEndValue(360.0);
        turn_->setDuration(1000);
        turn_->setLoopCount(-1);
        // Each frame stores the angle and repaints; paintEvent uses it as the arc's start.
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
            angle_ = angle.toReal();
            update();
        });
        // Starts hidden; only cover shows it.
        hide();
    }

    void cover()
    {
        // Remembered before the overlay takes the focus, so uncover can hand it back.
        focusBefore_ = QApplication::focusWidget();
        // raise puts the overlay above any sibling added after it, such as an open menu panel.
        raise();
        show();
        setFocus(Qt::OtherFocusReason);
        turn_->start();
    }
    void uncover()
    {
        turn_->stop();
        // Read before hide, which moves the focus away. The earlier widget gets the focus back
        // only if the overlay still held it; a focus moved meanwhile is left where it is. The
        // QPointer reads as null if that widget was deleted, and then nothing is refocused.
        const bool hadFocus = hasFocus();
        hide();
        if (hadFocus && focusBefore_) focusBefore_->setFocus(Qt::OtherFocusReason);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, int(255 * kOverlayOpacity)));
        const qreal side = 44;
        // A 44-pixel square in the middle: on a 400 by 800 overlay it spans 178 to 222 across and
        // 378 to 422 down.
        const QRectF ring(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
        p.setPen(QPen(theme::withAlpha(kRiceTextColor, 0.18), 4));
        p.drawEllipse(ring);
        p.setPen(QPen(theme::color(kSeafoamAccentColor), 4, Qt::SolidLine, Qt::RoundCap));
        // QPainter angles are in sixteenths of a degree, and positive values turn
        // counter-clockwise, so negating the angle spins the 100-degree arc clockwise.
        p.drawArc(ring, int(-angle_ * 16), 100 * 16);
    }
    // Accepting every press keeps it from going on to the screen under the overlay, whose
    // mousePressEvent would otherwise call tapOutside.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    // Returning true without moving the focus keeps Tab and Shift+Tab from reaching a control
    // under the overlay.
    bool focusNextPrevChild(bool) override { return true; }

private:
    QVariantAnimation* turn_;
    qreal angle_ = 0;
    // A QPointer, so a widget deleted while the overlay is shown reads as null instead of
    // dangling.
    QPointer<QWidget> focusBefore_;
};

} // namespace

// The key becomes the pill's objectName. With shadow false, the default shadow is replaced by a
// transparent one with no blur; the landing page's SIGN UP uses this.
PillButton* accentPill(const QString& label, const QString& key, std::function<void()> onTap, QWidget* parent,
                       bool shadow)
{
    PillButtonOptions options{.color = theme::color(kSeafoamAccentColor), .label = label, .onTap = std::move(onTap)};
    if (!shadow) options.shadow = BoxShadow{Qt::transparent, {}, 0};
    auto* pill = new PillButton(std::move(options), parent);
    pill->setObjectName(key);
    return pill;
}

PillButton* quietPill(const QString& label, const QString& key, std::function<void()> onTap, QWidget* parent,
                      int pixelSize)
{
    // A transparent pill whose label is drawn in the text colour at pixelSize, which is 15 unless
    // given.
    auto* pill = new PillButton({.color = Qt::transparent,
                                 .label = label,
                                 .labelStyle = {.color = theme::color(kRiceTextColor), .pixelSize = pixelSize},
                                 .onTap = std::move(onTap)},
                                parent);
    pill->setObjectName(key);
    return pill;
}

// top_ and column_ have no parent yet and are owned once they are added to layouts below. The dim
// animation is a child of the screen.
AccountScreen::AccountScreen(Reader read, const QString& key, QWidget* parent)
    : Screen(read, key, parent), top_(new QVBoxLayout), column_(new QVBoxLayout),
      offsetSpace_(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed)),
      dimAnimation_(new QVariantAnimation(this))
{
    dimAnimation_->setDuration(kDimDurationMs);
    // Each frame stores its level in painted_, which paintEvent draws; dimLevel_ holds only the
    // target.
    connect(dimAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& level) {
        painted_ = level.toReal();
        update();
    });

    // A phone's form, kept at a readable width in the middle of a wide window.
    columnWidget_ = new QWidget(this);
    columnWidget_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    columnWidget_->setLayout(column_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(theme::kGap);
    // The column widget goes to centredColumn with kColumnWidth, and the outer layout holds the
    // row it returns; setColumnWidth later changes the widget's maximum width.
    QHBoxLayout* centred = centredColumn(columnWidget_, kColumnWidth);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapLarge);
    outer->setSpacing(0);
    top_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(top_);
    // Stretches of 2 above and 3 below put the column a little above the middle: of 500 spare
    // pixels, 200 go above it and 300 below.
    outer->addStretch(2);
    outer->addLayout(centred);
    outer->addStretch(3);
    // The bottom spacer is 0 high until setDim sizes it. Its height comes out of the stretches, so
    // a taller spacer lifts the column.
    outer->addSpacerItem(offsetSpace_);

    // Made last, so it lies above the top row and the column; resizeEvent keeps it the size of the
    // screen.
    overlay_ = new BusyOverlay(this);
    // ClickFocus lets tapOutside's setFocus land on the screen, which takes the focus off a field.
    setFocusPolicy(Qt::ClickFocus);
}

void AccountScreen::setColumnWidth(int width)
{
    columnWidget_->setMaximumWidth(width);
}

void AccountScreen::setBackButton(QWidget* button)
{
    // The button sits at the left, and the stretch takes the rest of the row.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button);
    row->addStretch(1);
    top_->addLayout(row);
}

void AccountScreen::addBackButton(const QString& key, std::function<void()> onPressed)
{
    // Escape does what the arrow does, as on every other page opened over another; like a
    // press, not while the screen is busy.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With this context, Escape fires only while the focus is in this screen or its children, so a
    // screen kept under another does not react.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this, onPressed] {
        // busy_ is read when the key is pressed, so an Escape during a login or unlock is dropped.
        if (!busy_) onPressed();
    });
    // The lambda above already holds its own copy of onPressed, so the button can take the
    // original.
    auto* button = new CustomBackButton(std::move(onPressed), this);
    button->setObjectName(key);
    setBackButton(button);
}

QLabel* AccountScreen::addTitle(const QString& text)
{
    auto* title = new QLabel(text, this);
    title->setObjectName(QStringLiteral("AccountTitle"));
    theme::applyText(title, theme::title());
    column_->addWidget(title);
    // A small gap separates the title from what the subclass adds next.
    column_->addSpacing(theme::kGapSmall);
    return title;
}

QVBoxLayout* AccountScreen::addForm(QWidget* form)
{
    // The layout is installed on form itself; callers add their fields to the returned layout.
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(theme::kGap);
    column_->addWidget(form);
    return fields;
}

void AccountScreen::addButtonRow(QWidget* left, QWidget* right)
{
    auto* row = new QHBoxLayout;
    // The top margin keeps the row a gap away from the form above it.
    row->setContentsMargins(0, theme::kGap, 0, 0);
    // Tab goes left to right, whichever of the two was made first.
    if (left) setTabOrder(left, right);
    if (left) row->addWidget(left);
    row->addStretch(1);
    row->addWidget(right);
    column_->addLayout(row);
}

NextImageButton* AccountScreen::addNextButton(const QString& key, std::function<void()> onPressed)
{
    auto* next = new NextImageButton(key, std::move(onPressed), this);
    // With no left control, the row holds only the stretch and, at the right edge, the next
    // button.
    addButtonRow(nullptr, next);
    return next;
}

void AccountScreen::followOffset()
{
    // This setting affects only the bottom spacer; the dimming happens either way.
    followsOffset_ = true;
}

void AccountScreen::dim()
{
    setDim(kDimmed);
}

void AccountScreen::tapOutside()
{
    // MouseFocusReason takes the focus off any field, which ends its editing, before the dimming
    // returns to 0.
    setFocus(Qt::MouseFocusReason);
    setDim(0);
}

void AccountScreen::setDim(qreal level)
{
    // The room an on-screen keyboard takes: a desktop has none, and there a column that moved
    // under the mouse would take a click meant for one of its buttons.
    offset_ = level > 0 && isPhone(read()(platformProvider)) ? kOffsetShare * height() : 0;
    if (followsOffset_) {
        // Resizing the spacer does not lay the screen out again by itself; invalidate makes the
        // layout recompute, so the column moves.
        offsetSpace_->changeSize(0, int(offset_), QSizePolicy::Minimum, QSizePolicy::Fixed);
        layout()->invalidate();
    }
    // qFuzzyCompare is unreliable near zero, so both sides are shifted by 1. A second dim at the
    // same level returns here and does not restart the animation.
    if (qFuzzyCompare(dimLevel_ + 1, level + 1)) return;
    dimLevel_ = level;
    dimAnimation_->stop();
    // Starting from painted_ rather than the old target lets a reversal begin where the fill is:
    // stopped at 0.45, undimming runs from 0.45 to 0 over 200 ms.
    dimAnimation_->setStartValue(painted_);
    dimAnimation_->setEndValue(level);
    dimAnimation_->start();
}

void AccountScreen::setBusy(bool busy)
{
    // Repeated calls with the same value are ignored, so cover never records the overlay itself as
    // the focus to return to.
    if (busy_ == busy) return;
    busy_ = busy;
    // The cast holds because the constructor is the only place overlay_ is set, and it is set to a
    // BusyOverlay.
    auto* overlay = static_cast<BusyOverlay*>(overlay_);
    if (busy)
        overlay->cover();
    else
        overlay->uncover();
}

bool AccountScreen::showRefusal(std::exception_ptr failure, AlertOptions alert)
{
    try {
        // Rethrowing is how the exception's type is recovered from an exception_ptr.
        std::rethrow_exception(failure);
    } catch (const APIException& e) {
        // The caller's title and key stay; only the body becomes the backend's message.
        alert.body = e.userMessage();
        showAlertDialog(this, std::move(alert));
        return true;
    } catch (...) {
        // Any other failure is left to the caller, which sees it through the false.
        return false;
    }
}

void AccountScreen::go(const QString& path) const
{
    goTo(this, path);
}

void AccountScreen::back() const
{
    goBack(this);
}

void AccountScreen::leaveEndingFlow(const std::optional<QString>& path) const
{
    // Copied before navigating: if the navigation destroys this screen, its member can no longer
    // be reached, but the copy can still clear the form.
    const Reader read = this->read(); // the screen may go with the navigation
    if (path)
        go(*path);
    else
        back();
    read(multiPageFormProvider).set(NoForm());
}

void AccountScreen::mousePressEvent(QMouseEvent* event)
{
    // Only presses that no control took come here.
    event->accept();
    // The press is accepted first so it goes no further up. tapOutside is virtual, so the lock
    // screen's version also closes its menu.
    tapOutside();
}

void AccountScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // Keeps the overlay covering the whole screen at any size.
    overlay_->setGeometry(rect());
}

void AccountScreen::paintEvent(QPaintEvent*)
{
    // At 0 nothing is painted at all.
    if (painted_ <= 0) return;
    QPainter p(this);
    // At the full 0.9 the alpha is 229.
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * painted_)));
}

} // namespace vandrel
