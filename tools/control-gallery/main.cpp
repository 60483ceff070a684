// Renders one group of the shared controls on a dark page and saves a screenshot, so the
// look can be checked at the window sizes the client supports:
//
//   xvfb-run -s "-screen 0 1400x900x24" build/tools/control-gallery/vandrel-control-gallery
//       --page alert --size 900x700 --out shots/alert-900.png
//
// Pages: controls, alert, message, register, seed, country, images.

#include "constants.h"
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
#include <QCommandLineParser>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace vandrel;

namespace {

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
    auto* l = new QLabel(text);
    l->setFont(theme::displayFont(size, QFont::Bold));
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text.toUpper());
    QFont f = theme::textFont(12, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hintColor().name(QColor::HexArgb)));
    return l;
}

QWidget* fileRow(const QString& icon, const QString& name, const QString& size)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(18, 0, 18, 0);
    h->setSpacing(14);
    auto* i = new QLabel;
    i->setPixmap(assetIcon(icon).pixmap(QSize(26, 26), row->devicePixelRatioF()));
    auto* n = new QLabel(name);
    n->setFont(theme::textFont(15, QFont::Medium));
    auto* s = new QLabel(size);
    s->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hintColor().name(QColor::HexArgb)));
    h->addWidget(i);
    h->addWidget(n, 1);
    h->addWidget(s);
    return new BackgroundSection({.height = 60, .child = row, .color = theme::color(kBlackberryBackgroundColor),
                                  .radius = 16, .horizontalMargin = 0});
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
    v->addWidget(fileRow(QStringLiteral("assets/icons/fileSmall.png"), QStringLiteral("Tax return 2025.pdf"), QStringLiteral("1.2 MB")));
    v->addWidget(fileRow(QStringLiteral("assets/icons/imageSmall.png"), QStringLiteral("Passport scan.jpg"), QStringLiteral("3.4 MB")));
    v->addWidget(fileRow(QStringLiteral("assets/icons/videoSmallIcon.png"), QStringLiteral("Wedding.mov"), QStringLiteral("88.0 MB")));
    v->addWidget(fileRow(QStringLiteral("assets/icons/audioSmall.png"), QStringLiteral("Interview.m4a"), QStringLiteral("12.9 MB")));
    v->addStretch(1);
    return page;
}

QWidget* controlsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(48, 40, 48, 28);
    grid->setHorizontalSpacing(56);
    grid->setVerticalSpacing(18);
    grid->addWidget(heading(QStringLiteral("Controls")), 0, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->setSpacing(14);
    left->addWidget(caption(QStringLiteral("Fields")));
    left->addWidget(new InputField(QStringLiteral("Email or Username"), {}, QStringLiteral("LoginUserKey"),
                                   {.icon = QStringLiteral("assets/icons/email.png"), .initialValue = QStringLiteral("ada@vandrel.example")}));
    auto* password = new InputField(QStringLiteral("Password"), {}, QStringLiteral("LoginPasswordKey"),
                                    {.icon = QStringLiteral("assets/icons/lockIcon.png"), .obscureText = true,
                                     .validator = [](const QString&) { return std::optional<QString>(QStringLiteral("Please enter password")); }});
    password->validate();
    left->addWidget(password);
    auto* phoneRow = new QHBoxLayout;
    auto* phoneIcon = new AssetImage(QStringLiteral("assets/icons/phone.png"), QSize(22, 34));
    phoneRow->addWidget(phoneIcon, 0, Qt::AlignTop | Qt::AlignLeft);
    phoneRow->setSpacing(12);
    phoneRow->addWidget(new PhoneNumberInput({std::nullopt, QStringLiteral("US"), QStringLiteral("+1")}, {}, {}, {},
                                             QStringLiteral("SignUpPhoneKey"), QStringLiteral("Phone"), {}), 1);
    left->addLayout(phoneRow);
    left->addSpacing(8);
    left->addWidget(caption(QStringLiteral("Switches")));
    left->addWidget(new ToggleSwitchRowItem(QStringLiteral("Enable Login Biometrics"), [] {}, ToggleState::on));
    left->addWidget(new ToggleSwitchRowItem(QStringLiteral("Members can upload"), [] {}, ToggleState::off));
    left->addWidget(new ToggleSwitchRowItem(QStringLiteral("FaceID not available"), [] {}, ToggleState::inActive));
    left->addStretch(1);
    grid->addLayout(left, 1, 0);

    auto* right = new QVBoxLayout;
    right->setSpacing(14);
    right->addWidget(caption(QStringLiteral("Buttons")));
    auto* pills = new QHBoxLayout;
    pills->setSpacing(14);
    pills->addWidget(new PillButton({.color = theme::color(kSeafoamAccentColor), .secondColor = theme::color(kMintAccentColor),
                                     .label = QStringLiteral("REGISTER"), .width = 150, .onTap = [] {}}));
    pills->addWidget(new PillButton({.color = theme::color(kClementineAccentColor), .secondColor = theme::color(kCanaryAccentColor),
                                     .label = QStringLiteral("SUBMIT"), .width = 130, .onTap = [] {}}));
    pills->addWidget(new PillButton({.color = Qt::transparent, .label = QStringLiteral("BACK"),
                                     .labelStyle = {.color = theme::color(kRiceTextColor)}, .width = 100, .onTap = [] {}}));
    pills->addStretch(1);
    right->addLayout(pills);
    auto* round = new QHBoxLayout;
    round->setSpacing(14);
    round->addWidget(new CustomBackButton([] {}));
    round->addWidget(new RoundedIconButton(QStringLiteral("assets/icons/nextArrow.png"), [] {}, theme::color(kSeafoamAccentColor), 56));
    round->addWidget(new RoundedIconButton(QStringLiteral("content_copy"), [] {}, theme::color(kBlackberryBackgroundColor)));
    round->addStretch(1);
    right->addLayout(round);
    right->addSpacing(8);
    right->addWidget(caption(QStringLiteral("Quick actions")));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(new DetailActionButton(QStringLiteral("COMPARE"), QStringLiteral("assets/icons/compareGreenIcon.png"), [] {}));
    actions->addWidget(new DetailActionButton(QStringLiteral("SEND"), QStringLiteral("assets/icons/sendGreenIcon.png"), [] {}));
    actions->addWidget(new DetailActionButton(QStringLiteral("COPY"), QStringLiteral("assets/icons/relinkGreenIcon.png"), [] {}));
    actions->addWidget(new DetailActionButton(QStringLiteral("Download"), QStringLiteral("assets/icons/downloadIcon.png"), [] {}));
    actions->addStretch(1);
    right->addLayout(actions);
    right->addSpacing(8);
    right->addWidget(caption(QStringLiteral("Panel")));
    right->addWidget(fileRow(QStringLiteral("assets/icons/folderInactiveIcon.png"), QStringLiteral("Family photos"), QStringLiteral("24 files")));
    right->addStretch(1);
    grid->addLayout(right, 1, 1);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    static ProviderContainer scope;
    bar->addWidget(new BottomNavigationMenu(scope.reader()));
    bar->addSpacing(95 - 48);
    grid->addLayout(bar, 2, 0, 1, 2);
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
    for (const char* image : {"createAccount", "whatIsIPFSCard", "noInternetCard"})
        row->addWidget(new AssetImage(QStringLiteral("assets/images/%1.png").arg(QLatin1String(image)), QSize(335, 132)));
    v->addLayout(row);
    auto* second = new QHBoxLayout;
    second->addWidget(new AssetImage(QStringLiteral("assets/images/spotlight.png"), QSize(240, 240)));
    second->addWidget(new AssetImage(QStringLiteral("assets/images/curvedArrow.png"), QSize(120, 140)));
    second->addStretch(1);
    v->addLayout(second);
    v->addStretch(1);
    return page;
}

