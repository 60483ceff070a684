/*
 * Builds the floating create button and the dial it unfolds. The button creates, over a dark
 * layer, two entries that it places above itself. It turns its plus into a cross with a 200 ms
 * animation. It closes the dial on a second tap, a tap on the layer or Escape, and deletes the
 * layer when it does. While the dial is open, the button watches the layer's host for resizes and
 * the layer for Escape, and it runs Tab round the entries and itself. Each entry first folds the
 * dial, then runs its action or the register prompt, depending on whether the account is unlocked.
 */
#include "views/components/speed_dial_create_button.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"
#include "state/user_auth_notifier.h"
#include "views/components/modals/modal_auth_prompt.h"
#include "views/components/shared_vaults/shared_vault_core.h"
#include "views/components/upload_action.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vandrel {

namespace {

// The diameter of an entry's round image and also the entry's height, used by both sizeHint and
// paintEvent.
constexpr int kEntryDisc = 48;

// The dark layer: a tap on it (not on an entry) folds the dial; Tab from an entry goes where
// the dial says.
class SpeedDialLayer : public QWidget {
public:
    SpeedDialLayer(std::function<void()> onTap, std::function<void(bool)> onTab, QWidget* parent)
        : QWidget(parent), onTap_(std::move(onTap)), onTab_(std::move(onTab))
    {
        setObjectName(QStringLiteral("SpeedDialOverlay"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 150));
    }
    // A release that reaches the layer itself folds the dial through the callback the button
    // supplies.
    void mouseReleaseEvent(QMouseEvent*) override { onTap_(); }
    // Returning true tells Qt the Tab was handled, so Qt's own focus chain, which would lead into
    // the page under the layer, is not followed.
    bool focusNextPrevChild(bool next) override
    {
        onTab_(next);
        return true;
    }

private:
    std::function<void()> onTap_;
    std::function<void(bool)> onTab_;
};

} // namespace

SpeedDialEntry::SpeedDialEntry(const QString& label, const QString& image, std::function<void()> onPressed,
                               QWidget* parent)
    : PressableButton(std::move(onPressed), parent), image_(image)
{
    setText(label);
    setFont(theme::button().sized(13).font());
}

QSize SpeedDialEntry::sizeHint() const
{
    // The chip is the text plus 32 px of padding, then the gap, then the disc. With text 80 px
    // wide and a kGap of 8, the entry is 80 + 32 + 8 + 48 = 168 by 48.
    return {fontMetrics().horizontalAdvance(text()) + 32 + theme::kGap + kEntryDisc, kEntryDisc};
}

void SpeedDialEntry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An entry is lit when it is hovered, held down or focused from the keyboard.
    const bool lit = underMouse() || isDown() || showsFocusRing();
    const QRectF disc(width() - kEntryDisc, 0, kEntryDisc, kEntryDisc);
    const int chipWidth = fontMetrics().horizontalAdvance(text()) + 32;
    // The chip sits left of the disc, 32 high and centred vertically: in a 48 px entry its top is
    // at (48 − 32) / 2 = 8.
    const QRectF chip(disc.left() - theme::kGap - chipWidth, (height() - 32) / 2.0, chipWidth, 32);
    p.setPen(showsFocusRing() ? QPen(theme::color(kSeafoamAccentColor), 1.5) : Qt::NoPen);
    p.setBrush(lit ? theme::color(kBlackberryBackgroundColor).lighter(125) : theme::color(kBlackberryBackgroundColor));
    p.drawRoundedRect(chip, 8, 8);
    // The 1 px inset keeps the 1.5 px focus ring inside the widget.
    p.drawEllipse(disc.adjusted(1, 1, -1, -1));
    p.setPen(theme::color(kRiceTextColor));
    p.drawText(chip, Qt::AlignCenter, text());
    // The image fills the middle of the disc, 48 − 24 = 24 px square.
    paintAsset(p, disc.adjusted(12, 12, -12, -12), image_);
}

