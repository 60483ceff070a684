/*
 * Builds the vault tab: a search bar on top and, below it, two layers stacked in one place, the
 * overview of vaults and the list of matching files. Typing writes the term to searchTermProvider.
 * render reacts to searchResultsProvider: it always refreshes the list, and calls showResults only
 * when results appear or disappear. showResults drives two animations. The results fade in over
 * the overview, and the overview fades through a Veil painted over it, whose thickness is one
 * minus the overview's opacity.
 */
#include "views/screens/search/search_page.h"

#include "platform/ui/theme.h"
#include "services/analytics_service.h"
#include "state/search_providers.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/cover_layer.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/inputs/input_field.h"
#include "views/components/my_vault/my_vault.h"
#include "views/components/shared_vaults/shared_vaults_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vandrel {

namespace {
constexpr int kBottomRoom = 96; // the navigation bar floats over the bottom edge
constexpr int kOverviewFadeMs = 200;
constexpr int kResultsFadeMs = 300;

} // namespace

// Covers the overview with the page's own colour, as thick as the overview is faded: the
// fade of a layer without a graphics effect, which Qt cannot paint over the scroll area of
// the shared vaults.
class Veil : public CoverLayer {
public:
    using CoverLayer::CoverLayer;
    qreal thickness() const { return thickness_; }
    // At 0 the veil is hidden, so nothing is painted. Any positive value shows it, raises it above
    // its sibling widgets inside the overview, and repaints it.
    void setThickness(qreal thickness)
    {
        thickness_ = thickness;
        setVisible(thickness > 0);
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor colour = palette().color(QPalette::Window);
        // A thickness of 0.5 paints the window colour at half alpha, so the overview shows through
        // at half strength.
        colour.setAlphaF(float(thickness_));
        p.fillRect(rect(), colour);
    }

private:
    qreal thickness_ = 0;
};

SearchBar::SearchBar(Reader read, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchBar"));
    // Each edit sets the shared search term. The page then reacts through searchResultsProvider,
    // not through the bar.
    field_ =
        new InputField(QStringLiteral("Search"), [read](const QString& text) { read(searchTermProvider).set(text); },
                       QStringLiteral("SearchBarInputKey"),
                       {.icon = QStringLiteral("search"), .keyboardType = KeyboardType::visiblePassword});
    auto* clear = new RoundedIconButton(
        QStringLiteral("close"),
        [this, read] {
            // Clears the field and the term together, so the two stay in step.
            field_->setText({});
            read(searchTermProvider).set({});
        },
        theme::color(kBlackberryBackgroundColor), 40);
    clear->setObjectName(QStringLiteral("SearchBarClearKey"));
    clear->setToolTip(QStringLiteral("Clear the search"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::kGapSmall);
    row->addWidget(field_, 1);
    row->addWidget(clear);
}

SearchPage::SearchPage(Reader read, QWidget* parent)
    : Screen(read, kKey, parent), overview_(new QWidget), results_(new FileListView(read)),
      overviewVeil_(new Veil(overview_)), overviewFade_(new QVariantAnimation(this)),
      resultsFade_(new QVariantAnimation(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, 0);
    column->setSpacing(theme::kGap);
    column->addWidget(new SearchBar(read));

    auto* overview = new QVBoxLayout(overview_);
    overview->setContentsMargins(0, theme::kGapSmall, 0, kBottomRoom);
    overview->setSpacing(theme::kGap);
    auto* myVaultTitle = new QLabel(QStringLiteral("My Vault"));
    theme::applyText(myVaultTitle, theme::heading());
    overview->addWidget(myVaultTitle);
    overview->addWidget(new MyVault);
    overview->addSpacing(theme::kGapSmall);
    auto* sharedTitle = new QLabel(QStringLiteral("Shared Vaults"));
    theme::applyText(sharedTitle, theme::heading());
    overview->addWidget(sharedTitle);
    overview->addWidget(new SharedVaultsList(read), 1);
    results_->setObjectName(QStringLiteral("SearchListKey"));

    // The two layers share one place, so that one can fade over the other.
    auto* layers = new QWidget;
    auto* stack = new QStackedLayout(layers);
    // StackAll shows every layer at once rather than one page at a time, which the cross-fade
    // needs. The results layer stays hidden until showResults shows it.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(overview_);
    stack->addWidget(results_);
    column->addWidget(layers, 1);
    // Starting at zero hides the veil, so the overview first shows at full opacity.
    overviewVeil_->setThickness(0);
    connect(overviewFade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& opacity) { overviewVeil_->setThickness(1 - opacity.toReal()); });
    overviewFade_->setDuration(kOverviewFadeMs);
    resultsFade_->setDuration(kResultsFadeMs);
    resultsFade_->setStartValue(0.0);
    resultsFade_->setEndValue(1.0);
    connect(resultsFade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& opacity) { results_->setContentOpacity(opacity.toReal()); });
    // Once faded out, the overview is not drawn, nor reached by Tab.
    connect(overviewFade_, &QVariantAnimation::finished, this, [this] { overview_->setVisible(!showsResults_); });
    results_->hide();

    logPageView(read, QStringLiteral("searchPage"));
    watch(searchResultsProvider, &SearchPage::render);
    render();
}

void SearchPage::render()
{
    const QList<IpfsFile> found = read()(searchResultsProvider);
    IpfsFileMap map;
    // The list is keyed by each file's reqId.
    for (const IpfsFile& file : found) map.insert(file.reqId(), file);
    results_->setFiles(map);
    // Only a switch between no results and some starts the fades. Going from three matches to five
    // just refreshes the list, while going from five to none calls showResults(false).
    if (found.isEmpty() != showsResults_) return;
    showResults(!found.isEmpty());
}

qreal SearchPage::overviewOpacity() const
{
    return 1 - overviewVeil_->thickness();
}

void SearchPage::showResults(bool shown)
{
    showsResults_ = shown;
    // Hiding is immediate; only showing fades.
    results_->setVisible(shown);
    resultsFade_->stop();
    if (shown) {
        // Puts the results above the overview within the all-layers stack.
        results_->raise();
        results_->setContentOpacity(0); // the animation reports only changes of its value
        resultsFade_->start();
    }
    // The overview fades from wherever it stands, and takes no tap, nor Tab, while results
    // cover it.
    overview_->show();
    overview_->setAttribute(Qt::WA_TransparentForMouseEvents, shown);
    overview_->setEnabled(!shown);
    overviewFade_->stop();
    // Starting from the current opacity means a reversal midway, say at 0.4, runs from 0.4 back to
    // 1 without a jump.
    overviewFade_->setStartValue(overviewOpacity());
    overviewFade_->setEndValue(shown ? 0.0 : 1.0);
    overviewFade_->start();
}

} // namespace vandrel
