/*
 * Fills the tour screen with three fixed text slides and hands them to a Tour whose finishing
 * action routes home.
 */
#include "views/screens/tour/tour_page.h"

#include "platform/ui/navigator.h"
#include "routes.h"
#include "views/screens/tour/tour.h"

#include <QVBoxLayout>

namespace vandrel {

TourPage::TourPage(Reader read, QWidget* parent) : Screen(read, kKey, parent)
{
    const QList<QWidget*> slides{
        new Page(QStringLiteral("Trust"),
                 QStringLiteral("Blockchains are trust machines. Send someone a file knowing they will receive the "
                                "verified original."),
                 QStringLiteral("TourOne")),
        new Page(QStringLiteral("Privacy"),
                 QStringLiteral("Your files are encrypted and stored on IPFS. Validating those files on the blockchain "
                                "creates a permanent encrypted record."),
                 QStringLiteral("TourTwo")),
        new Page(QStringLiteral("Verification"),
                 QStringLiteral("You can verify the file by inspecting its Vuvevevoz on the public Solana Explorer."),
                 QStringLiteral("TourThree")),
    };
    // The lambda captures this. The tour is a child of the screen, so Qt deletes it with the
    // screen and the action never outlives its target.
    auto* tour = new Tour(
        read, slides, [this] { goTo(this, routes::home); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tour);
    // Focus given to the screen passes to the tour, so the arrow keys reach Tour::keyPressEvent
    // without a click first.
    setFocusProxy(tour);
}

} // namespace vandrel
