/*
 * Hosts one child screen stretched over its whole area. On a desktop, built runs when
 * isAppOutdated changes, when the widget is shown and when the navigator's location changes. It
 * queues showAlert once the check says outdated and no notice is pending or up. showAlert opens a
 * non-ignorable dialog whose UPDATE opens kHomePageURL, and keeps the top overlay; when that
 * overlay closes, shown_ is cleared so that a later built can show the notice again.
 */
#include "views/screens/custom_upgrader.h"

#include "constants.h"
#include "platform/host_platform.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay_host.h"
#include "platform/url_launcher.h"
#include "state/app_version_providers.h"
#include "utils/platform_checks.h"
#include "views/components/modals/custom_alert_dialog.h"

#include <QTimer>
#include <QUrl>

namespace vandrel {

CustomUpgrader::CustomUpgrader(Reader read, QWidget* child, QWidget* parent)
    : QWidget(parent), read_(read), child_(child)
{
    child_->setParent(this);
    child_->show();
    // Phones wrap their screens in the store's own update prompt; none is built for them here.
    if (!isDesktop(read_(platformProvider))) return;
    watch(this, read_, isAppOutdated, [this] { built(); });
}

void CustomUpgrader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!isDesktop(read_(platformProvider))) return;
    // The navigator is known once the shell sits in its window.
    if (Navigator* navigator = Navigator::of(this); navigator != navigator_) {
        if (navigator_) disconnect(navigator_, nullptr, this, nullptr);
        navigator_ = navigator;
        if (navigator_) connect(navigator_, &Navigator::locationChanged, this, &CustomUpgrader::built);
    }
    built();
}

void CustomUpgrader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    child_->setGeometry(rect());
}

void CustomUpgrader::built()
{
    const bool* outdated = read_(isAppOutdated).state().valueOrNull();
    // A null value means the check has not answered yet; nothing is shown until it says true.
    if (!outdated || !*outdated || alert_ || shown_) return;
    // shown_ is set before the zero-delay timer, so several built calls before the timer fires
    // queue only one showAlert.
    shown_ = true;
    QTimer::singleShot(0, this, &CustomUpgrader::showAlert);
}

void CustomUpgrader::showAlert()
{
    UrlLauncher& launcher = read_(urlLauncherProvider);
    showAlertDialog(this, {.title = QStringLiteral("App out of Date"),
                           .body = QStringLiteral("Please update your App"),
                           .isChoice = true,
                           .choiceText = QStringLiteral("UPDATE"),
                           .ignorable = false,
                           .onPressed = [&launcher] { launcher.openUrl(QUrl(kHomePageURL())); },
                           .key = QStringLiteral("OutdatedKey")});
    alert_ = OverlayHost::of(this).top();
    // Once dismissed, the notice is due again with the next screen.
    if (alert_) connect(alert_, &OverlayRoute::closed, this, [this] { shown_ = false; });
}

} // namespace vandrel
