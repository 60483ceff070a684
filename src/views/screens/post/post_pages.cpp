/*
 * Builds two screens shown after a file is stored: a success page and a confirmation page that
 * comes before sending. The success page watches the most recent IPFS file, and on each change
 * render swaps the first of its next-step actions between a loading spinner and a COMPARE button.
 * It inserts that action into the actions_ row built in the constructor. Its Don't Show Again
 * button reads the global device settings, writes them back with the success page hidden, and goes
 * home. The confirmation page holds no state: a back button, a link to the tour and a round next
 * button.
 */
#include "views/screens/post/post_pages.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "services/analytics_service.h"
#include "services/hive_service.h"
#include "state/ipfs_file_notifier.h"
#include "views/components/buttons/detail_action_button.h"
#include "views/components/buttons/image_button.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/buttons/text_button.h"
#include "views/components/centred_column.h"
#include "views/components/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

namespace {

// Shared by both pages: a centred, word-wrapped label styled by the given look.
QLabel* text(const QString& words, const theme::TextLook& look)
{
    auto* label = new QLabel(words);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    theme::applyText(label, look);
    return label;
}

} // namespace

// Takes the place in the actions row where the COMPARE button goes until the upload's status
// allows that button.
CircleButtonLoading::CircleButtonLoading(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CircleButtonLoading"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new Spinner(30, theme::color(kSeafoamAccentColor)), 0, Qt::AlignHCenter);
    column->addWidget(text(QStringLiteral("Loading..."), theme::caption()));
}

PostSuccessPage::PostSuccessPage(Reader read, QWidget* parent) : Screen(read, kKey, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge * 2, theme::kGapLarge, theme::kGapLarge);
    column->setSpacing(theme::kGap);
    column->addStretch();
    column->addWidget(text(QStringLiteral("Congrats!"), theme::title().sized(34)));
    column->addWidget(text(QStringLiteral("You have stored your file securely on IPFS."), theme::body()));
    column->addSpacing(theme::kGapLarge);
    column->addWidget(text(QStringLiteral("Next Steps"), theme::heading()));
    // Spread across a readable width, not across a wide window.
    auto* actionsRow = new QWidget;
    // Kept as a member so that render can insert the first action into this row later.
    actions_ = new QHBoxLayout(actionsRow);
    actions_->setContentsMargins(0, 0, 0, 0);
    // Two leading stretches, because render inserts its action at index 1, between them. The row
    // then reads stretch, action, stretch, SEND, stretch, COPY, stretch, so the three actions are
    // spread evenly.
    actions_->addStretch();
    actions_->addStretch();
    actions_->addWidget(
        new DetailActionButton(QStringLiteral("SEND"), QStringLiteral("assets/icons/sendGreenIcon.png"), [] {}));
    actions_->addStretch();
    actions_->addWidget(
        new DetailActionButton(QStringLiteral("COPY"), QStringLiteral("assets/icons/relinkGreenIcon.png"), [] {}));
    actions_->addStretch();
    column->addLayout(centredColumn(actionsRow, 640));
    column->addStretch();

    auto* bottom = new QHBoxLayout;
    auto* dontShow =
        new TextButton(QStringLiteral("Don't Show Again"), theme::color(kRiceTextColor), [this] { dontShowAgain(); });
    dontShow->setObjectName(QStringLiteral("DontShowKey"));
    auto* ok = new PillButton(
        {.color = theme::color(kSeafoamAccentColor), .label = QStringLiteral("OK"), .width = 120, .onTap = [this] {
             goTo(this, routes::home);
         }});
    ok->setObjectName(QStringLiteral("NextButtonKey"));
    bottom->addWidget(dontShow);
    bottom->addStretch();
    bottom->addWidget(ok);
    column->addLayout(bottom);

    // render runs again whenever the most recent file changes. The direct call fills the first
    // action before the page is first shown.
    watch(mostRecentIpfsFileProvider, &PostSuccessPage::render);
    render();
}

void PostSuccessPage::render()
{
    // Once for each time the page is built anew, not for each repaint: a spinner on it
    // repaints it sixty times a second.
    logPageView(read(), QStringLiteral("landingPage"));
    const std::optional<IpfsFile> latest = read()(mostRecentIpfsFileProvider).value();
    // Without an upload yet there is nothing to compare: the spinner stands in for the button.
    const QString status = latest ? ipfsFileStatusToString(*latest) : QStringLiteral("initiated");
    // An error and a not-yet-started upload both show the spinner; any other status shows COMPARE.
    const bool waiting = status == u"error" || status == u"initiated";
    // The "waiting" property records which kind of widget is in place. A change that keeps the
    // same kind leaves that widget alone instead of rebuilding it.
    if (firstAction_ && firstAction_->property("waiting").toBool() == waiting) return;
    // The old widget is deleted through the event loop, while the new one takes index 1 at once.
    if (firstAction_) firstAction_->deleteLater();
    firstAction_ = waiting ? static_cast<QWidget*>(new CircleButtonLoading)
                           : new DetailActionButton(QStringLiteral("COMPARE"),
                                                    QStringLiteral("assets/icons/compareGreenIcon.png"), [] {});
    firstAction_->setProperty("waiting", waiting);
    actions_->insertWidget(1, firstAction_);
}

void PostSuccessPage::dontShowAgain()
{
    // A copy of the Reader is captured so that the callback can reach the service through it once
    // the settings arrive.
    const Reader read = this->read();
    step(read(hiveServiceProvider).getGlobalDeviceSettings(), [this, read](const GlobalDeviceSettings& settings) {
        // The write is started but not awaited: navigation home follows straight after, without
        // waiting for the write to finish.
        fireAndForget(
            read(hiveServiceProvider).writeGlobalDeviceSettings(settings.copyWith({.hideCreateSuccess = true})),
            "Keeping the success page hidden");
        goTo(this, routes::home);
    });
}

// Holds no state and is never re-rendered, so it passes an empty key to Screen.
ConfirmationPage::ConfirmationPage(Reader read, QWidget* parent) : Screen(read, QString(), parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapLarge);
    auto* back = new ImageButton(QStringLiteral("assets/icons/backButtonRound.png"), 44, [this] { goBack(this); });
    back->setObjectName(QStringLiteral("ConfirmationBackKey"));
    back->setToolTip(QStringLiteral("Back"));
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addStretch();
    auto* middle = new QWidget;
    auto* words = new QVBoxLayout(middle);
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(theme::kGap);
    words->addWidget(text(QStringLiteral("You're ready to send a secure file"), theme::title()));
    words->addWidget(
        text(QStringLiteral("A hashprint creates a fingerprint of your file on the blockchain so that it can "
                            "be verified by the person with whom you are sharing. Your actual file will "
                            "always remain private."),
             theme::body()));
    auto* learn = new TextButton(QStringLiteral("Learn More."), theme::color(kSeafoamAccentColor),
                                 [this] { goTo(this, routes::tour); });
    learn->setObjectName(QStringLiteral("LearnMoreKey"));
    words->addWidget(learn, 0, Qt::AlignHCenter);
    column->addLayout(centredColumn(middle, 560));
    column->addStretch();
    auto* next = new RoundedIconButton(
        QStringLiteral("assets/icons/nextArrow.png"), [] {}, theme::color(kSeafoamAccentColor), 56);
    next->setObjectName(QStringLiteral("NextToPostKey"));
    column->addWidget(next, 0, Qt::AlignRight);
}

} // namespace vandrel
