#include "utils/crypto.h"

#include "utils/bytes.h"
#include "utils/crypto_detail.h"
#include "utils/exceptions.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace vandrel {

namespace {

constexpr qsizetype kBlockSize = 16;
constexpr qsizetype kDigestSize = 32;
constexpr qsizetype kIvSize = 16;
// The smallest current form: one block of padding after the digest, then the IV.
constexpr qsizetype kCurrentFormMinimum = kDigestSize + kBlockSize;

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

const unsigned char* uchars(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// The length before the PKCS#7 padding of a decrypted, block-aligned, non-empty buffer.
std::optional<qsizetype> unpaddedLength(const char* data, qsizetype size)
{
    const int pad = uchar(data[size - 1]);
    if (pad < 1 || pad > kBlockSize) return std::nullopt;
    for (qsizetype i = size - pad; i < size - 1; ++i) {
        if (uchar(data[i]) != pad) return std::nullopt;
    }
    return size - pad;
}

// The content length of a plaintext whose last 32 bytes are the SHA-256 of what precedes them.
std::optional<qsizetype> trailerContentLength(const char* data, qsizetype size)
{
    if (size < kDigestSize) return std::nullopt;
    const qsizetype content = size - kDigestSize;
    const QByteArray digest = bytesSha256(QByteArray::fromRawData(data, content));
    if (CRYPTO_memcmp(digest.constData(), data + content, kDigestSize) != 0) return std::nullopt;
    return content;
}

// Decrypts data in place and gives the plaintext length without its padding.
qsizetype decryptAndUnpad(char* data, qsizetype size, const QByteArray& key, const QByteArray& iv)
{
    if (size == 0) throw RangeError(QStringLiteral("Input data is empty"));
    if (size % kBlockSize != 0)
        throw ArgumentError(QStringLiteral("Input data length must be a multiple of cipher's block size"));
    detail::aes256CtrInPlace(key, iv, data, size);
    const auto length = unpaddedLength(data, size);
    if (!length) throw ArgumentError(QStringLiteral("Invalid or corrupted pad block"));
    return *length;
}

// Opens the current form (ciphertext || IV) in place and gives the content length. Any
// failure (too short, a length or padding error, no valid trailer) gives nullopt and leaves
// data as it was, so the legacy attempt starts from the same bytes.
std::optional<qsizetype> openCurrentForm(QByteArray& data, const QByteArray& key)
{
    const qsizetype size = data.size() - kIvSize;
    if (data.size() <= kCurrentFormMinimum || size % kBlockSize != 0) return std::nullopt;
    const QByteArray iv = data.sliced(size);
    detail::aes256CtrInPlace(key, iv, data.data(), size);
    // A padding failure counts as an empty plaintext, which carries no trailer.
    if (const auto padded = unpaddedLength(data.constData(), size)) {
        if (const auto content = trailerContentLength(data.constData(), *padded)) return content;
    }
    detail::aes256CtrInPlace(key, iv, data.data(), size); // counter mode undoes itself
    return std::nullopt;
}

// The content of a current-form or legacy-form buffer; throws when the legacy form cannot be
// unpadded. A legacy plaintext without a valid trailer is the content itself.
QByteArray openAnyForm(QByteArray data, const QByteArray& key, const QByteArray& legacyIv)
{
    if (auto content = openCurrentForm(data, key)) {
        data.truncate(*content);
        return data;
    }
    const qsizetype plain = decryptAndUnpad(data.data(), data.size(), key, legacyIv);
    data.truncate(trailerContentLength(data.constData(), plain).value_or(plain));
    return data;
}

// content || SHA-256(content) || PKCS#7 padding, encrypted in place, then the IV.
QByteArray seal(QByteArray content, const QByteArray& key, const QByteArray& iv)
{
    const QByteArray tail = detail::protectedTail(bytesSha256(content), content.size());
    const qsizetype padded = content.size() + tail.size();
    content.reserve(padded + kIvSize);
    content.append(tail);
    detail::aes256CtrInPlace(key, iv, content.data(), padded);
    content.append(iv);
    return content;
}

PkeyPtr ed25519PrivateKey(const QByteArray& seed)
{
    if (seed.size() != 32) throw ArgumentError(QStringLiteral("An Ed25519 private key has 32 bytes"));
    PkeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, uchars(seed), size_t(seed.size())));
    if (!key) throw StateError(QStringLiteral("Ed25519 key set-up failed"));
    return key;
}

} // namespace

