#pragma once

#include "models/signed_timestamp.h"
#include "models/user.h"
#include "platform/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel {

// An account's phrase after its replacement, and the account the backend's answer unlocks with it.
struct ReplacedPhrase {
    QString phrase;
    UnlockedUserAuth account;
};

// Everything done with a recovery phrase beyond the raw cryptography: signed stamps, the
// phrase cached under the password, the tentative phrase of a registration or replacement,
// and the replacement of an account's phrase.
class MnemonicService {
public:
    explicit MnemonicService(Reader read) : read_(read) {}

    // Signs the current UTC time with the phrase's key pair; with nonCompute the key pair is
    // derived on the calling event loop, otherwise on a one-shot background worker.
    QCoro::Task<SignedTimestamp> generateSignatureForMnemonic(QString mnemonic, bool nonCompute = false);
    QCoro::Task<> cacheUserAndMnemonic(QString username, QString password, QString mnemonic);
    QCoro::Task<QString> createAndCacheNewTentativeMnemonic(QString identifier, QString password);
    // ArgumentError "No mnemonic found on this device" or "Decryption failure".
    QCoro::Task<QString> decryptMnemonicFromCache(QString username, QString password);
    // Gives the new phrase, which the caller shows once, and the account it unlocks.
    QCoro::Task<ReplacedPhrase> overwriteUserMnemonic(QString password, std::optional<QString> email = std::nullopt,
                                                      std::optional<QString> phone = std::nullopt,
                                                      std::optional<QString> username = std::nullopt);

    static QString encryptMnemonic(const QString& mnemonic, const QString& password);
    static QString decryptMnemonic(const QString& encrypted, const QString& password);

private:
    Reader read_;
};

// The signed text of a time: ISO-8601 UTC with milliseconds, microseconds only when not zero.
QString signedTimeText(qint64 microsSinceEpoch);

inline const Provider<MnemonicService> mnemonicServiceProvider{
    [](Reader read) { return std::make_unique<MnemonicService>(read); }};

} // namespace vandrel
