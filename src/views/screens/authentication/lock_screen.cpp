/*
 * Builds the lock screen, which unlocks one of the accounts saved here with its password, together
 * with the account menu used to pick the account. AccountMenu is a chevron row that opens a panel
 * of MenuRows placed under it. The panel is a child of the screen, so it lies over the controls
 * below, and an event filter keeps the arrow keys, Tab and Escape inside it while it is open.
 * LockScreen reads the saved names once when it is built and passes them, with the selected name,
 * to the menu. It runs unlock and forgetSavedUser as guarded steps, then either routes on or shows
 * the backend's refusal.
 */
#include "views/screens/authentication/lock_screen.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/pressable_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/inputs/input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/screens/authentication/login_route.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vandrel {

namespace {
// The height of the closed face and of every row in the list.
constexpr int kRowHeight = 44;

// The names the menu offers: the accounts saved here while locked, else one empty entry.
QStringList offeredAccounts(const UserAuthNotifier& auth)
{
    // When the auth state is not locked, the list holds one empty name, so the menu always has an
    // entry.
    return auth.isLocked() ? auth.asLockedUserAuth().usernames() : QStringList{QString()};
}

// A name of the list, or the closed list's face when it carries a chevron.
class MenuRow : public PressableButton {
public:
    MenuRow(const QString& name, bool chevron, std::function<void()> onPressed, QWidget* parent)
        : PressableButton(std::move(onPressed), parent), chevron_(chevron)
    {
        setText(name);
        // The closed face is set in DemiBold; the rows of the list use the normal weight.
        setFont(theme::textFont(16, chevron ? QFont::DemiBold : QFont::Normal));
        setMinimumHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setChecked(bool checked)
    {
        checked_ = checked;
        update();
    }
    // A 200-pixel width hint; the Expanding policy lets the layout widen it.
    QSize sizeHint() const override { return {200, kRowHeight}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        // The closed face always has a border, which turns accent-coloured and 2 pixels wide under
        // focus. A list row gets only a rounded highlight, stronger for focus than for hover.
        if (chevron_) {
            p.setPen(QPen(hasFocus() ? theme::color(kSeafoamAccentColor) : theme::withAlpha(kRiceTextColor, 0.28),
                          hasFocus() ? 2 : 1));
            p.setBrush(theme::withAlpha(kRiceTextColor, underMouse() ? 0.08 : 0.04));
            p.drawRoundedRect(r, 10, 10);
        } else if (hasFocus() || underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme::withAlpha(kRiceTextColor, hasFocus() ? 0.14 : 0.08));
            p.drawRoundedRect(r.adjusted(4, 2, -4, -2), 8, 8);
        }
        // The text is inset 14 pixels at the left and 40 or 36 at the right, leaving room for the
        // 22-pixel mark drawn 34 pixels in from the right edge.
        const QRectF textRect = r.adjusted(14, 0, chevron_ ? -40 : -36, 0);
        p.setPen(theme::color(kRiceTextColor));
        p.setFont(font());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
        // The face shows the chevron; a list row shows a tick only when it is checked.
        const QString mark = chevron_ ? QStringLiteral("expand_more") : checked_ ? QStringLiteral("check") : QString();
        if (!mark.isEmpty())
            paintAsset(p, QRectF(r.right() - 34, r.center().y() - 11, 22, 22), mark,
                       chevron_ ? theme::color(kRiceTextColor) : theme::color(kSeafoamAccentColor));
    }

private:
    bool chevron_;
    bool checked_ = false;
};

// The open list's panel: raised, rounded, over the controls below the account button.
class MenuPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(theme::withAlpha(kRiceTextColor, 0.12), 1));
        p.setBrush(theme::color(kBlackberryBackgroundColor));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    void mousePressEvent(QMouseEvent*) override {} // a press between the rows stays in the list
};
} // namespace

