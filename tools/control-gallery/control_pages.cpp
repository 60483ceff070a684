// The pages of the control gallery: each group of the shared controls on a dark page, and the
// dialogs and sheets over a vault page (see control_pages.h).

#include "control_pages.h"

#include "platform/ui/icon_provider.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/theme.h"
#include "views/components/background_section.h"
#include "views/components/bottom_navigation_menu.h"
#include "views/components/buttons/detail_action_button.h"
#include "views/components/buttons/pill_button.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/buttons/toggle_switch.h"
#include "views/components/copy_to_clipboard.h"
#include "views/components/inputs/input_field.h"
#include "views/components/inputs/phone_number_input.h"
#include "views/components/inputs/seed_phrase_input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/modals/modal_auth_prompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel::gallery {

namespace {

// Reports a fixed path and no route names, and ignores go and back. Any widget on a gallery page
// that reads or changes the route sees one steady state and cannot move.
class StillNavigator final : public Navigator {
public:
    using Navigator::Navigator;
    QString currentPath() const override { return QStringLiteral("/search"); }
    QStringList currentRouteNames() const override { return {}; }
    void go(const QString&) override {}
    void back() override {}
};

QLabel* heading(const QString& text, int size = 30)
{
    // A white, bold display-font title; size is 30 unless given.
    auto* l = new QLabel(text);
    l->setFont(theme::displayFont(size, QFont::Bold));
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

QLabel* caption(const QString& text)
{
    // Upper-cased, demi-bold text at 12 with 1.2 px of extra letter spacing, in the hint colour.
    auto* l = new QLabel(text.toUpper());
    QFont f = theme::textFont(12, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    l->setFont(f);
    // The HexArgb name keeps the colour's alpha in the stylesheet.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hintColor().name(QColor::HexArgb)));
    return l;
}

QWidget* fileRow(const QString& icon, const QString& name, const QString& size)
{
    // Icon, name and size in one row. The name takes the spare width with stretch 1, which pushes
    // the size to the right edge; 18 px side margins inset the content inside the panel.
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(18, 0, 18, 0);
    h->setSpacing(14);
    auto* i = new QLabel;
    // The pixmap is requested at the row's device pixel ratio so it is drawn at the screen's
    // density.
    i->setPixmap(assetIcon(icon).pixmap(QSize(26, 26), row->devicePixelRatioF()));
    auto* n = new QLabel(name);
    n->setFont(theme::textFont(15, QFont::Medium));
    auto* s = new QLabel(size);
    s->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hintColor().name(QColor::HexArgb)));
    h->addWidget(i);
    h->addWidget(n, 1);
    h->addWidget(s);
    // A 60 px high rounded panel in the dark background colour, with no horizontal margin of its
    // own.
    return new BackgroundSection({.height = 60,
                                  .child = row,
                                  .color = theme::color(kBlackberryBackgroundColor),
                                  .radius = 16,
                                  .horizontalMargin = 0});
}

// A vault screen to sit behind the dialogs and sheets.
QWidget* vaultPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(48, 40, 48, 40);
    v->setSpacing(12);
    v->addWidget(heading(QStringLiteral("Private Vault")));
    v->addWidget(caption(QStringLiteral("Recent files")));
    v->addWidget(fileRow(QStringLiteral("assets/icons/fileSmall.png"), QStringLiteral("Tax return 2025.pdf"),
                         QStringLiteral("1.2 MB")));
    v->addWidget(fileRow(QStringLiteral("assets/icons/imageSmall.png"), QStringLiteral("Passport scan.jpg"),
                         QStringLiteral("3.4 MB")));
    v->addWidget(fileRow(QStringLiteral("assets/icons/videoSmallIcon.png"), QStringLiteral("Wedding.mov"),
                         QStringLiteral("88.0 MB")));
    v->addWidget(fileRow(QStringLiteral("assets/icons/audioSmall.png"), QStringLiteral("Interview.m4a"),
                         QStringLiteral("12.9 MB")));
    // The stretch keeps the file rows packed under the heading instead of spreading them over the
    // window height.
    v->addStretch(1);
    return page;
}

