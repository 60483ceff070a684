#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct evp_cipher_ctx_st;

namespace vandrel::detail {

// The AES-256 key of a secret text: the SHA-256 of its bytes.
QByteArray keyOf(const QString& secret);
// The IV a text names: the MD5 of its bytes.
QByteArray ivOf(const QString& label);

// What follows a content of `contentSize` bytes in the padded protected plaintext: its digest,
// then 1 to 16 bytes of PKCS#7 padding.
QByteArray protectedTail(const QByteArray& contentDigest, qint64 contentSize);

// Raw AES-256 in counter mode (the whole 16-byte block counts up, big-endian): the primitive
// under the encrypted formats. Positioned at any byte of the keystream, so a stream can be
// encrypted piece by piece, from anywhere. Throws ArgumentError unless key has 32 bytes and
// iv 16.
class Aes256Ctr {
public:
    Aes256Ctr(const QByteArray& key, const QByteArray& iv);
    ~Aes256Ctr();
    Aes256Ctr(const Aes256Ctr&) = delete;
    Aes256Ctr& operator=(const Aes256Ctr&) = delete;

    // The next `size` bytes of the keystream XORed into data.
    void apply(char* data, qint64 size);
    // The keystream goes on from this byte offset.
    void seek(qint64 offset);

private:
    struct Free {
        void operator()(evp_cipher_ctx_st* ctx) const;
    };
    std::unique_ptr<evp_cipher_ctx_st, Free> ctx_;
    QByteArray iv_;
};

// One-shot forms, exposed for the published test vectors.
void aes256CtrInPlace(const QByteArray& key, const QByteArray& iv, char* data, qsizetype size);
QByteArray aes256Ctr(const QByteArray& key, const QByteArray& iv, QByteArray data);

} // namespace vandrel::detail
