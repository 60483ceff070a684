#pragma once

#include "views/screen.h"

#include <functional>
#include <optional>

class QScrollArea;

namespace vandrel {

class UnlockedUserAuth;

// The settings tab: the way to the storage and links page, biometrics, shared vaults, the
// profile, the FAQ, and logging out; without an account, the register prompt in their place.
class SettingsPage : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("SettingsPageKey");
    explicit SettingsPage(Reader read, QWidget* parent = nullptr);

private:
    void render();
    QWidget* buildList(bool unlocked);
    // Runs the action that fits the account at the moment of the tap; nothing while it is
    // neither unlocked nor logged out.
    void forAccount(const std::function<void()>& loggedOut,
                    const std::function<void(const UnlockedUserAuth&)>& unlocked);
    void promptToRegister(const QString& body);
    void logout();

    QScrollArea* list_;
    std::optional<bool> shownUnlocked_;
};

} // namespace vandrel