SpeedDialCreateButton::SpeedDialCreateButton(Reader read, QWidget* parent)
    : PressableButton([this] { setOpen(!isOpen()); }, parent), read_(read)
{
    setObjectName(kKey);
    setToolTip(QStringLiteral("Create"));
    turn_.setDuration(200);
    turn_.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step repaints the button, which reads the angle in paintEvent.
    connect(&turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

SpeedDialCreateButton::~SpeedDialCreateButton()
{
    // The layer belongs to the host, not to this button, so without this delete it would outlive
    // the button. The delete does nothing when the dial is closed.
    delete overlay_;
}

void SpeedDialCreateButton::setOpen(bool open)
{
    // Without this early return, a repeated call would restart the turn or build a second layer.
    if (open == isOpen()) return;
    turn_.setStartValue(open ? 0.0 : 90.0);
    turn_.setEndValue(open ? 90.0 : 0.0);
    turn_.start();
    if (open) {
        openOverlay();
        return;
    }
    // The focused entry goes with the layer: the focus comes back to the button, with its ring
    // when it was on the entry from the keyboard.
    const auto* focused = qobject_cast<const PressableButton*>(window()->focusWidget());
    if (focused && overlay_->isAncestorOf(focused))
        setFocus(focused->showsFocusRing() ? Qt::TabFocusReason : Qt::OtherFocusReason);
    // The filter on the layer goes away with the layer; the filter on the host must be removed by
    // hand.
    overlay_->parentWidget()->removeEventFilter(this);
    // The fold is often asked for from inside an event of the layer or of one of its entries.
    // Deferring the delete keeps that handler from running on a deleted widget.
    overlay_->deleteLater();
    overlay_ = nullptr;
}

bool SpeedDialCreateButton::focusNextPrevChild(bool next)
{
    if (!overlay_) return PressableButton::focusNextPrevChild(next);
    // The open dial is the entries and this button over the layer: Tab goes round them, not to
    // the page under the layer.
    QList<QWidget*> chain;
    for (SpeedDialEntry* entry : overlay_->findChildren<SpeedDialEntry*>(Qt::FindDirectChildrenOnly))
        chain.append(entry);
    chain.append(this);
    const qsizetype count = chain.size();
    const qsizetype at = chain.indexOf(window()->focusWidget());
    // Adding count − 1 instead of subtracting 1 keeps the value non-negative before the modulo.
    // With two entries and the button, count is 3. Back from the first entry gives (0 + 2) % 3 =
    // 2, the button. Forward from the button gives (2 + 1) % 3 = 0. Focus outside the chain lands
    // on its first or last member.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SpeedDialCreateButton::openOverlay()
{
    // The layer covers the button's parent, or the window when the button has no parent.
    QWidget* host = parentWidget() ? parentWidget() : window();
    overlay_ = new SpeedDialLayer([this] { setOpen(false); }, [this](bool next) { focusNextPrevChild(next); }, host);
    auto* vault = new SpeedDialEntry(
        QStringLiteral("CREATE VAULT"), QStringLiteral("assets/icons/greenFolderIcon.png"),
        [this] { choose([this] { fireAndForget(createSharedVault(this, read_), "Creating a shared vault"); }); },
        overlay_);
    vault->setObjectName(QStringLiteral("CreateSharedVaultKey"));
    auto* files = new SpeedDialEntry(
        QStringLiteral("ADD FILES"), QStringLiteral("assets/icons/greenFileIcon.png"),
        [this] { choose([this] { fireAndForget(decidePressAction(read_, this), "Adding files"); }); }, overlay_);
    files->setObjectName(QStringLiteral("AddFilesButtonKey"));
    overlay_->setGeometry(host->rect());
    placeEntries();
    overlay_->show();
    // The button stays above the layer, so it can still be pressed to fold the dial.
    raise();
    // The host is watched so the layer follows its resizes, and the layer is watched for Escape.
    host->installEventFilter(this);
    overlay_->installEventFilter(this);
    // The entry nearest the button gets the focus, given as a Tab, the reason PressableButton
    // reads for its ring.
    files->setFocus(Qt::TabFocusReason);
}

void SpeedDialCreateButton::placeEntries()
{
    // Upwards from the button, in the order they are listed, the last one nearest to it.
    const QList<SpeedDialEntry*> entries = overlay_->findChildren<SpeedDialEntry*>(Qt::FindDirectChildrenOnly);
    // The button's top-right corner in the host's coordinates is where the entries are stacked
    // from.
    const QPoint corner = mapTo(overlay_->parentWidget(), QPoint(width(), 0));
    int bottom = corner.y() - theme::kGapSmall;
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        SpeedDialEntry* entry = entries[i];
        const QSize size = entry->sizeHint();
        // The offset lines each disc's centre up with the button's centre. For a 56 px button the
        // offset is (56 − 48) / 2 = 4, so the entry ends 4 px left of the button's right edge.
        const int right = corner.x() - (width() - kEntryDisc) / 2;
        entry->setGeometry(right - size.width(), bottom - size.height(), size.width(), size.height());
        bottom -= size.height() + theme::kGap;
    }
}

bool SpeedDialCreateButton::eventFilter(QObject* watched, QEvent* event)
{
    // A resized host resizes the layer and restacks the entries above the button's new place.
    if (overlay_ && watched == overlay_->parentWidget() && event->type() == QEvent::Resize) {
        overlay_->setGeometry(overlay_->parentWidget()->rect());
        placeEntries();
    }
    // Escape reaching either watched widget folds the dial and is consumed.
    if (overlay_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        setOpen(false);
        return true;
    }
    return PressableButton::eventFilter(watched, event);
}

void SpeedDialCreateButton::choose(std::function<void()> whenUnlocked)
{
    // The dial folds before the action runs or the prompt opens, so neither appears over the dark
    // layer.
    setOpen(false);
    if (read_(userAuthProvider).isUnlocked())
        whenUnlocked();
    else
        showModalAuthPrompt(this, kRegisterBody);
}

void SpeedDialCreateButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(4, 4, -4, -4);
    QColor fill = theme::color(kSeafoamAccentColor);
    if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(110);
    p.setPen(showsFocusRing() ? QPen(theme::color(kRiceTextColor), 2) : Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(disc);
    const qreal angle =
        turn_.state() == QAbstractAnimation::Running ? turn_.currentValue().toReal() : (isOpen() ? 90.0 : 0.0);
    const qreal side = disc.width() * 0.5;
    p.translate(disc.center());
    p.rotate(angle);
    // Half way through its quarter turn the plus becomes the cross.
    paintAsset(p, QRectF(-side / 2, -side / 2, side, side),
               angle >= 45 ? QStringLiteral("close") : QStringLiteral("add"),
               theme::color(kDarkBlackberryBackgroundColor));
}

} // namespace vandrel