AccountMenu::AccountMenu(std::function<void(const QString&)> onChosen, QWidget* parent)
    : QWidget(parent), onChosen_(std::move(onChosen))
{
    // Pressing the face opens the panel or, when it is open, closes it.
    button_ = new MenuRow(
        QString(), true, [this] { isOpen() ? close() : open(); }, this);
    button_->setObjectName(QStringLiteral("LockScreenUserMenu"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    // Focus given to the menu goes to its face.
    setFocusProxy(button_);

    // Over the screen's other controls, so a child of the screen rather than of this row.
    list_ = new MenuPanel(parent);
    list_->setObjectName(QStringLiteral("LockScreenUserMenuList"));
    // Constructed with list_ as its parent, the layout is installed on it; later code reaches it
    // through list_->layout().
    new QVBoxLayout(list_);
    list_->layout()->setContentsMargins(4, 4, 4, 4);
    list_->layout()->setSpacing(0);
    // The filter sees key presses on the panel and, once added in open, on each row.
    list_->installEventFilter(this);
    list_->hide();
}

// Replaces the names and the face's text and closes an open panel; the rows themselves are rebuilt
// at the next open.
void AccountMenu::setAccounts(const QStringList& usernames, const QString& selected)
{
    accounts_ = usernames;
    selected_ = selected;
    button_->setText(selected);
    button_->update();
    close();
}

bool AccountMenu::isOpen() const
{
    return list_->isVisible();
}

void AccountMenu::open()
{
    // The old rows are deleted on every open, so the panel always shows the current accounts_;
    // deleting a child also removes it from the layout.
    qDeleteAll(list_->findChildren<MenuRow*>(Qt::FindDirectChildrenOnly));
    MenuRow* current = nullptr;
    for (const QString& name : accounts_) {
        auto* row = new MenuRow(
            name, false,
            [this, name] {
                close();
                onChosen_(name);
            },
            list_);
        row->setObjectName(QStringLiteral("LockScreenUserMenuItem") + name);
        row->setChecked(name == selected_);
        row->installEventFilter(this);
        list_->layout()->addWidget(row);
        // When names repeat, every matching row is ticked, but only the first one takes the focus.
        if (name == selected_ && !current) current = row;
    }
    // Placed before it is shown so it appears under the face; raise puts it above the screen's
    // other children.
    place();
    list_->raise();
    list_->show();
    if (current) current->setFocus(Qt::OtherFocusReason);
}

void AccountMenu::close()
{
    if (!list_->isVisible()) return;
    // Read before hide drops the focus. The face takes the focus back only if it was inside the
    // panel, so a close caused by a tap elsewhere leaves the focus alone.
    const bool hadFocus = list_->isAncestorOf(QApplication::focusWidget());
    list_->hide();
    if (hadFocus) button_->setFocus(Qt::OtherFocusReason);
}

void AccountMenu::place()
{
    // The panel's parent is the screen, so the point 4 pixels under this row is mapped into the
    // screen's coordinates. For example, a 300 by 44 menu at (40, 200) puts the panel at (40,
    // 248), 300 wide and as high as its rows need. mapTo requires that parent to be an ancestor of
    // the menu.
    const QPoint below = mapTo(list_->parentWidget(), QPoint(0, height() + 4));
    list_->setGeometry(QRect(below, QSize(width(), list_->layout()->sizeHint().height())));
}

void AccountMenu::resizeEvent(QResizeEvent*)
{
    // Keeps an open panel aligned and as wide as the menu.
    if (isOpen()) place();
}

bool AccountMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const QList<MenuRow*> rows = list_->findChildren<MenuRow*>(Qt::FindDirectChildrenOnly);
    // at is -1 when the focus is on none of the rows.
    const int at = int(rows.indexOf(static_cast<MenuRow*>(QApplication::focusWidget())));
    switch (key) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // The keyboard stays in the open list.
        if (rows.isEmpty()) return true;
        const bool down = key == Qt::Key_Down || key == Qt::Key_Tab;
        const int count = int(rows.size());
        // Adding count - 1 instead of subtracting 1 keeps the index non-negative. With 3 rows:
        // moving down from 2 gives (2 + 1) % 3 = 0, and moving up from 0 gives (0 + 2) % 3 = 2.
        // With no row focused, the move starts from row 0.
        rows[((at < 0 ? 0 : at) + (down ? 1 : count - 1)) % count]->setFocus(Qt::TabFocusReason);
        return true;
    }
    default:
        // Other keys go on to the row as usual.
        return QWidget::eventFilter(watched, event);
    }
}

