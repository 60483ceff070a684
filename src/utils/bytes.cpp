/*
 * Byte and text helpers built on OpenSSL: a text conversion that keeps one byte per character,
 * secure random bytes, hex, base58 and base64 codecs, and SHA-256 and MD5 digests. stringSha256
 * and stringMd5 chain textToBytes, the digest and base64. A failing OpenSSL call throws
 * StateError, bad base64 throws FormatError, and bad base58 gives nullopt.
 */
#include "utils/bytes.h"

#include "utils/exceptions.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <vector>

namespace vandrel {

namespace {

constexpr char kBase58Alphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

QByteArray digest(const EVP_MD* md, const QByteArray& bytes)
{
    // The output is sized from the algorithm: 32 bytes for SHA-256 and 16 for MD5. A failing
    // EVP_Digest throws StateError.
    QByteArray out(EVP_MD_get_size(md), Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), reinterpret_cast<unsigned char*>(out.data()), &length, md,
                   nullptr) != 1)
        throw StateError(QStringLiteral("Digest failed"));
    return out;
}

} // namespace

QByteArray textToBytes(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    // A text of n code units gives n bytes; a character outside the BMP gives two bytes, one for
    // each surrogate.
    for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = char(text[i].unicode() & 0xFF);
    return bytes;
}

QString bytesToText(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    // This reverses textToBytes only for texts whose code units are all at most 0xFF.
    for (qsizetype i = 0; i < bytes.size(); ++i) text[i] = QChar(uchar(bytes[i]));
    return text;
}

QByteArray random16Bytes()
{
    QByteArray bytes(16, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) != 1)
        throw StateError(QStringLiteral("The secure random source failed"));
    return bytes;
}

QString toHex(const QByteArray& bytes)
{
    if (bytes.isEmpty()) throw StateError(QStringLiteral("No element"));
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString toBase58(const QByteArray& bytes)
{
    // Each leading zero byte becomes a leading "1", and the remaining bytes are converted as one
    // number.
    qsizetype zeros = 0;
    while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;

    // The number in base 58, least significant digit first.
    std::vector<uint8_t> digits;
    // 138/100 is just above log 256 / log 58, so the base-58 digits never outgrow this reserve; 32
    // bytes reserve 45 digits.
    digits.reserve(size_t((bytes.size() - zeros) * 138 / 100 + 1));
    for (qsizetype i = zeros; i < bytes.size(); ++i) {
        unsigned carry = uchar(bytes[i]);
        for (auto& digit : digits) {
            // Each step multiplies the number so far by 256 and adds the byte. For bytes 01 00,
            // the first byte gives digits [1]; the second gives 256, which is 24 with a carry of
            // 4, so the digits are [24, 4] and 4*58+24 = 256.
            carry += unsigned(digit) << 8;
            digit = uint8_t(carry % 58);
            carry /= 58;
        }
        while (carry) {
            digits.push_back(uint8_t(carry % 58));
            carry /= 58;
        }
    }

    QString text(zeros, QLatin1Char('1'));
    text.reserve(zeros + qsizetype(digits.size()));
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) text.append(QLatin1Char(kBase58Alphabet[*it]));
    return text;
}

std::optional<QByteArray> fromBase58(const QString& text)
{
    if (text.size() > 256) return std::nullopt;
    // Big-endian base-256 accumulator, multiplied by 58 and added to per character.
    QByteArray number;
    for (QChar c : text) {
        const char* found =
            c.unicode() < 128 && c.unicode() != 0 ? std::strchr(kBase58Alphabet, char(c.unicode())) : nullptr;
        if (!found) return std::nullopt;
        int carry = int(found - kBase58Alphabet);
        // The accumulator is multiplied by 58 from the last byte backwards, with each high carry
        // prepended as a new byte.
        for (qsizetype i = number.size() - 1; i >= 0; --i) {
            carry += 58 * quint8(number[i]);
            number[i] = char(carry & 0xFF);
            carry >>= 8;
        }
        while (carry > 0) {
            number.prepend(char(carry & 0xFF));
            carry >>= 8;
        }
    }
    qsizetype leadingOnes = 0;
    while (leadingOnes < text.size() && text[leadingOnes] == QLatin1Char('1')) ++leadingOnes;
    qsizetype leadingZeroBytes = 0;
    while (leadingZeroBytes < number.size() && number[leadingZeroBytes] == 0) ++leadingZeroBytes;
    return QByteArray(leadingOnes, '\0') + number.mid(leadingZeroBytes);
}

QString toBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray fromBase64(const QString& text)
{
    // Qt's strict mode still accepts missing padding and non-zero bits under the padding
    // ("QUJ=" for "AB", whose one form is "QUI="), and narrowing to Latin-1 may turn a
    // character above U+007F into an alphabet letter. Only the one text that encoding the bytes
    // gives back is valid.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || toBase64(decoded.decoded) != text) throw FormatError(QStringLiteral("Invalid base64 text"));
    return std::move(decoded.decoded);
}

QString stringSha256(const QString& text)
{
    return toBase64(bytesSha256(textToBytes(text)));
}

QString stringMd5(const QString& text)
{
    return toBase64(bytesMd5(textToBytes(text)));
}

QByteArray bytesSha256(const QByteArray& bytes)
{
    return digest(EVP_sha256(), bytes);
}

QByteArray bytesMd5(const QByteArray& bytes)
{
    return digest(EVP_md5(), bytes);
}

} // namespace vandrel
