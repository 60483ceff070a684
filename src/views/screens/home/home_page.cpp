#include "views/screens/home/home_page.h"

#include "constants.h"
#include "platform/register_prompt.h"
#include "platform/ui/theme.h"
#include "platform/url_launcher.h"
#include "services/networking/connectivity_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/image_button.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/modals/modal_auth_prompt.h"
#include "views/components/spinner.h"
#include "views/screens/home/empty_home.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vandrel {

namespace {

// How far a drag down from the top of the list must go to refresh it.
constexpr int kPullDistance = 80;
// Empty space after the last row, so that it scrolls clear of the floating buttons.
constexpr int kListBottomRoom = 110;

} // namespace

HomePage::HomePage(Reader read, QWidget* parent) : Screen(read, kKey, parent)
{
    pages_ = new QStackedLayout(this);
    spinnerPage_ = centredSpinnerPage();
    error_ = new QLabel(QStringLiteral("Error fetching transactions"));
    error_->setObjectName(QStringLiteral("HomeErrorKey"));
    error_->setAlignment(Qt::AlignCenter);
    theme::applyText(error_, theme::body());
    empty_ = new EmptyHome(read);
    listPage_ = buildList();
    for (QWidget* page : {spinnerPage_, static_cast<QWidget*>(error_), static_cast<QWidget*>(empty_), listPage_})
        pages_->addWidget(page);

    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &HomePage::refresh);
    }

    watch(ipfsFileProvider, &HomePage::render);
    watch(loadingIpfsFileProvider, &HomePage::render);
    watch(streamConnectivityProvider, &HomePage::render);
    watch(isUnlockedProvider, &HomePage::render);
    render();
}

QWidget* HomePage::buildList()
{
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    refreshSpinner_ = new Spinner(26, theme::color(kSeafoamAccentColor));
    refreshSpinner_->setObjectName(QStringLiteral("HomeRefreshIndicator"));
    refreshSpinner_->hide();
    pageLayout->addWidget(refreshSpinner_, 0, Qt::AlignHCenter);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("TxListKey"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageLayout->addWidget(scroll_);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    // The rows' icons line up with the cards and the title: each row keeps its own inset.
    column->setContentsMargins(theme::kGapSmall, theme::kGapLarge, theme::kGapSmall, 0);
    column->setSpacing(theme::kGap);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(theme::kGap, 0, theme::kGap, 0);
    top->setSpacing(theme::kGap);
    column->addLayout(top);

    // The strip of cards, scrolled sideways when the window is too narrow for all of them.
    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("HomeCardStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(132 + 14);
    auto* cards = new QWidget;
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::kGap);
    // A card of the strip: one of our images at its own size, which does something when tapped.
    auto card = [row](const QString& key, const QString& image, QSize size, std::function<void()> onTap) {
        auto* button = new ImageButton(image, size, ImageButton::Shape::card, std::move(onTap));
        button->setObjectName(key);
        row->addWidget(button, 0, Qt::AlignTop);
        return button;
    };
    noInternetCard_ =
        card(QStringLiteral("NoInternetCardKey"), QStringLiteral("assets/images/noInternetCard.png"), {335, 96}, {});
    accountCard_ = card(QStringLiteral("CreateAccountCardKey"), QStringLiteral("assets/images/createAccount.png"),
                        {335, 132}, [this] { showModalAuthPrompt(this, kRegisterPromptPrivateKeyBody); });
    card(QStringLiteral("WhatIsIpfsCardKey"), QStringLiteral("assets/images/whatIsIPFSCard.png"), {335, 132},
         [this] { read()(urlLauncherProvider).openUrl(QUrl(kIpfsIntroURL())); });
    row->addStretch();
    strip->setWidget(cards);
    top->addWidget(strip);

    auto* title = new QLabel(QStringLiteral("Recent Files"));
    theme::applyText(title, theme::heading());
    top->addWidget(title);

    list_ = new FileListView(read());
    list_->setFitsContents(true);
    column->addWidget(list_);

    moreSpinner_ = new Spinner(22, theme::color(kSeafoamAccentColor));
    moreSpinner_->setObjectName(QStringLiteral("HomeLoadingMoreKey"));
    moreSpinner_->hide();
    column->addWidget(moreSpinner_, 0, Qt::AlignHCenter);
    column->addSpacing(kListBottomRoom);
    // All the room left goes below the list: a stretch of weight 0 would share it with the title.
    column->addStretch(1);
    scroll_->setWidget(content);

    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &HomePage::reachedScrollEnd);
    // A drag down at the top refreshes, wherever it starts on the list.
    for (QWidget* surface : {scroll_->viewport(), list_->viewport(), content}) surface->installEventFilter(this);
    return page;
}

void HomePage::render()
{
    const AsyncValue<IpfsFileMap> files = read()(ipfsFileProvider).state();
    if (files.isLoading()) {
        pages_->setCurrentWidget(spinnerPage_);
        return;
    }
    if (files.hasError()) {
        pages_->setCurrentWidget(error_);
        return;
    }
    const bool unlocked = read()(userAuthProvider).isUnlocked();
    const IpfsFileMap& map = *files.valueOrNull();
    if (map.isEmpty()) {
        empty_->setUnlocked(unlocked);
        pages_->setCurrentWidget(empty_);
        return;
    }
    const AsyncValue<bool> online = read()(streamConnectivityProvider)->state();
    noInternetCard_->setVisible(online.hasValue() && !*online.valueOrNull());
    accountCard_->setVisible(!unlocked);
    list_->setFiles(map);
    pages_->setCurrentWidget(listPage_);
}

void HomePage::reachedScrollEnd(int value)
{
    // While a page is on its way another ask would return at once and take the indicator
    // down with it, though the page it stands for has not come yet.
    if (loadingMore_ || value < scroll_->verticalScrollBar()->maximum() || !read()(userAuthProvider).isUnlocked())
        return;
    loadingMore_ = true;
    moreSpinner_->show();
    step(
        read()(ipfsFileProvider).fetchFromBackend(false),
        [this] {
            loadingMore_ = false;
            moreSpinner_->hide();
        },
        [this](std::exception_ptr) {
            loadingMore_ = false;
            moreSpinner_->hide();
        });
}

void HomePage::refresh()
{
    // As at the end of the list: the indicator stays for the fetch already under way.
    if (refreshing_) return;
    refreshing_ = true;
    refreshSpinner_->show();
    auto done = [this] {
        refreshing_ = false;
        refreshSpinner_->hide();
    };
    step(read()(ipfsFileProvider).fetchFromBackend(), done, [done](std::exception_ptr) { done(); });
}

bool HomePage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
            scroll_->verticalScrollBar()->value() == 0)
            pullFrom_ = mouse->globalPosition();
        if (type == QEvent::MouseButtonRelease && pullFrom_) {
            const QPointF travel = mouse->globalPosition() - *pullFrom_;
            pullFrom_.reset();
            if (travel.y() >= kPullDistance && travel.y() > std::abs(travel.x())) refresh();
        }
    }
    return Screen::eventFilter(watched, event);
}

} // namespace vandrel
