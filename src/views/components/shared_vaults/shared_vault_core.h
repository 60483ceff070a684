#pragma once

// The dialogs that manage the account's membership of shared vaults, all on one frame:
//
//     fireAndForget(createSharedVault(this, read()), "Creating a shared vault"); // a new vault
//     fireAndForget(importSharedVault(this, read()), "Importing a shared vault"); // join by phrase
//     fireAndForget(viewSharedVaults(this, read()), "Viewing the shared vaults"); // copy, share
//
// Each opens over the window of the calling widget (which may go away while the dialog stays)
// and completes once its dialog has closed. A vault's phrase is its secret key: it is shown in
// these dialogs and handed to the clipboard or share sheet only when the user asks.

#include "platform/provider.h"
#include "platform/task_outcome.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

namespace vandrel {

class OverlayRoute;
class TextButton;

// What the frame is open for.
enum class PageName { create, view, import };

struct SharedVaultCoreOptions {
    QString title = QStringLiteral("Import Shared Vault");
    QString buttonText = QStringLiteral("IMPORT");
    QString doneButtonText = QStringLiteral("CANCEL");
    std::function<void(const QString&)> nameChanged; // the create mode's name field
    std::function<void()> buttonPress;
};

// The frame: the title, the content in a scrolling box keyed "SharedVaultCoreScrollKey" (with
// the vault name field "SharedVaultNameKey" below it when creating), and the buttons: the done
// button ("Alert" + its label + "Button"), which closes the dialog, and, unless viewing, the
// main button "SharedMnemonicCoreButtonKey". Enter in the name field presses the main button.
class SharedVaultCore : public QWidget {
    Q_OBJECT
public:
    SharedVaultCore(QWidget* content, PageName page, SharedVaultCoreOptions options = {}, QWidget* parent = nullptr);

    PageName page() const { return page_; }
    // Closes this dialog, never another route; nothing once it has closed.
    void closeDialog();
    // While the main action runs its button takes no second press, so nothing is sent twice.
    void setBusy(bool busy);
    // Presses the main button, as Enter in the content's last field does; nothing while busy.
    void submit();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PageName page_;
    TextButton* mainButton_ = nullptr;
};

// Lays dialog over context's window and gives the route that holds it.
OverlayRoute* showSharedVaultCore(QWidget* context, SharedVaultCore* dialog);

// The alert of a vault operation that failed: "Error" with the backend's message when it gave
// one, else with fallback ("Unable to create vault").
void showVaultFailure(QWidget* context, std::exception_ptr failure, const QString& fallback);

// Awaits a dialog's task: the dialog is busy meanwhile (its setBusy), and a failure goes to
// showFailure with where to show it: on the dialog or, when it has closed since, on the window
// it was on (nowhere when that has gone too). Gives whether the task succeeded.
template <typename Dialog, typename T>
QCoro::Task<bool> awaitForDialog(QPointer<Dialog> dialog, QCoro::Task<T> task,
                                 std::function<void(QWidget* where, std::exception_ptr failure)> showFailure)
{
    QPointer<QWidget> window = dialog ? dialog->window() : nullptr;
    if (dialog) dialog->setBusy(true);
    const TaskOutcome<T> outcome = co_await outcomeOf(std::move(task));
    if (dialog) dialog->setBusy(false);
    if (!outcome.failure) co_return true;
    if (QWidget* where = dialog ? static_cast<QWidget*>(dialog) : window.data()) showFailure(where, outcome.failure);
    co_return false;
}

// The phrase on the clipboard, and "Text Copied!" on context's window.
void copyPhrase(QWidget* context, const QString& phrase);

QCoro::Task<> createSharedVault(QWidget* context, Reader read);
QCoro::Task<> importSharedVault(QWidget* context, Reader read);
QCoro::Task<> viewSharedVaults(QWidget* context, Reader read);

} // namespace vandrel
