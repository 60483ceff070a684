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

struct HashResult {
    QString singleHashBase58;
    QByteArray doubleHash; // SHA-256 of the single hash, 32 bytes
    QString doubleHashBase58;
};

// SHA-256 of the file's contents followed by the salt. Streams the file in chunks of
// detail::kHashChunkSize on a worker, so the event loop stays free; the progress of reqId is
// set on the loop, once per chunk and in order, and all of it before the result arrives. An
// empty file leaves the progress as it was. An opening or reading failure throws Exception
// once the file is released; the progress keeps its last value.
QCoro::Task<QByteArray> fileSha256WithProgress(QString path, Reader read, QString reqId, QByteArray salt);
QCoro::Task<HashResult> getSingleAndDoubleHash(QString path, Reader read, QString reqId, QByteArray salt);

namespace detail {
inline constexpr qint64 kHashChunkSize = 64 * 1024;
// The stream behind fileSha256WithProgress, over any open device; the device is released
// when the hash ends, whether it succeeds or fails.
QCoro::Task<QByteArray> sha256WithProgress(std::unique_ptr<QIODevice> device, Reader read, QString reqId,
                                           QByteArray salt);
} // namespace detail

} // namespace vandrel
