/*
 * Builds the settings tab as one scrolling column, and rebuilds it whenever the account moves
 * between unlocked and not. An upper row holds an account card and, on unlocked accounts outside
 * macOS, a biometrics tile. Below it are tiles for shared vaults, the profile or storage page, the
 * FAQ, and logout or login. Each tap handler checks the account at the moment of the tap.
 * forAccount sends logged-out users to the register prompt, runs the given action for unlocked
 * accounts, and does nothing in any other state.
 */
#include "views/screens/settings/settings_page.h"

#include "constants.h"
#include "platform/fire_and_forget.h"
#include "platform/host_platform.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "platform/url_launcher.h"
#include "routes.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/centred_column.h"
#include "views/components/modals/modal_auth_prompt.h"
#include "views/components/settings/icon_row.h"
#include "views/components/settings/settings_tiles.h"
#include "views/components/shared_vaults/shared_vault_core.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace vandrel {

namespace {
// Widest the tile column grows; centredColumn keeps it centred on wider windows.
constexpr int kListWidth = 760;
// Room under the last tile, so that it scrolls clear of the shell's floating buttons.
constexpr int kBottomRoom = 110;

// Prompt text shared by both shared-vault tiles when no account is logged in.
const QString kSharedVaultsBody = QStringLiteral("Register to save your files to your account.");
// Used both as the unlocked account card's title and as the logged-out tile's title, so both lead
// to the same storage page under one name.
const QString kStorageTitle = QStringLiteral("Storage & Links");

// Accent-coloured 140 by 40 pill used on the account card; key becomes the button's object name so
// it can be looked up by that name.
PillButton* cardButton(const QString& label, const QString& key, std::function<void()> onTap)
{
    auto* button = new PillButton({.color = theme::color(kClementineAccentColor),
                                   .label = label,
                                   .height = 40,
                                   .width = 140,
                                   .onTap = std::move(onTap)});
    button->setObjectName(key);
    return button;
}
} // namespace

