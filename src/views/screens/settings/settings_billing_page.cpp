/*
 * Builds the Storage and Information settings page: an optional storage panel above rows that open
 * support mail and web pages. StorageTracking watches the user auth notifier, shows itself only
 * while the account is unlocked, and formats the pinned bytes against the storage quota. The page
 * adds that panel unless the user is logged out. Each link row gets a callback that calls the URL
 * launcher taken from the provider.
 */
#include "views/screens/settings/settings_billing_page.h"

#include "constants.h"
#include "platform/ui/theme.h"
#include "platform/url_launcher.h"
#include "state/user_auth_notifier.h"
#include "views/components/elided_label.h"
#include "views/components/rounded_panel.h"
#include "views/components/settings/icon_row.h"
#include "views/components/settings/subpage_header.h"

#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace vandrel {

// ----- StorageTracking --------------------------------------------------------------------

QString StorageTracking::maxStorageMessage(const User& state)
{
    // Throws StateError for any state other than unlocked, so callers check first.
    const auto* user = std::get_if<UnlockedUserAuth>(&state.variant());
    if (!user) throw StateError(QStringLiteral("Not unlocked"));
    // Decimal gigabytes: 1,234,567,890 bytes gives 1.23456789, printed as "1.235" with three
    // decimals, then " GB of ", the quota and " GB".
    const double gigabytes = double(user->totalBytesPinned()) / 1'000'000'000.0;
    return QString::number(gigabytes, 'f', 3) + QStringLiteral(" GB of ") + QString::number(kStorageQuotaGB) +
           QStringLiteral(" GB");
}

StorageTracking::StorageTracking(Reader read, QWidget* parent)
    : Screen(read, QStringLiteral("UserCountKey"), parent), usage_(new ElidedLabel(QString(), this))
{
    auto* label = new QLabel(QStringLiteral("TOTAL STORAGE USED"), this);
    theme::applyText(label, theme::caption().sized(13).weighted(QFont::DemiBold));
    QFont caps = label->font();
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(caps);
    usage_->setObjectName(QStringLiteral("StorageUsageKey"));
    theme::applyText(usage_, theme::title().sized(28));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(6);
    column->addWidget(label);
    column->addWidget(usage_);
    watch(userAuthProvider, &StorageTracking::render);
    render();
}

void StorageTracking::render()
{
    const UserAuthNotifier& auth = read()(userAuthProvider);
    // Hidden while locked or logged out. It returns before maxStorageMessage, which would throw in
    // those states.
    setVisible(auth.isUnlocked());
    if (!auth.isUnlocked()) return;
    message_ = maxStorageMessage(auth.state());
    usage_->setText(message_);
}

void StorageTracking::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    RoundedPanel{.fill = theme::color(kBlackberryBackgroundColor), .radius = 20}.paint(p, QRectF(rect()));
}

// ----- SettingsBillingPage ----------------------------------------------------------------

SettingsBillingPage::SettingsBillingPage(Reader read, QWidget* parent) : Screen(read, kKey, parent)
{
    QVBoxLayout* rows =
        layOutSubpage(this, read, QStringLiteral("Storage and Information"), QStringLiteral("BillingBackKey"));
    // Only a logged-out user gets no panel at all. Otherwise the panel decides its own visibility
    // on each auth change.
    if (!read(userAuthProvider).isLoggedOut()) {
        rows->addWidget(new StorageTracking(read));
        rows->addSpacing(theme::kGap);
    }
    UrlLauncher& launcher = read(urlLauncherProvider);
    // open returns one callback per URL. Each callback keeps a reference to the launcher and its
    // own copy of the URL string.
    const auto open = [&launcher](const QString& url) { return [&launcher, url] { launcher.openUrl(QUrl(url)); }; };
    rows->addWidget(new Links(QStringLiteral("Support"), QStringLiteral("assets/icons/email.png"),
                              [&launcher] { launcher.openMail(kSupportMailAddress(), kSupportMailSubject); }));
    rows->addWidget(new Links(QStringLiteral("FAQ"), QStringLiteral("assets/icons/gearIcon.png"), open(kFaqURL())));
    rows->addWidget(
        new Links(QStringLiteral("Terms of Service"), QStringLiteral("assets/icons/lockIcon.png"), open(kTermsURL())));
    rows->addWidget(
        new Links(QStringLiteral("Privacy Policy"), QStringLiteral("assets/icons/lockIcon.png"), open(kPrivacyURL())));
    rows->addStretch(1);
}

} // namespace vandrel