QWidget* controlsPage()
{
    // A grid with a heading across both columns, then fields and switches on the left and buttons,
    // quick actions and a panel row on the right. The bottom menu runs across the foot.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(48, 40, 48, 28);
    grid->setHorizontalSpacing(56);
    grid->setVerticalSpacing(18);
    grid->addWidget(heading(QStringLiteral("Controls")), 0, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->setSpacing(14);
    left->addWidget(caption(QStringLiteral("Fields")));
    left->addWidget(new InputField(
        QStringLiteral("Email or Username"), {}, QStringLiteral("LoginUserKey"),
        {.icon = QStringLiteral("assets/icons/email.png"), .initialValue = QStringLiteral("ada@vandrel.example")}));
    // The validator always returns a message, and validate() runs at build time, so the page shows
    // the password field in its error state.
    auto* password = new InputField(
        QStringLiteral("Password"), {}, QStringLiteral("LoginPasswordKey"),
        {.icon = QStringLiteral("assets/icons/lockIcon.png"), .obscureText = true, .validator = [](const QString&) {
             return std::optional<QString>(QStringLiteral("Please enter password"));
         }});
    password->validate();
    left->addWidget(password);
    auto* phoneRow = new QHBoxLayout;
    auto* phoneIcon = new AssetImage(QStringLiteral("assets/icons/phone.png"), QSize(22, 34));
    phoneRow->addWidget(phoneIcon, 0, Qt::AlignTop | Qt::AlignLeft);
    phoneRow->setSpacing(12);
    // An empty number with US/+1 preselected; stretch 1 lets it fill the row beside the icon.
    phoneRow->addWidget(new PhoneNumberInput({std::nullopt, QStringLiteral("US"), QStringLiteral("+1")}, {}, {}, {},
                                             QStringLiteral("SignUpPhoneKey"), QStringLiteral("Phone"), {}),
                        1);
    left->addLayout(phoneRow);
    left->addSpacing(8);
    left->addWidget(caption(QStringLiteral("Switches")));
    // One switch for each of the three states: on, off and inActive.
    left->addWidget(new ToggleSwitchRowItem(
        QStringLiteral("Enable Login Biometrics"), [] {}, ToggleState::on));
    left->addWidget(new ToggleSwitchRowItem(
        QStringLiteral("Members can upload"), [] {}, ToggleState::off));
    left->addWidget(new ToggleSwitchRowItem(
        QStringLiteral("FaceID not available"), [] {}, ToggleState::inActive));
    left->addStretch(1);
    grid->addLayout(left, 1, 0);

    auto* right = new QVBoxLayout;
    right->setSpacing(14);
    right->addWidget(caption(QStringLiteral("Buttons")));
    auto* pills = new QHBoxLayout;
    pills->setSpacing(14);
    pills->addWidget(new PillButton({.color = theme::color(kSeafoamAccentColor),
                                     .secondColor = theme::color(kMintAccentColor),
                                     .label = QStringLiteral("REGISTER"),
                                     .width = 150,
                                     .onTap = [] {}}));
    pills->addWidget(new PillButton({.color = theme::color(kClementineAccentColor),
                                     .secondColor = theme::color(kCanaryAccentColor),
                                     .label = QStringLiteral("SUBMIT"),
                                     .width = 130,
                                     .onTap = [] {}}));
    // A transparent pill with only its label coloured, beside the two gradient pills.
    pills->addWidget(new PillButton({.color = Qt::transparent,
                                     .label = QStringLiteral("BACK"),
                                     .labelStyle = {.color = theme::color(kRiceTextColor)},
                                     .width = 100,
                                     .onTap = [] {}}));
    pills->addStretch(1);
    right->addLayout(pills);
    auto* round = new QHBoxLayout;
    round->setSpacing(14);
    round->addWidget(new CustomBackButton([] {}));
    round->addWidget(new RoundedIconButton(
        QStringLiteral("assets/icons/nextArrow.png"), [] {}, theme::color(kSeafoamAccentColor), 56));
    round->addWidget(new RoundedIconButton(
        QStringLiteral("content_copy"), [] {}, theme::color(kBlackberryBackgroundColor)));
    round->addStretch(1);
    right->addLayout(round);
    right->addSpacing(8);
    right->addWidget(caption(QStringLiteral("Quick actions")));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(
        new DetailActionButton(QStringLiteral("COMPARE"), QStringLiteral("assets/icons/compareGreenIcon.png"), [] {}));
    actions->addWidget(
        new DetailActionButton(QStringLiteral("SEND"), QStringLiteral("assets/icons/sendGreenIcon.png"), [] {}));
    actions->addWidget(
        new DetailActionButton(QStringLiteral("COPY"), QStringLiteral("assets/icons/relinkGreenIcon.png"), [] {}));
    actions->addWidget(
        new DetailActionButton(QStringLiteral("Download"), QStringLiteral("assets/icons/downloadIcon.png"), [] {}));
    actions->addStretch(1);
    right->addLayout(actions);
    right->addSpacing(8);
    right->addWidget(caption(QStringLiteral("Panel")));
    right->addWidget(fileRow(QStringLiteral("assets/icons/folderInactiveIcon.png"), QStringLiteral("Family photos"),
                             QStringLiteral("24 files")));
    right->addStretch(1);
    grid->addLayout(right, 1, 1);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    // A static local lives for the whole program, so the menu's reader stays valid after this
    // function returns. Every call to controlsPage shares this one container.
    static ProviderContainer scope;
    bar->addWidget(new BottomNavigationMenu(scope.reader()));
    // With the grid's 48 px right margin, 47 px more of spacing ends the menu 95 px from the
    // window's right edge.
    bar->addSpacing(95 - 48);
    grid->addLayout(bar, 2, 0, 1, 2);
    // Only the middle row stretches, which keeps the menu at the bottom at any window height.
    grid->setRowStretch(1, 1);
    return page;
}

QWidget* imagesPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(48, 40, 48, 40);
    v->addWidget(heading(QStringLiteral("Images")));
    auto* row = new QHBoxLayout;
    // Three 335×132 cards in one row, loaded from assets/images/<name>.png.
    for (const char* image : {"createAccount", "whatIsIPFSCard", "noInternetCard"})
        row->addWidget(
            new AssetImage(QStringLiteral("assets/images/%1.png").arg(QLatin1String(image)), QSize(335, 132)));
    v->addLayout(row);
    auto* second = new QHBoxLayout;
    second->addWidget(new AssetImage(QStringLiteral("assets/images/spotlight.png"), QSize(240, 240)));
    second->addWidget(new AssetImage(QStringLiteral("assets/images/curvedArrow.png"), QSize(120, 140)));
    second->addStretch(1);
    v->addLayout(second);
    v->addStretch(1);
    return page;
}