namespace detail {

QByteArray keyOf(const QString& secret)
{
    return bytesSha256(textToBytes(secret));
}

QByteArray ivOf(const QString& label)
{
    return bytesMd5(textToBytes(label));
}

QByteArray protectedTail(const QByteArray& contentDigest, qint64 contentSize)
{
    const int padding = int(kBlockSize - (contentSize + kDigestSize) % kBlockSize);
    return contentDigest + QByteArray(padding, char(padding));
}

void Aes256Ctr::Free::operator()(evp_cipher_ctx_st* ctx) const
{
    EVP_CIPHER_CTX_free(ctx);
}

Aes256Ctr::Aes256Ctr(const QByteArray& key, const QByteArray& iv) : ctx_(EVP_CIPHER_CTX_new()), iv_(iv)
{
    if (key.size() != 32 || iv.size() != kIvSize)
        throw ArgumentError(QStringLiteral("AES-256-CTR needs a 32-byte key and a 16-byte IV"));
    if (!ctx_ || EVP_EncryptInit_ex(ctx_.get(), EVP_aes_256_ctr(), nullptr, uchars(key), uchars(iv)) != 1)
        throw StateError(QStringLiteral("AES set-up failed"));
}

Aes256Ctr::~Aes256Ctr() = default;

void Aes256Ctr::apply(char* data, qint64 size)
{
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    // EVP counts in int; the counter carries on across updates.
    constexpr qint64 kStep = qint64(1) << 30;
    for (qint64 done = 0; done < size;) {
        const int step = int(std::min(kStep, size - done));
        int written = 0;
        if (EVP_EncryptUpdate(ctx_.get(), bytes + done, &written, bytes + done, step) != 1 || written != step)
            throw StateError(QStringLiteral("AES failed"));
        done += step;
    }
}

void Aes256Ctr::seek(qint64 offset)
{
    // The counter block of the offset's block: the IV plus the block number, as one 128-bit
    // big-endian number.
    QByteArray counter = iv_;
    quint64 carry = quint64(offset) / kBlockSize;
    for (qsizetype i = counter.size() - 1; i >= 0 && carry != 0; --i) {
        const quint64 sum = quint64(uchar(counter[i])) + (carry & 0xFF);
        counter[i] = char(sum & 0xFF);
        carry = (carry >> 8) + (sum >> 8);
    }
    if (EVP_EncryptInit_ex(ctx_.get(), nullptr, nullptr, nullptr, uchars(counter)) != 1)
        throw StateError(QStringLiteral("AES set-up failed"));
    char skipped[kBlockSize] = {};
    apply(skipped, offset % kBlockSize);
}

void aes256CtrInPlace(const QByteArray& key, const QByteArray& iv, char* data, qsizetype size)
{
    Aes256Ctr(key, iv).apply(data, size);
}

QByteArray aes256Ctr(const QByteArray& key, const QByteArray& iv, QByteArray data)
{
    aes256CtrInPlace(key, iv, data.data(), data.size());
    return data;
}

} // namespace detail

using detail::ivOf;
using detail::keyOf;

QString encryptString(const QString& secret, const QString& text)
{
    return toBase64(seal(textToBytes(text), keyOf(secret), random16Bytes()));
}

std::optional<QString> decryptString(const QString& encrypted, const QString& secret)
{
    QByteArray data = fromBase64(encrypted);
    const auto content = openCurrentForm(data, keyOf(secret));
    if (!content) return std::nullopt;
    data.truncate(*content);
    return bytesToText(data);
}

QString decryptStringLegacy(const QString& encrypted, const QString& secret, const QString& label)
{
    return bytesToText(openAnyForm(fromBase64(encrypted), keyOf(secret), ivOf(label)));
}

QByteArray encryptFile(FileCryptoInputs inputs)
{
    return seal(std::move(inputs.bytes), keyOf(inputs.dek), ivOf(inputs.iv));
}

QByteArray decryptFile(FileCryptoInputs inputs)
{
    return openAnyForm(std::move(inputs.bytes), keyOf(inputs.dek), ivOf(inputs.iv));
}

QByteArray mnemonicToSeed(const QString& mnemonic)
{
    // BIP-39: PBKDF2-HMAC-SHA512 over the NFKD UTF-8 phrase, salt "mnemonic" + empty passphrase.
    const QByteArray password = mnemonic.normalized(QString::NormalizationForm_KD).toUtf8();
    static const QByteArray salt("mnemonic");
    QByteArray seed(64, Qt::Uninitialized);
    if (password.size() > INT_MAX ||
        PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), uchars(salt), int(salt.size()), 2048,
                          EVP_sha512(), int(seed.size()), reinterpret_cast<unsigned char*>(seed.data())) != 1)
        throw StateError(QStringLiteral("Seed derivation failed"));
    return seed;
}

KeyPair getKeyPairFromMnemonic(const QString& mnemonic)
{
    KeyPair pair;
    pair.privateKey = mnemonicToSeed(mnemonic).first(32);
    const PkeyPtr key = ed25519PrivateKey(pair.privateKey);
    pair.publicKey = QByteArray(32, Qt::Uninitialized);
    size_t length = size_t(pair.publicKey.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(pair.publicKey.data()), &length) != 1 ||
        length != 32)
        throw StateError(QStringLiteral("Ed25519 public key failed"));
    pair.address = toBase58(pair.publicKey);
    return pair;
}

QByteArray ed25519Sign(const QByteArray& privateSeed, const QByteArray& message)
{
    const PkeyPtr key = ed25519PrivateKey(privateSeed);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    QByteArray signature(64, Qt::Uninitialized);
    size_t length = size_t(signature.size());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, uchars(message),
                       size_t(message.size())) != 1 ||
        length != 64)
        throw StateError(QStringLiteral("Ed25519 signing failed"));
    return signature;
}

bool ed25519Verify(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature)
{
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    const PkeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, uchars(publicKey), 32));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    return key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), uchars(signature), 64, uchars(message), size_t(message.size())) == 1;
}

} // namespace vandrel
