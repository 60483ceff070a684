/*
 * Builds the welcome screen: a round back arrow, a title and tagline, an underlined link that
 * opens the home page through the URL launcher, and a row pairing LOG IN with SIGN UP. Each pill
 * only navigates.
 */
#include "views/screens/authentication/landing_page.h"

#include "constants.h"
#include "platform/ui/theme.h"
#include "platform/url_launcher.h"
#include "routes.h"
#include "services/analytics_service.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/buttons/text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace vandrel {

LandingPage::LandingPage(Reader read, QWidget* parent) : AccountScreen(read, kKey, parent)
{
    auto* backButton = new RoundedIconButton(
        QStringLiteral("assets/icons/backButtonRound.png"), [this] { back(); }, Qt::transparent, 44, this);
    backButton->setToolTip(QStringLiteral("Back"));
    setBackButton(backButton);

    addTitle(QStringLiteral("Welcome"));
    auto* tagline = new QLabel(QStringLiteral("Protect your Mission Critical Files."), this);
    tagline->setWordWrap(true);
    theme::applyText(tagline, theme::body().sized(18));
    column()->addWidget(tagline);

    auto* howItWorks = new TextButton(
        QStringLiteral("See how it all works."), theme::color(kMintAccentColor),
        [read] { read(urlLauncherProvider).openUrl(QUrl(kHomePageURL())); }, this);
    howItWorks->setObjectName(QStringLiteral("LandingHowItWorksLink"));
    // With no padding and an underline, it reads as a link; AlignLeft keeps it at its own width
    // instead of stretching across the column.
    howItWorks->setPadding(0);
    QFont underlined = howItWorks->font();
    underlined.setUnderline(true);
    howItWorks->setFont(underlined);
    column()->addWidget(howItWorks, 0, Qt::AlignLeft);

    // Makes one navigation callback per path; each callback holds its own copy of the path.
    auto goTo = [this](const QString& path) { return [this, path] { go(path); }; };
    column()->addSpacing(theme::kGapLarge);
    addButtonRow(quietPill(QStringLiteral("LOG IN"), QStringLiteral("LandingPageLoginKey"), goTo(routes::login), this),
                 accentPill(QStringLiteral("SIGN UP"), QStringLiteral("SignUpButtonKey"), goTo(routes::registerPage),
                            this, false));

    // Called from the constructor, so the view is logged once for each screen built.
    logPageView(read, QStringLiteral("landingPage"));
}

} // namespace vandrel