// The sample phrase. The controls page also copies its first three words to the clipboard.
const QStringList kPhrase{"orbit",  "velvet", "canyon", "thrive", "ladder", "pepper",
                          "mosaic", "random", "wheat",  "judge",  "lemon",  "shadow"};

// A page as the account screens lay it out: a heading, a line under it, then the content.
QVBoxLayout* formPage(QWidget* page, const QString& title, const QString& subtitle)
{
    // Returns the layout so the caller can append its own content below the heading, the subtitle
    // and the 22 px gap.
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(48, 40, 48, 40);
    v->setSpacing(10);
    v->addWidget(heading(title));
    auto* sub = new QLabel(subtitle);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hintColor().name(QColor::HexArgb)));
    v->addWidget(sub);
    v->addSpacing(22);
    return v;
}

// The twelve words: "empty" none typed, "filled" all of them, otherwise some missing and the
// form checked.
QWidget* seedPage(const QString& state)
{
    auto* page = new QWidget;
    QVBoxLayout* v =
        formPage(page, QStringLiteral("Enter your recovery phrase"),
                 QStringLiteral("Type the twelve words in order, or paste the whole phrase into the first field."));
    // Trace for "seed": the words start blank, then indices 0–5 and 7–9 are filled, leaving 6, 10
    // and 11 empty. validateForm then runs on the grid, so the page shows the form checked with
    // those gaps.
    QStringList words = state == u"filled" ? kPhrase : QStringList(kSeedWordCount, QString());
    if (state == u"seed")
        for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 9}) words[i] = kPhrase[i];
    auto* grid = new SeedPhraseInputField(words, {}, {});
    // Four columns of 180 plus three 16 px gaps caps the grid at 768 px.
    grid->setMaximumWidth(4 * 180 + 3 * 16);
    if (state == u"seed") validateForm(grid);
    v->addWidget(grid);
    v->addSpacing(12);
    v->addWidget(new PillButton({.color = theme::color(kSeafoamAccentColor),
                                 .secondColor = theme::color(kMintAccentColor),
                                 .label = QStringLiteral("SUBMIT"),
                                 .width = 180,
                                 .onTap = [] {}}));
    v->addStretch(1);
    return page;
}

