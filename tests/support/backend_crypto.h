#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Byte helpers of the local backend. The client only ever encodes Base58 and signs; the
// backend is the side that decodes and verifies, so these live here rather than in src/.
namespace vandrel::backend {

// Bitcoin-alphabet Base58; nothing for a text with a character outside the alphabet, or
// longer than 256 characters (keys, hashes and salts are far shorter).
std::optional<QByteArray> fromBase58(const QString& text);

// Hex of either case; nothing for an odd length or a non-hex character.
std::optional<QByteArray> fromHex(const QString& text);

// Ed25519 (RFC 8032) through OpenSSL EVP; false for a key or signature of the wrong length.
bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);

QByteArray sha256(const QByteArray& bytes);

// A CIDv1 (raw codec, SHA-256 multihash) in lower-case base32 with the multibase prefix "b":
// the "bafkrei..." identifiers an IPFS node gives raw blocks.
QString contentIdentifierOf(const QByteArray& bytes);

// Secure random texts for tokens and SMS codes.
QString randomHexToken(int bytes);
QString randomDigits(int count);

} // namespace vandrel::backend
