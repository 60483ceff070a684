/*
 * Byte helpers for the local test backend: strict hex decoding, a content identifier made from a
 * SHA-256 digest and written in base32, and random hex tokens and decimal codes. The random values
 * come from OpenSSL's generator, and the helpers throw std::runtime_error when it fails.
 */
#include "support/backend_crypto.h"

#include "utils/bytes.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace vandrel::backend {

namespace {
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return bytes;
}
} // namespace

std::optional<QByteArray> fromHex(const QString& text)
{
    // An empty text passes both checks and decodes to an empty array, not to nothing.
    if (text.size() % 2 != 0) return std::nullopt;
    for (QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

QString contentIdentifierOf(const QByteArray& bytes)
{
    // version 1, codec raw (0x55), multihash sha2-256 (0x12) of 32 bytes (0x20)
    const QByteArray cid = QByteArray("\x01\x55\x12\x20", 4) + bytesSha256(bytes);
    static constexpr char kBase32[] = "abcdefghijklmnopqrstuvwxyz234567";
    QString text = QStringLiteral("b");
    quint32 buffer = 0;
    int bits = 0;
    // Each byte adds eight bits, and every full five bits gives one character. The 36 bytes give
    // 288 bits: 57 characters come from this loop and 3 bits are left over.
    for (char byte : cid) {
        buffer = (buffer << 8) | quint8(byte);
        bits += 8;
        while (bits >= 5) {
            text += QLatin1Char(kBase32[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    // The leftover bits are padded with zeros on the right, so 36 bytes become 58 characters after
    // the "b" prefix.
    if (bits > 0) text += QLatin1Char(kBase32[(buffer << (5 - bits)) & 31]);
    return text;
}

QString randomHexToken(int bytes)
{
    return QString::fromLatin1(randomBytes(bytes).toHex());
}

QString randomDigits(int count)
{
    // Bytes of 250 and above are skipped so that every digit is equally likely.
    QString digits;
    while (digits.size() < count) {
        // Each round draws count bytes; skipped bytes leave a shortfall that the next round fills.
        for (char byte : randomBytes(count)) {
            if (quint8(byte) < 250 && digits.size() < count) digits += QChar(u'0' + quint8(byte) % 10);
        }
    }
    return digits;
}

} // namespace vandrel::backend
