#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

namespace vandrel {

// Told how far a hash has come, 0.0 to 1.0, on the loop's thread.
using HashProgress = std::function<void(double progress)>;

// What one pass over a file saw: the digest of its contents alone (the trailer of its
// encrypted form) and how many bytes they were.
struct ContentDigest {
    QByteArray sha256;
    qint64 size = 0;
};

struct HashResult {
    QString singleHashBase58;
    QByteArray doubleHash; // SHA-256 of the single hash, 32 bytes
    QString doubleHashBase58;
    ContentDigest content; // from the same pass as the salted hash
};

// SHA-256 of the file's contents followed by the salt. Streams the file in chunks of
// detail::kHashChunkSize on a worker, so the event loop stays free; onProgress is told on the
// loop, once per chunk and in order, and all of it before the result arrives. An empty file
// tells it nothing. An opening or reading failure throws Exception once the file is released,
// after the progress of the chunks read.
QCoro::Task<QByteArray> fileSha256WithProgress(QString path, QByteArray salt, HashProgress onProgress);
QCoro::Task<HashResult> getSingleAndDoubleHash(QString path, QByteArray salt, HashProgress onProgress);
// The Base58 double hash that getSingleAndDoubleHash gives a file of these bytes and this salt:
// what an upload is recorded under, and so what a download is checked against. Any thread.
QString doubleHashBase58(const QByteArray& content, const QByteArray& salt);

namespace detail {
inline constexpr qint64 kHashChunkSize = 64 * 1024;
struct SaltedDigests {
    QByteArray salted; // SHA-256 of the contents followed by the salt
    ContentDigest content;
};
// The stream behind fileSha256WithProgress, over any open device; the device is released
// when the hash ends, whether it succeeds or fails.
QCoro::Task<SaltedDigests> sha256WithProgress(std::unique_ptr<QIODevice> device, QByteArray salt,
                                              HashProgress onProgress);
} // namespace detail

} // namespace vandrel