QWidget* seedPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(48, 40, 48, 40);
    v->setSpacing(10);
    v->addWidget(heading(QStringLiteral("Enter your recovery phrase")));
    auto* sub = new QLabel(QStringLiteral("Type the twelve words in order, or paste the whole phrase into the first field."));
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(theme::hintColor().name(QColor::HexArgb)));
    v->addWidget(sub);
    v->addSpacing(22);
    QStringList words{"orbit", "velvet", "canyon", "thrive", "ladder", "pepper", "", "mosaic", "random", "wheat", "", ""};
    auto* grid = new SeedPhraseInputField(words, {}, {});
    grid->setMaximumWidth(4 * 180 + 3 * 16);
    for (int i : {6, 10, 11}) grid->input(i)->field()->validate();
    v->addWidget(grid);
    v->addStretch(1);
    return page;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    theme::applyTheme(app);
    QCommandLineParser args;
    args.addOption({"page", "controls, alert, register, seed or country", "page", "controls"});
    args.addOption({"size", "window size", "WxH", "900x700"});
    args.addOption({"out", "PNG file to write", "file"});
    args.process(app);
    const QStringList size = args.value("size").split(u'x');
    const QString page = args.value("page");

    QWidget window;
    window.setObjectName(QStringLiteral("Window"));
    window.setAutoFillBackground(true);
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    window.move(0, 0);
    new StillNavigator(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = page == u"controls" ? controlsPage()
                      : page == u"seed"   ? seedPage()
                      : page == u"images" ? imagesPage()
                                          : vaultPage();
    layout->addWidget(content);
    window.show();
    QApplication::setActiveWindow(&window); // no window manager under Xvfb gives it the focus

    if (page == u"alert") {
        showAlertDialog(content, {.title = QStringLiteral("Are You Sure?"),
                                  .body = QStringLiteral("This will permanently delete this shared vault for every member. Type DELETE below to confirm."),
                                  .isChoice = true, .choiceText = QStringLiteral("DELETE"), .isCritical = true});
        if (auto* field = window.findChild<QLineEdit*>(QStringLiteral("customAlertDialogDeleteFieldKey"))) field->setText(QStringLiteral("DELE"));
    } else if (page == u"message") {
        showAlertDialog(content, {.title = QStringLiteral("No Internet"), .body = QStringLiteral("Please check your internet connection")});
    } else if (page == u"register") {
        showModalAuthPrompt(content, QStringLiteral("Register to create your private key that only YOU can use to access your files."));
    } else if (page == u"country") {
        auto* phone = new PhoneNumberInput({}, {}, {}, {}, QStringLiteral("Phone"), QStringLiteral("Phone"), {}, content);
        phone->chooseCountry();
    } else if (page == u"controls") {
        copyToClipboard(content, QStringLiteral("orbit velvet canyon"));
    }

    QTimer::singleShot(700, &app, [&] {
        QPixmap shot = window.screen()->grabWindow(window.winId());
        if (shot.isNull()) shot = window.grab();
        const QString out = args.value("out");
        if (!out.isEmpty() && !shot.save(out)) qWarning().noquote() << "Could not write" << out;
        app.quit();
    });
    return app.exec();
}
