#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vandrel {

// AES-256-CTR over PKCS#7-padded plaintext that ends in the SHA-256 of its content, under the
// SHA-256 of a secret text. Every function here is pure (bar the random IV of encryptString),
// thread-safe, and safe on any input: bad input throws, it never reads out of bounds.

// base64(ciphertext || IV) with a fresh random IV.
QString encryptString(const QString& secret, const QString& text);
// The text, or nullopt when `encrypted` is not a current-form text that opens under `secret`.
// Throws FormatError on malformed base64 only.
std::optional<QString> decryptString(const QString& encrypted, const QString& secret);
// Current form first; otherwise the legacy form, whose IV is the MD5 of `label`. A legacy
// ciphertext that cannot be unpadded throws ArgumentError (RangeError when empty).
QString decryptStringLegacy(const QString& encrypted, const QString& secret, const QString& label);

struct FileCryptoInputs {
    QByteArray bytes; // the content, or the encrypted file
    QString dek;      // the recovery phrase whose key is used
    QString iv;       // encrypt: text whose MD5 is the IV; decrypt: stored hash, for the legacy form
};
// Both take their inputs by value and work in the buffer of `bytes`: std::move a large file
// in and the result reuses its memory.
QByteArray encryptFile(FileCryptoInputs inputs);
// Throws like decryptStringLegacy when neither form opens.
QByteArray decryptFile(FileCryptoInputs inputs);

// The 64-byte BIP-39 seed of a phrase with the empty passphrase.
QByteArray mnemonicToSeed(const QString& mnemonic);

struct KeyPair {
    QByteArray privateKey; // 32-byte Ed25519 seed (RFC 8032)
    QByteArray publicKey;  // 32 bytes
    QString address;       // Base58 of publicKey
};
// Any text gives a key pair: the phrase is not validated here.
KeyPair getKeyPairFromMnemonic(const QString& mnemonic);

// Throws ArgumentError unless privateSeed has 32 bytes; the signature has 64.
QByteArray ed25519Sign(const QByteArray& privateSeed, const QByteArray& message);
// False for a wrong signature and for keys or signatures of the wrong size.
bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

} // namespace vandrel
