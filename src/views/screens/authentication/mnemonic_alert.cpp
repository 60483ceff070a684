/*
 * Builds the phrase alert as a fixed-width dialog: a heading, the phrase in a tappable box, and a
 * COPY and OK row, painted on the shared dialog surface. The box and COPY both go through copy(),
 * so the clipboard always receives mnemonic_, the text given at construction. showMnemonicAlert
 * pushes the alert centred onto the overlay host of its context and returns the route.
 */
#include "views/screens/authentication/mnemonic_alert.h"

#include "platform/fire_and_forget.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "services/analytics_service.h"
#include "views/components/buttons/text_button.h"
#include "views/components/copy_to_clipboard.h"
#include "views/components/modals/dialog_surface.h"
#include "views/components/phrase_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

namespace {
constexpr int kAlertWidth = 440;
} // namespace

MnemonicAlert::MnemonicAlert(const QString& mnemonic, QWidget* parent) : QWidget(parent), mnemonic_(mnemonic)
{
    auto* title = new QLabel(QStringLiteral("Your 12-word seed phrase:"), this);
    theme::applyText(title, theme::heading());
    title->setWordWrap(true);
    // The phrase in its box; a tap copies it.
    auto* phraseText = new QLabel(mnemonic, this);
    phraseText->setWordWrap(true);
    // The label lets clicks through, so a tap anywhere on the text reaches the PhraseBox and runs
    // copy().
    phraseText->setAttribute(Qt::WA_TransparentForMouseEvents);
    theme::applyText(phraseText, theme::body().sized(17).weighted(QFont::Medium));
    auto* phrase = new PhraseBox(
        phraseText,
        {.fill = theme::color(kDarkBlackberryBackgroundColor),
         .radius = 12,
         .edge = QPen(theme::withAlpha(kRiceTextColor, 0.16), 1)},
        QMargins(theme::kGap, theme::kGap, theme::kGap, theme::kGap), [this] { copy(); }, this);
    phrase->setObjectName(QStringLiteral("MnemonicAlertPhrase"));
    phrase->setToolTip(QStringLiteral("Copy"));

    auto* copyButton = new TextButton(
        QStringLiteral("COPY"), theme::color(kSeafoamAccentColor),
        [this] {
            copy();
            // The alert keeps no Reader, so one is taken from its overlay host at tap time. The
            // analytics event is handed to fireAndForget under the name "Analytics".
            Reader read = OverlayHost::of(this).read();
            fireAndForget(logAnalyticsEvent(read, QStringLiteral("mnemonic_view_clipboard_copy")), "Analytics");
        },
        this);
    copyButton->setObjectName(QStringLiteral("AlertCopyButton"));
    auto* ok = new TextButton(
        QStringLiteral("OK"), theme::color(kSeafoamAccentColor), [this] { closeAlert(); }, this);
    ok->setObjectName(QStringLiteral("AlertOKButton"));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addStretch(1);
    buttons->addWidget(copyButton);
    buttons->addWidget(ok);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGap, theme::kGap);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(theme::kGap);
    column->addWidget(phrase);
    column->addSpacing(theme::kGapLarge - 4);
    column->addLayout(buttons);
    // Keyboard focus given to the alert goes to OK, so Enter or Space closes it.
    setFocusProxy(ok);
    setFixedWidth(kAlertWidth);
}

void MnemonicAlert::copy()
{
    copyToClipboard(this, mnemonic_, QStringLiteral("Text Copied!"));
}

void MnemonicAlert::closeAlert()
{
    OverlayRoute::closeHolding(this);
}

void MnemonicAlert::paintEvent(QPaintEvent*)
{
    paintDialogSurface(this);
}

OverlayRoute* showMnemonicAlert(QWidget* context, const QString& mnemonic, const QString& key)
{
    // The alert is created without a parent; the overlay route places it.
    auto* alert = new MnemonicAlert(mnemonic);
    // With an empty key the object name is left unset.
    if (!key.isEmpty()) alert->setObjectName(key);
    OverlayRoute* route = OverlayHost::of(context).push(alert, OverlayRoute::Placement::centre);
    route->closeWith(context);
    return route;
}

} // namespace vandrel
