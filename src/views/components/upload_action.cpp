#include "views/components/upload_action.h"

#include "constants.h"
#include "platform/clock.h"
#include "platform/haptics.h"
#include "platform/host_platform.h"
#include "platform/review_prompt.h"
#include "platform/ui/navigator.h"
#include "platform/url_launcher.h"
#include "routes.h"
#include "services/file_service.h"
#include "services/networking/connectivity_service.h"
#include "state/app_version_providers.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "state/user_auth_notifier.h"
#include "utils/exceptions.h"
#include "utils/platform_checks.h"
#include "views/components/modals/custom_alert_dialog.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace vandrel {

namespace {

// The public key of the shared vault whose file system context shows, if it shows one.
std::optional<QString> routeVaultKey(QWidget* context)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator || !navigator->currentRouteNames().contains(routes::vaultFilesystemName)) return std::nullopt;
    const QString path = navigator->currentPath();
    if (!path.startsWith(routes::vaultFilesystemPrefix)) return std::nullopt;
    return path.mid(routes::vaultFilesystemPrefix.size());
}

int recordCount(Reader read)
{
    try {
        return read(numUploads);
    } catch (...) {
        return 0; // a list in its error state holds nothing to count
    }
}

// Whether the store offers a newer build. A lookup that failed (a malformed answer, say) is
// asked again by the next action rather than kept for the run, and meanwhile counts as
// current: an unknown version is no reason to refuse the upload.
QCoro::Task<bool> isOutdated(Reader read)
{
    try {
        co_return co_await isAppOutdatedAskingAgain(read);
    } catch (const std::exception& e) {
        qWarning().noquote() << "The version lookup failed:" << e.what();
        co_return false;
    }
}

} // namespace

QCoro::Task<> decidePressAction(Reader read, QWidget* context)
{
    // Alerts go on the window, which outlives the screen that asked.
    const QPointer<QWidget> window = context ? context->window() : nullptr;
    const std::optional<QString> vaultKey = routeVaultKey(context);

    ReviewPrompt& review = read(reviewPromptProvider);
    const bool reviewAvailable = co_await review.isAvailable();
    const int records = recordCount(read);
    if (reviewAvailable && (records == 6 || records == 12)) review.requestReview();

    if (!read(connectivityServiceProvider).state()) {
        showAlertDialog(window, {.title = QStringLiteral("No Internet"),
                                 .body = QStringLiteral("Please check your internet connection"),
                                 .key = QStringLiteral("NoConnectionAlertKey")});
        co_return;
    }
    if (isDesktop(read(platformProvider))) {
        if (co_await isOutdated(read)) {
            showAlertDialog(window, {.title = QStringLiteral("App out of Date"),
                                     .body = QStringLiteral("Please update your App"),
                                     .isChoice = true,
                                     .choiceText = QStringLiteral("UPDATE"),
                                     .ignorable = false,
                                     .onPressed = [read] { read(urlLauncherProvider).openUrl(QUrl(kHomePageURL())); },
                                     .key = QStringLiteral("OutdatedKey")});
            co_return;
        }
    }

    read(hapticsProvider).selectionClick();
    const std::optional<QStringList> paths = co_await read(fileServiceProvider).selectFile(window, read);
    if (!paths || paths->isEmpty()) co_return;

    std::optional<QString> vaultPhrase;
    if (vaultKey) {
        const std::optional<SharedVault> vault = read(sharedVaultProvider).getSharedVaultByPublicKey(*vaultKey);
        if (!vault) {
            showAlertDialog(window, {.title = QStringLiteral("Shared Vault Error"),
                                     .body = QStringLiteral("Shared Vault doesn't exist"),
                                     .key = QStringLiteral("CreateButtonSharedVaultErrorKey")});
            co_return;
        }
        vaultPhrase = vault->mnemonic();
    }

    for (const QString& path : *paths) {
        std::optional<QString> failure;
        try {
            co_await read(ipfsFileProvider)
                .publishIpfsFile(path, read(userAuthProvider).isLoggedOut(), window, vaultPhrase);
        } catch (const APIException& e) {
            failure = e.userMessage().value_or(QString());
        } catch (const ArgumentError& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            // A file that went away or cannot be read meanwhile: the user hears of it, and
            // the files chosen with it still go.
            failure =
                QStringLiteral("Could not upload %1: %2").arg(QFileInfo(path).fileName(), QString::fromUtf8(e.what()));
        }
        if (failure) showAlertDialog(window, {.body = *failure});
        if (paths->size() >= 2) co_await read(clockProvider).delay(kUploadPause);
    }
}

} // namespace vandrel
