#include "views/screens/search/search_page.h"

#include "constants.h"
#include "custom_router.h"
#include "platform/ui/theme.h"
#include "state/search_providers.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/inputs/input_field.h"
#include "views/components/my_vault/my_vault.h"
#include "views/components/shared_vaults/shared_vaults_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel {

namespace {
constexpr int kBottomRoom = 96; // the navigation bar floats over the bottom edge
}

SearchBar::SearchBar(Reader read, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchBar"));
    field_ =
        new InputField(QStringLiteral("Search"), [read](const QString& text) { read(searchTermProvider).set(text); },
                       QStringLiteral("SearchBarInputKey"),
                       {.icon = QStringLiteral("search"), .keyboardType = KeyboardType::visiblePassword});
    auto* clear = new RoundedIconButton(
        QStringLiteral("close"),
        [this, read] {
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
    : Screen(read, kKey, parent), overview_(new QWidget), results_(new FileListView(read))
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
    column->addWidget(overview_, 1);

    results_->setObjectName(QStringLiteral("SearchListKey"));
    column->addWidget(results_, 1);

    logPageView(read, QStringLiteral("searchPage"));
    watch(searchResultsProvider, &SearchPage::render);
    render();
}

void SearchPage::render()
{
    const QList<IpfsFile> found = read()(searchResultsProvider);
    IpfsFileMap map;
    for (const IpfsFile& file : found) map.insert(file.reqId(), file);
    results_->setFiles(map);
    results_->setVisible(!found.isEmpty());
    overview_->setVisible(found.isEmpty());
}

} // namespace vandrel