QWidget* phonePage()
{
    auto* page = new QWidget;
    QVBoxLayout* v = formPage(page, QStringLiteral("Create your account"),
                              QStringLiteral("We send a code to your phone to confirm it is yours."));
    auto* form = new QWidget;
    form->setMaximumWidth(460);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(
        new InputField(QStringLiteral("Username"), {}, QStringLiteral("SignUpUsernameKey"),
                       {.icon = QStringLiteral("assets/icons/profile.png"), .initialValue = QStringLiteral("ada")}));
    column->addWidget(new InputField(
        QStringLiteral("Email"), {}, QStringLiteral("SignUpEmailKey"),
        {.icon = QStringLiteral("assets/icons/email.png"), .initialValue = QStringLiteral("ada@vandrel.example")}));
    auto* phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(12);
    phoneRow->addWidget(new AssetImage(QStringLiteral("assets/icons/phone.png"), QSize(22, 34)), 0, Qt::AlignTop);
    // One input is prefilled with a GB number and another is left empty with US/+1, so both states
    // show on one page.
    auto* phone = new PhoneNumberInput({QStringLiteral("+447911123456"), QStringLiteral("GB"), QStringLiteral("+44")},
                                       {}, {}, {}, QStringLiteral("SignUpPhoneKey"), QStringLiteral("Phone"), {});
    phoneRow->addWidget(phone, 1);
    column->addLayout(phoneRow);
    auto* empty = new QHBoxLayout;
    empty->setSpacing(12);
    empty->addWidget(new AssetImage(QStringLiteral("assets/icons/phone.png"), QSize(22, 34)), 0, Qt::AlignTop);
    empty->addWidget(new PhoneNumberInput({std::nullopt, QStringLiteral("US"), QStringLiteral("+1")}, {}, {}, {},
                                          QStringLiteral("OtherPhoneKey"), QStringLiteral("Phone"), {}),
                     1);
    column->addLayout(empty);
    v->addWidget(form);
    v->addSpacing(16);
    v->addWidget(new PillButton({.color = theme::color(kSeafoamAccentColor),
                                 .secondColor = theme::color(kMintAccentColor),
                                 .label = QStringLiteral("NEXT"),
                                 .width = 180,
                                 .onTap = [] {}}));
    v->addStretch(1);
    // Focus is set on the next loop turn, once the page is in a shown window. Using phone as the
    // context drops the call if phone is destroyed first.
    QTimer::singleShot(0, phone, [phone] { phone->field()->lineEdit()->setFocus(); });
    return page;
}

