#pragma once

#include "platform/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>
#include <QString>

#include <memory>

namespace vandrel {

// Hashing progress of each upload, 0.0 to 1.0, keyed by request id.
inline const StateProviderFamily<double, QString> hashProgressProvider{[](Reader, const QString&) { return 0.0; }};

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
// detail::kHashChunkSize on a worker, so the event loop stays free; the progress of reqId is
// set on the loop, once per chunk and in order, and all of it before the result arrives. An
// empty file leaves the progress as it was. An opening or reading failure throws Exception
// once the file is released; the progress keeps its last value.
QCoro::Task<QByteArray> fileSha256WithProgress(QString path, Reader read, QString reqId, QByteArray salt);
QCoro::Task<HashResult> getSingleAndDoubleHash(QString path, Reader read, QString reqId, QByteArray salt);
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
QCoro::Task<SaltedDigests> sha256WithProgress(std::unique_ptr<QIODevice> device, Reader read, QString reqId,
                                              QByteArray salt);
} // namespace detail

} // namespace vandrel
