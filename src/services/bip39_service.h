#pragma once

#include "platform/provider.h"

#include <QByteArray>
#include <QString>

namespace vandrel {

// The words of an account's phrase, as this client makes them and asks for them.
inline constexpr int kSeedWordCount = 12;

// BIP-39 phrases over the English word list. Holds nothing; safe on any thread.
class Bip39Service {
public:
    // 12 words from 16 fresh random bytes.
    QString generateMnemonic() const;
    // The phrase of 16 to 32 bytes of entropy (a multiple of 4); other sizes throw ArgumentError.
    QString entropyToMnemonic(const QByteArray& entropy) const;
    // 12, 15, 18, 21 or 24 English words joined by single spaces, with a matching checksum.
    // Never throws.
    bool validateMnemonic(const QString& phrase) const noexcept;
    // The 64-byte seed with the empty passphrase.
    QByteArray mnemonicToSeed(const QString& phrase) const;
};

inline const Provider<Bip39Service> bip39ServiceProvider{[](Reader) { return Bip39Service{}; }};

} // namespace vandrel
