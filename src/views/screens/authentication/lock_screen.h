#pragma once

#include "views/screens/authentication/account_screen.h"

#include <QStringList>

class QAbstractButton;

namespace vandrel {

class AccountMenu;
class InputField;

// Where a user of this device comes back: choose one of the accounts saved here, type its
// password, and the account state machine unlocks it. A saved account can also be removed
// from the device.
class LockScreen : public AccountScreen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("LockScreen");

    explicit LockScreen(Reader read, QWidget* parent = nullptr);

    const QString& selectedUsername() const { return selected_; }

protected:
    void tapOutside() override;

private:
    void loadAccounts();
    void submit();
    void confirmRemoval();
    void forgetSavedUser(const QString& username);

    QStringList accounts_;
    QString selected_;
    QString typedPassword_;
    AccountMenu* menu_;
    InputField* password_;
};

// The account list of the lock screen: a button showing the chosen name that opens a list of
// every name under it. Each entry is keyed "LockScreenUserMenuItem" + the name; Escape, a
// choice or a tap outside closes the list.
class AccountMenu : public QWidget {
    Q_OBJECT
public:
    AccountMenu(std::function<void(const QString&)> onChosen, QWidget* parent);

    void setAccounts(const QStringList& usernames, const QString& selected);
    bool isOpen() const;
    void open();
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    std::function<void(const QString&)> onChosen_;
    QStringList accounts_;
    QString selected_;
    QAbstractButton* button_;
    QWidget* list_;
};

} // namespace vandrel
