#include "utils/file_hash.h"

#include "utils/bytes.h"
#include "utils/exceptions.h"

#include <QCoroTimer>
#include <QFile>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>

namespace vandrel {

namespace detail {

QCoro::Task<QByteArray> sha256WithProgress(std::unique_ptr<QIODevice> device, Reader read, QString reqId,
                                           QByteArray salt)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw StateError(QStringLiteral("SHA-256 set-up failed"));
    const qint64 length = device->size();
    QByteArray chunk(kHashChunkSize, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const qint64 got = device->read(chunk.data(), chunk.size());
        if (got < 0) throw Exception(QStringLiteral("Reading the file failed: %1").arg(device->errorString()));
        if (got == 0) break;
        done += got;
        EVP_DigestUpdate(ctx.get(), chunk.constData(), size_t(got));
        // A file that grows while it is read must not report more than all of it.
        read(hashProgressProvider(reqId)).set(length > 0 ? std::min(1.0, double(done) / double(length)) : 1.0);
        // Hand the event loop a turn so the window stays live while large files hash.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    device.reset();
    EVP_DigestUpdate(ctx.get(), salt.constData(), size_t(salt.size()));
    QByteArray digest(32, Qt::Uninitialized);
    EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(digest.data()), nullptr);
    co_return digest;
}

} // namespace detail

QCoro::Task<QByteArray> fileSha256WithProgress(QString path, Reader read, QString reqId, QByteArray salt)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open %1: %2").arg(path, file->errorString()));
    co_return co_await detail::sha256WithProgress(std::move(file), read, std::move(reqId), std::move(salt));
}

QCoro::Task<HashResult> getSingleAndDoubleHash(QString path, Reader read, QString reqId, QByteArray salt)
{
    const QByteArray single = co_await fileSha256WithProgress(std::move(path), read, std::move(reqId), std::move(salt));
    const QByteArray doubleHash = bytesSha256(single);
    co_return HashResult{toBase58(single), doubleHash, toBase58(doubleHash)};
}

} // namespace vandrel
