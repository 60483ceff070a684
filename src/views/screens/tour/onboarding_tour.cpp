/*
 * Runs the onboarding tour that shows the account's recovery phrase and makes the user confirm
 * they copied it. OnboardingTour shows a spinner, builds the tour pages in a coroutine, and then
 * swaps in a Tour or an error message. MnemonicPage keeps its own index in the shared
 * disabled-pages list until its box is ticked, which blocks moving past it. Clicking the phrase
 * copies it, and clicking the label ticks the box. Finishing the tour logs an analytics event and
 * goes to the home route.
 */
#include "views/screens/tour/onboarding_tour.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "routes.h"
#include "services/analytics_service.h"
#include "state/user_auth_notifier.h"
#include "utils/exceptions.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/copy_to_clipboard.h"
#include "views/components/phrase_box.h"
#include "views/components/spinner.h"
#include "views/screens/tour/tour.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vandrel {

namespace {
// Analytics event logged each time the phrase is copied, by the button or by clicking the text.
const QString kCopyEvent = QStringLiteral("mnemonic_clipboard_copy");

// A box large enough to find at a glance, drawn in the client's colours.
class ConfirmBox : public QCheckBox {
public:
    // A fixed 26 by 26 square; paintEvent draws the whole box, so no style indicator is used.
    ConfirmBox() { setFixedSize(26, 26); }

protected:
    // The whole widget is clickable, not just the style's indicator area.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset 2 pixels so the pen is not clipped at the widget edge.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        const QColor accent = theme::color(kSeafoamAccentColor);
        // Focus takes precedence: a 2-pixel accent outline. Otherwise an accent outline when
        // checked and a hint-grey one when not, both 1.5 pixels.
        p.setPen(hasFocus() ? QPen(accent, 2) : QPen(isChecked() ? accent : theme::hintColor(), 1.5));
        p.setBrush(isChecked() ? accent : QColor(Qt::transparent));
        p.drawRoundedRect(box, 6, 6);
        // The tick is drawn in the background colour over the accent fill, inset 3 pixels inside
        // the box.
        if (isChecked())
            paintAsset(p, box.adjusted(3, 3, -3, -3), QStringLiteral("check"),
                       theme::color(kDarkBlackberryBackgroundColor));
    }
};
} // namespace

// ----- MnemonicPage -----------------------------------------------------------------------

MnemonicPage::MnemonicPage(Reader read, int pageIndex, const QString& phrase, QWidget* parent)
    : QWidget(parent), read_(read), pageIndex_(pageIndex), disabledPages_(read(disabledPagesProvider)),
      phrase_(new QLabel(phrase)), confirm_(new ConfirmBox)
{
    // Held from the start: Next and dragging stay off until the box is ticked.
    disabledPages_->update([this](QList<int> pages) {
        // Adding only when absent keeps the index from appearing twice in the shared list.
        if (!pages.contains(pageIndex_)) pages.append(pageIndex_);
        return pages;
    });

    auto* column = new QWidget(this);

    auto* title = new QLabel(QStringLiteral("Important!"), column);
    theme::applyText(title, theme::title().sized(36));
    auto* text = new QLabel(
        QStringLiteral("Copy the 12 word phrase below and store in a safe place. This is your Secret Phrase that you "
                       "need to access your account data. If lost, ALL your encrypted uploads will lose connection to "
                       "their associated file. "),
        column);
    theme::applyText(text, theme::body());
    text->setWordWrap(true);

    phrase_->setObjectName(QStringLiteral("MnemonicSelectKey"));
    theme::applyText(phrase_, theme::body().sized(20).weighted(QFont::Medium).coloured(Qt::white));
    phrase_->setWordWrap(true);
    phrase_->setAlignment(Qt::AlignCenter);
    // The label's own menu then offers copy and select-all, nothing else.
    phrase_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    phrase_->setCursor(Qt::PointingHandCursor);
    phrase_->setToolTip(QStringLiteral("Click to copy"));
    // The event filter lets a click on the phrase copy it; see eventFilter.
    phrase_->installEventFilter(this);
    auto* box = new PhraseBox(phrase_,
                              {.fill = theme::color(kBlackberryBackgroundColor),
                               .radius = 14,
                               .edge = QPen(theme::withAlpha(kCanaryAccentColor, 0.5), 1)},
                              QMargins(theme::kGapLarge, 20, theme::kGapLarge, 20), {}, column);

    auto* copy = new PillButton({.color = theme::color(kSeafoamAccentColor),
                                 .label = QStringLiteral("Copy"),
                                 .height = 44,
                                 .width = 140,
                                 .onTap = [this] { copyPhrase(); }},
                                column);
    copy->setObjectName(QStringLiteral("MnemonicCopyKey"));

    // The box is created in the initializer list; reparenting here places it in the column
    // alongside its label.
    confirm_->setParent(column);
    confirm_->setObjectName(QStringLiteral("ConfirmMnemonicCopyKey"));
    confirm_->setCursor(Qt::PointingHandCursor);
    // Every tick or untick, from the box or from a label click, goes through confirmationChanged.
    connect(confirm_, &QCheckBox::toggled, this, &MnemonicPage::confirmationChanged);
    auto* confirmLabel = new QLabel(QStringLiteral("I confirm I copied this phrase down"), column);
    theme::applyText(confirmLabel, theme::body().weighted(QFont::Medium));
    confirmLabel->setWordWrap(true);
    confirmLabel->setCursor(Qt::PointingHandCursor);
    // The buddy lets the label's mnemonic, if it has one, focus the box; clicks are handled
    // separately by the filter.
    confirmLabel->setBuddy(confirm_);
    // The label ticks the box too, as a checkbox's own text would.
    confirmLabel->installEventFilter(this);
    confirmLabel->setObjectName(QStringLiteral("ConfirmMnemonicCopyLabel"));

    auto* confirmRow = new QHBoxLayout;
    confirmRow->setSpacing(theme::kGap - 4);
    confirmRow->addWidget(confirm_, 0, Qt::AlignVCenter);
    confirmRow->addWidget(confirmLabel, 1);

    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(title);
    rows->addSpacing(theme::kGap);
    rows->addWidget(text);
    rows->addSpacing(theme::kGapLarge);
    rows->addWidget(box);
    rows->addSpacing(theme::kGap);
    rows->addWidget(copy, 0, Qt::AlignHCenter);
    rows->addSpacing(theme::kGapLarge);
    rows->addLayout(confirmRow);

    // layOutTourPage places the column on the page in the tour's common frame.
    layOutTourPage(this, column);
}