// The scroll area fills the page edge to edge; its inner widget is replaced wholesale on each
// account change rather than edited.
SettingsPage::SettingsPage(Reader read, QWidget* parent) : Screen(read, kKey, parent), list_(new QScrollArea(this))
{
    list_->setObjectName(QStringLiteral("SettingsListKey"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    // Only vertical scrolling: the column is width-capped and resizable, so nothing should need
    // horizontal scrolling.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    // render runs on every change of isUnlockedProvider, but rebuilds only when the unlocked flag
    // actually differs.
    watch(isUnlockedProvider, &SettingsPage::render);
    render();
}

// Because shownUnlocked_ starts empty, the first call always builds. After that, e.g. false then
// false again returns early, while false then true builds a new list. QScrollArea::setWidget
// destroys the previous list, so the tap lambdas that capture this never outlive their widgets.
void SettingsPage::render()
{
    const bool unlocked = read()(isUnlockedProvider);
    if (shownUnlocked_ == unlocked) return;
    shownUnlocked_ = unlocked;
    list_->setWidget(buildList(unlocked));
}

QWidget* SettingsPage::buildList(bool unlocked)
{
    // Unlocked: the card leads to the storage and links page. Otherwise it offers registration,
    // and its button opens the auth prompt instead of navigating.
    auto* accountCard =
        unlocked ? new SquareTile(kStorageTitle, QStringLiteral("Your storage use, help and our terms"),
                                  QStringLiteral("assets/icons/orangeLockIcon.png"),
                                  cardButton(QStringLiteral("Settings"), QStringLiteral("BillingKey"),
                                             [this] { goTo(this, routes::settingsBilling); }))
                 : new SquareTile(QStringLiteral("Register"),
                                  QStringLiteral("Get 1 GB of free secure storage. Lock down your most "
                                                 "important files for free."),
                                  QStringLiteral("assets/icons/orangeLockIcon.png"),
                                  cardButton(QStringLiteral("REGISTER"), QStringLiteral("RegisterKey"), [this] {
                                      promptToRegister(
                                          QStringLiteral("Register to securely store your files in the IPFS cloud and "
                                                         "access them from any other device."));
                                  }));

    QWidget* biometrics = nullptr;
    // Biometrics never appear for a logged-out user or on macOS. This branch reads the unlocked
    // username, which is only valid because unlocked is checked first.
    const bool biometricsShown = unlocked && read()(platformProvider) != Platform::MacOS;
    if (biometricsShown) {
        biometrics = new BiometricsSettingsTile(read(), read()(userAuthProvider).asUnlockedUserAuth().username());
        biometrics->setFixedWidth(SquareTile::kSide);
        biometrics->setObjectName(QStringLiteral("BiometricsTile"));
    } else {
        // Nothing to see: the account card takes the whole row.
        biometrics = new QWidget;
        biometrics->setFixedSize(0, 0);
        biometrics->setObjectName(QStringLiteral("AnonBioSettingKey"));
    }

    // The account card takes stretch 1 and the biometrics widget 0 at fixed width, so all spare
    // width goes to the card.
    auto* cards = new QHBoxLayout;
    // No gap beside the empty stand-in: the account card then ends where the tiles do.
    cards->setSpacing(biometricsShown ? theme::kGap : 0);
    cards->addWidget(accountCard, 1);
    cards->addWidget(biometrics, 0, Qt::AlignTop);

    // A shared-vault dialog for an unlocked account, the register prompt for a logged-out user.
    const auto sharedVaults = [this](QCoro::Task<> (*open)(QWidget*, Reader), const char* what) {
        return [this, open, what] {
            forAccount([this] { promptToRegister(kSharedVaultsBody); },
                       [this, open, what](const UnlockedUserAuth&) { fireAndForget(open(this, read()), what); });
        };
    };

    // Five tiles in fixed order. The third and fifth depend on unlocked: profile or storage page,
    // then logout or login.
    QList<QWidget*> tiles{
        new HorizontalTile(QStringLiteral("Import a Shared Vault"), QStringLiteral("Import a private shared key"),
                           QStringLiteral("assets/icons/compareMainGrey.png"),
                           sharedVaults(&importSharedVault, "Importing a shared vault"),
                           QStringLiteral("ImportSharedVaultKey")),
        new HorizontalTile(QStringLiteral("View Shared Vaults"), QStringLiteral("View your private shared keys"),
                           QStringLiteral("assets/icons/folderGreyIcon.png"),
                           sharedVaults(&viewSharedVaults, "Viewing the shared vaults"),
                           QStringLiteral("ViewSharedVaultsKey")),
        unlocked
            ? new HorizontalTile(
                  QStringLiteral("Profile"), QStringLiteral("Edit you profile, update your contact information, more"),
                  QStringLiteral("assets/icons/personCircleIcon.png"),
                  [this] {
                      // The list is rebuilt when the account changes, so this tile only exists
                      // while unlocked. Still, forAccount re-checks at tap time and falls back to
                      // the prompt if the account has logged out meanwhile.
                      forAccount(
                          [this] {
                              promptToRegister(
                                  QStringLiteral("Modify your profile. Unlock up to 1 GB of free secure storage."));
                          },
                          [this](const UnlockedUserAuth&) { goTo(this, routes::settingsProfile); });
                  },
                  QStringLiteral("SettingsProfileKey"))
            : new HorizontalTile(
                  kStorageTitle, QStringLiteral("Get help and read our terms and privacy policy"),
                  QStringLiteral("assets/icons/personCircleIcon.png"), [this] { goTo(this, routes::settingsBilling); },
                  QStringLiteral("BillingKey")),
        new HorizontalTile(
            QStringLiteral("FAQ"), QStringLiteral("Learn about how your files are stored and protected"),
            QStringLiteral("assets/icons/fingerprintIcon.png"),
            [this] { read()(urlLauncherProvider).openUrl(QUrl(kFaqURL())); }, QStringLiteral("FaqKey")),
        unlocked
            ? new HorizontalTile(
                  QStringLiteral("Logout"),
                  QStringLiteral("You'll be logged out but your user and seed phrase will be saved"),
                  QStringLiteral("assets/icons/exitCircleIcon.png"), [this] { logout(); }, QStringLiteral("LogOutKey"))
            : new HorizontalTile(
                  QStringLiteral("Log In or Register"), QStringLiteral("Access your stored files"),
                  QStringLiteral("assets/icons/enterCircleGreenIcon.png"),
                  [this] {
                      promptToRegister(QStringLiteral("Create an account or login to access up to "
                                                      "1 GB of free secure storage."));
                  },
                  QStringLiteral("LogInKey")),
    };

    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    // Tiles sit slightly closer than the general gap; the 4-pixel spacing below the cards sets the
    // card row a little further from the tiles than they are from each other.
    rows->setSpacing(theme::kGap - 4);
    rows->addLayout(cards);
    rows->addSpacing(4);
    for (QWidget* tile : tiles) rows->addWidget(tile);

    auto* content = new QWidget;
    auto* page = new QVBoxLayout(content);
    // Extra top room over the usual large gap; kBottomRoom at the bottom lets the last tile scroll
    // above the floating buttons.
    page->setContentsMargins(theme::kGapLarge, theme::kGapLarge + 8, theme::kGapLarge, kBottomRoom);
    page->addLayout(centredColumn(column, kListWidth));
    // Pushes the column to the top when the window is taller than the list.
    page->addStretch(1);
    return content;
}

// executeLoggedInOrAnon picks between the two callbacks; any state it rejects raises StateError,
// which is swallowed here so a tap simply has no effect.
void SettingsPage::forAccount(const std::function<void()>& loggedOut,
                              const std::function<void(const UnlockedUserAuth&)>& unlocked)
{
    try {
        read()(userAuthProvider).executeLoggedInOrAnon<void>(loggedOut, unlocked);
    } catch (const StateError&) {
        // Neither unlocked nor logged out (still loading, or locked behind the lock screen).
    }
}

// Every register and login path on this page goes through this one modal, differing only in the
// body text.
void SettingsPage::promptToRegister(const QString& body)
{
    showModalAuthPrompt(this, body);
}

// step runs the continuation only on success, so navigation never happens while the account may
// still be unlocked.
void SettingsPage::logout()
{
    // The lock screen only once the account is locked; a failed lock leaves the page as it is
    // (its failure goes to the console).
    step(read()(userAuthProvider).lock(), [this] { goTo(this, routes::lockScreen); });
}

} // namespace vandrel
