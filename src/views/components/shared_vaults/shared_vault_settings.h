#pragma once

#include "models/shared_vault.h"
#include "platform/provider.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace vandrel {

class OverlayRoute;
class SharedVaultTitle;
class SharedVaultSettingsBox;

// The dialog in which a member manages one shared vault: its name, the two member rights, the
// members, an invitation (the vault's phrase handed to the share sheet) and leaving the vault.
// It shows the vault as the list holds it now (found by public key), and closes itself once
// the vault has left a loaded list (archived, or gone when the list was fetched again).
//
// Changes go to the backend in the background, one at a time: while one is on its way the
// name and the switches take no edits. A refused change is put back, in the list and in the
// dialog, and the refusal is shown.
class SharedVaultSettings : public QWidget {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("SharedVaultSettingsKey");

    SharedVaultSettings(Reader read, SharedVault vault, QWidget* parent = nullptr);

    // Closes this dialog, never another route; nothing once it has closed.
    void closeDialog();
    // While a change is on its way, or the vault is being left, the name and the switches take
    // no edits.
    void setBusy(bool busy);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void render();
    void rename(const QString& name);
    void toggleUpload();
    void toggleDelete();
    void send(QCoro::Task<> change, SharedVault::Changes previous);
    void confirmArchive();
    void archive();
    static QCoro::Task<> awaitChange(QPointer<SharedVaultSettings> dialog, Reader read, QCoro::Task<> change,
                                     QString publicKey, SharedVault::Changes previous);

    Reader read_;
    SharedVault held_; // the vault as the list last held it
    SharedVaultTitle* title_;
    SharedVaultSettingsBox* settings_;
};

// Opens the dialog for vault over context's window (it stays when context goes).
OverlayRoute* showSharedVaultSettings(QWidget* context, Reader read, const SharedVault& vault);

// A member's row: the username, a blank, and "(owner)" for the vault's owner.
QString memberListItem(const QString& username, const QString& ownerUsername);

} // namespace vandrel