void MnemonicPage::copyPhrase()
{
    // The analytics event runs detached, and the copy happens whether or not it succeeds.
    fireAndForget(logAnalyticsEvent(read_, kCopyEvent), "Analytics");
    copyToClipboard(this, phrase_->text());
}

void MnemonicPage::confirmationChanged(bool confirmed)
{
    // Removes all copies of the index first, so the list ends with exactly one entry while
    // unconfirmed and none once confirmed. For example, [0] with a tick becomes [], and an untick
    // brings back [0].
    disabledPages_->update([this, confirmed](QList<int> pages) {
        pages.removeAll(pageIndex_);
        if (!confirmed) pages.append(pageIndex_);
        return pages;
    });
}

bool MnemonicPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only mouse releases matter; every other event goes through the normal filter path.
    if (event->type() != QEvent::MouseButtonRelease) return QWidget::eventFilter(watched, event);
    auto* e = static_cast<QMouseEvent*>(event);
    // Right and middle releases pass through untouched, so the phrase label's context menu still
    // works.
    if (e->button() != Qt::LeftButton) return false;
    if (watched == phrase_) {
        // A click copies; a drag that selected part of the phrase leaves the selection alone.
        if (!phrase_->hasSelectedText()) copyPhrase();
        // Not consumed, so the label finishes its own selection handling after the copy.
        return false;
    }
    // The only other watched object is the confirm label. toggle emits toggled, which reaches
    // confirmationChanged, and the release is consumed.
    confirm_->toggle();
    return true;
}

// ----- OnboardingTour ---------------------------------------------------------------------

OnboardingTour::OnboardingTour(Reader read, QWidget* parent) : Screen(read, kKey, parent), content_(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A spinner fills the screen until the pages are built; replaceContent later swaps it out.
    replaceContent(centredSpinnerPage(50, 2400));
    // A failed build replaces the spinner with the error text, so the user never sees a half-built
    // tour.
    step(
        handleOnBoardingWidgets(read, this), [this](QList<QWidget*> pages) { showPages(pages); },
        [this](std::exception_ptr failure) { showFailure(failure); });
}

QCoro::Task<QList<QWidget*>> OnboardingTour::handleOnBoardingWidgets(Reader read, QWidget* owner)
{
    // Requires an unlocked account; the phrase shown is that account's dek().
    const QString phrase = read(userAuthProvider).asUnlockedUserAuth().dek();
    // Index 0 matches this page's position in the tour, which is the index MnemonicPage keeps in
    // the disabled-pages list.
    co_return QList<QWidget*>{new MnemonicPage(read, 0, phrase, owner)};
}

void OnboardingTour::showPages(const QList<QWidget*>& pages)
{
    Reader read = this->read();
    // Finishing the tour logs the success event without waiting for it, then navigates home.
    auto* tour = new Tour(
        read, pages,
        [this, read] {
            fireAndForget(logAnalyticsEvent(read, QStringLiteral("mnemonic_onboarding_success")), "Analytics");
            goTo(this, routes::home);
        },
        this);
    replaceContent(tour);
    // Keyboard focus given to the screen passes to the tour.
    setFocusProxy(tour);
}

void OnboardingTour::showFailure(std::exception_ptr failure)
{
    // The message comes from the app's own Exception type when possible, and from what() for other
    // standard exceptions.
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("OnboardingErrorKey"));
    theme::applyText(text, theme::body());
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    replaceContent(text);
}

void OnboardingTour::replaceContent(QWidget* content)
{
    // Null only before the first call. hide removes the old content from view at once; deleteLater
    // defers its destruction until control returns to the event loop, so content replaced from
    // inside one of its own callbacks still exists while that callback finishes.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    layout()->addWidget(content);
}

} // namespace vandrel