// Setting rows as the settings and shared-vault pages group them, in panels.
QWidget* switchesPage()
{
    auto* page = new QWidget;
    QVBoxLayout* v = formPage(page, QStringLiteral("Settings"), QStringLiteral("Switches in their three states."));
    // Builds one panel from label/state pairs. A 1 px divider goes before every row but the first.
    auto panel = [](std::initializer_list<std::pair<const char*, ToggleState>> rows) {
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(20, 6, 20, 6);
        column->setSpacing(0);
        bool first = true;
        for (const auto& [label, state] : rows) {
            if (!first) {
                auto* line = new QWidget;
                line->setFixedHeight(1);
                line->setStyleSheet(QStringLiteral("background: %1;").arg(theme::dividerColor().name(QColor::HexArgb)));
                column->addWidget(line);
            }
            first = false;
            auto* row = new ToggleSwitchRowItem(
                QString::fromUtf8(label), [] {}, state);
            row->setMinimumHeight(56);
            column->addWidget(row);
        }
        // Height trace: each row is at least 56 px and comes with one divider, giving 57 per row,
        // plus 6+6 margins minus the one missing divider, which is 11. Three rows give 182 and two
        // rows give 125.
        auto* section = new BackgroundSection({.height = int(rows.size()) * 57 + 11,
                                               .child = inner,
                                               .color = theme::color(kBlackberryBackgroundColor),
                                               .radius = 16,
                                               .horizontalMargin = 0});
        section->setMaximumWidth(560);
        return section;
    };
    v->addWidget(caption(QStringLiteral("Security")));
    v->addWidget(panel({{"Enable Login Biometrics", ToggleState::on},
                        {"Two-factor authentication", ToggleState::off},
                        {"FaceID not available on this device", ToggleState::inActive}}));
    v->addSpacing(14);
    v->addWidget(caption(QStringLiteral("Members of Family photos")));
    v->addWidget(panel({{"Members can upload", ToggleState::on}, {"Members can delete", ToggleState::off}}));
    v->addStretch(1);
    return page;
}

} // namespace

QStringList controlPageNames()
{
    // alert, message, register and country have no content page of their own; they fall to the
    // vault page and draw over it below.
    return {"controls",    "alert", "message",  "register", "seed",  "seed-empty",
            "seed-filled", "phone", "switches", "country",  "images"};
}

void showControlPage(QWidget& window, const QString& page)
{
    window.setObjectName(QStringLiteral("Window"));
    window.setAutoFillBackground(true);
    // Parented to the window, so it is destroyed with it.
    new StillNavigator(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // "seed" has nothing after five characters and passes "seed" itself, while "seed-empty" and
    // "seed-filled" pass "empty" and "filled". Any name not matched here, known or not, gets the
    // vault page.
    QWidget* content = page == u"controls"        ? controlsPage()
                       : page.startsWith(u"seed") ? seedPage(page.mid(5).isEmpty() ? page : page.mid(5))
                       : page == u"phone"         ? phonePage()
                       : page == u"switches"      ? switchesPage()
                       : page == u"images"        ? imagesPage()
                                                  : vaultPage();
    layout->addWidget(content);
    window.show();
    QApplication::setActiveWindow(&window); // no window manager under Xvfb gives it the focus

    if (page == u"alert") {
        showAlertDialog(
            content,
            {.title = QStringLiteral("Are You Sure?"),
             .body = QStringLiteral(
                 "This will permanently delete this shared vault for every member. Type DELETE below to confirm."),
             .isChoice = true,
             .choiceText = QStringLiteral("DELETE"),
             .isCritical = true});
        // Four of the six letters are typed so the dialog shows partial input. This is skipped if
        // the field is not found.
        if (auto* field = window.findChild<QLineEdit*>(QStringLiteral("customAlertDialogDeleteFieldKey")))
            field->setText(QStringLiteral("DELE"));
    } else if (page == u"message") {
        showAlertDialog(content, {.title = QStringLiteral("No Internet"),
                                  .body = QStringLiteral("Please check your internet connection")});
    } else if (page == u"register") {
        showModalAuthPrompt(
            content, QStringLiteral("Register to create your private key that only YOU can use to access your files."));
    } else if (page == u"country") {
        // A fresh input with no values is parented to the vault page, then chooseCountry is called
        // on it.
        auto* phone =
            new PhoneNumberInput({}, {}, {}, {}, QStringLiteral("Phone"), QStringLiteral("Phone"), {}, content);
        phone->chooseCountry();
    } else if (page == u"controls") {
        // Called with the first three sample words on the controls page only.
        copyToClipboard(content, QStringLiteral("orbit velvet canyon"));
    }
}

} // namespace vandrel::gallery
