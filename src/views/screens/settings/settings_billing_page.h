#pragma once

#include "views/screen.h"

class QLabel;

namespace vandrel {

class User;

// The storage quota shown to the user, in (decimal) gigabytes.
inline constexpr int kStorageQuotaGB = 1;
// The subject of the support mail.
inline const QString kSupportMailSubject = QStringLiteral("Help with my Vandrel vault");

// How much an unlocked account stores against its quota; nothing for anyone else.
class StorageTracking : public Screen {
    Q_OBJECT
public:
    explicit StorageTracking(Reader read, QWidget* parent = nullptr);

    // "1.235 GB of 1 GB": the account's stored bytes in decimal gigabytes, three decimals.
    // Throws StateError "Not unlocked" for any other account state.
    static QString maxStorageMessage(const User& state);

    QLabel* usage() const { return usage_; }
    QString message() const { return message_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void render();

    QLabel* usage_;
    QString message_;
};

// The storage and links page: the account's storage use, and support, FAQ, terms and privacy.
class SettingsBillingPage : public Screen {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("BillingPageKey");
    explicit SettingsBillingPage(Reader read, QWidget* parent = nullptr);
};

} // namespace vandrel
