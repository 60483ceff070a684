#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vandrel {

// Texts become bytes by keeping the low 8 bits of each UTF-16 code unit (stored keys and
// plaintexts depend on this exact rule; toLatin1() would turn U+0141 into '?' instead of 0x41).
QByteArray textToBytes(const QString& text);
// Each byte becomes the character of the same code (0 to 255).
QString bytesToText(const QByteArray& bytes);

// 16 bytes from the secure random source.
QByteArray random16Bytes();

// Upper-case hex; an empty input has no hex form and throws StateError.
QString toHex(const QByteArray& bytes);
// Bitcoin alphabet; one "1" per leading zero byte; empty input gives the empty text.
QString toBase58(const QByteArray& bytes);
// The bytes toBase58 made the text of; nothing for a character outside the alphabet, or a
// text longer than 256 characters (keys, hashes and salts are far shorter, and decoding is
// quadratic in the length).
std::optional<QByteArray> fromBase58(const QString& text);
// Standard alphabet with "=" padding.
QString toBase64(const QByteArray& bytes);
// Strict: anything but canonical-alphabet, correctly padded base64 throws FormatError.
QByteArray fromBase64(const QString& text);

// Base64 of the digest of the text's bytes (44 and 24 characters).
QString stringSha256(const QString& text);
QString stringMd5(const QString& text);
// Raw digests.
QByteArray bytesSha256(const QByteArray& bytes);
QByteArray bytesMd5(const QByteArray& bytes);

} // namespace vandrel