LockScreen::LockScreen(Reader read, QWidget* parent) : AccountScreen(read, kKey, parent)
{
    addTitle(QStringLiteral("Login"));
    auto* choose = new QLabel(QStringLiteral("Choose an account"), this);
    theme::applyText(choose, theme::hint());
    column()->addWidget(choose);

    // Choosing a name makes it the selected one and reloads the menu, which updates the face and
    // closes the panel.
    menu_ = new AccountMenu(
        [this](const QString& name) {
            selected_ = name;
            loadAccounts();
        },
        this);
    auto* remove = new RoundedIconButton(
        QStringLiteral("close"), [this] { confirmRemoval(); }, Qt::transparent, 44, this);
    remove->setObjectName(QStringLiteral("LockScreenLogoutButton"));
    remove->setToolTip(QStringLiteral("Remove this saved user"));
    auto* accountRow = new QHBoxLayout;
    accountRow->setContentsMargins(0, 0, 0, 0);
    accountRow->setSpacing(theme::kGapSmall);
    accountRow->addWidget(menu_, 1);
    accountRow->addWidget(remove);
    column()->addLayout(accountRow);

    // Every change of text is kept in typedPassword_, which submit sends.
    password_ = new InputField(
        QStringLiteral("Enter Password"), [this](const QString& text) { typedPassword_ = text; },
        QStringLiteral("ViewMneumonicEnterPasswordKey"),
        {.keyboardType = KeyboardType::visiblePassword,
         .obscureText = true,
         // The last field of an unlock screen: Enter unlocks.
         .onFieldSubmitted = [this](const QString&) { submit(); },
         .onTap = [this] { dim(); },
         .textInputAction = TextInputAction::go},
        this);
    column()->addSpacing(theme::kGapSmall);
    column()->addWidget(password_);

    column()->addSpacing(theme::kGap);
    addButtonRow(quietPill(
                     QStringLiteral("Forgot Password"), QString(), [this] { go(routes::passwordReset); }, this),
                 accentPill(
                     QStringLiteral("Submit"), QStringLiteral("LockScreenSubmitButton"), [this] { submit(); }, this));

    // Read once, as the screen is built: a locked account always has at least one name.
    accounts_ = offeredAccounts(read(userAuthProvider));
    // QStringList::value returns an empty string for a missing index instead of failing.
    selected_ = accounts_.value(0);
    loadAccounts();
}

void LockScreen::loadAccounts()
{
    menu_->setAccounts(accounts_, selected_);
}

void LockScreen::tapOutside()
{
    // The panel is a separate child of the screen, so the base class's tap handling alone would
    // leave it open.
    menu_->close();
    AccountScreen::tapOutside();
}

void LockScreen::submit()
{
    if (isBusy()) return; // one unlock at a time
    setBusy(true);
    // The password and name are read when the step starts; the outcome picks the route.
    step(
        read()(userAuthProvider).unlock(typedPassword_, selected_),
        [this](LoginOutcome outcome) {
            setBusy(false);
            go(routeAfter(outcome));
        },
        [this](std::exception_ptr failure) {
            setBusy(false);
            // Another failure leaves the screen as it was.
            showRefusal(failure, {.key = QStringLiteral("UnlockFailureAlert")});
        });
}

void LockScreen::confirmRemoval()
{
    // The dialog closes with the screen, so its answer never reaches a screen that has gone.
    showAlertDialog(this, {.title = QStringLiteral("Are you sure you want to remove this saved user?"),
                           .isChoice = true,
                           .onPressed = [this, name = selected_] { forgetSavedUser(name); }});
}

void LockScreen::forgetSavedUser(const QString& username)
{
    // Runs only while the screen lives; a false result means nothing was removed and changes
    // nothing.
    step(
        read()(userAuthProvider).forgetSavedUser(username),
        [this](bool removed) {
            if (!removed) return; // nothing saved is shown: there is no one to remove
            // "/" leads back here while names remain, and the router keeps a screen it is already on.
            accounts_ = offeredAccounts(read()(userAuthProvider));
            selected_ = accounts_.value(0);
            // Both the kept copy and the field are emptied, so no password carries over to the
            // next name.
            typedPassword_.clear();
            password_->setText(QString());
            loadAccounts();
            go(routes::home);
        },
        [this](std::exception_ptr failure) {
            // The account stays saved and shown as it was.
            showRefusal(failure, {.title = QStringLiteral("Could not remove the saved user"),
                                  .key = QStringLiteral("RemoveSavedUserFailureAlert")});
        });
}

} // namespace vandrel
