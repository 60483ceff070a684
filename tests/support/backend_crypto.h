#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Byte helpers of the local backend (Base58, signatures and digests use the client's own
// fromBase58, ed25519Verify and bytesSha256).
namespace vandrel::backend {

// Hex of either case; nothing for an odd length or a non-hex character.
std::optional<QByteArray> fromHex(const QString& text);

// A CIDv1 (raw codec, SHA-256 multihash) in lower-case base32 with the multibase prefix "b":
// the "bafkrei..." identifiers an IPFS node gives raw blocks.
QString contentIdentifierOf(const QByteArray& bytes);

// Secure random texts for tokens and SMS codes.
QString randomHexToken(int bytes);
QString randomDigits(int count);

} // namespace vandrel::backend
