#include "utils/file_hash.h"

#include "utils/bytes.h"
#include "utils/exceptions.h"

#include <QCoroFuture>
#include <QFile>
#include <QTimer>
#include <QtConcurrent>

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace vandrel {

namespace {

// Reads a device ahead on a thread of its own into a small pool of chunk buffers, so the copy
// out of the file overlaps with the hashing. Thread wake-ups are costly, so the hashing side
// wakes the reader only once half the pool is free again.
class ReadAhead {
public:
    struct Chunk {
        QByteArray buffer;
        qint64 size = 0; // 0 at the end of the device
        std::optional<QString> error;
    };

    explicit ReadAhead(QIODevice& device) : device_(device)
    {
        for (size_t i = 0; i < kPoolSize; ++i) free_.emplace_back(detail::kHashChunkSize, Qt::Uninitialized);
        thread_ = std::thread([this] { run(); });
    }

    ~ReadAhead()
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        bufferFree_.notify_one();
        thread_.join();
    }

    // Blocks until the next chunk is read. Hand its buffer back with recycle().
    Chunk take()
    {
        std::unique_lock lock(mutex_);
        hasherWaiting_ = filled_.empty();
        chunkRead_.wait(lock, [this] { return !filled_.empty(); });
        hasherWaiting_ = false;
        Chunk chunk = std::move(filled_.front());
        filled_.pop_front();
        return chunk;
    }

    void recycle(QByteArray buffer)
    {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(buffer));
            wake = readerWaiting_ && free_.size() >= kPoolSize / 2;
        }
        if (wake) bufferFree_.notify_one();
    }

private:
    static constexpr size_t kPoolSize = 16;

    void run()
    {
        for (;;) {
            Chunk chunk;
            {
                std::unique_lock lock(mutex_);
                readerWaiting_ = free_.empty();
                bufferFree_.wait(lock, [this] { return stopped_ || !free_.empty(); });
                readerWaiting_ = false;
                if (stopped_) return;
                chunk.buffer = std::move(free_.front());
                free_.pop_front();
            }
            chunk.size = device_.read(chunk.buffer.data(), chunk.buffer.size());
            if (chunk.size < 0) chunk.error = device_.errorString();
            const bool last = chunk.size <= 0;
            bool wake = false;
            {
                std::lock_guard lock(mutex_);
                filled_.push_back(std::move(chunk));
                wake = hasherWaiting_;
            }
            if (wake) chunkRead_.notify_one();
            if (last) return;
        }
    }

    QIODevice& device_;
    std::mutex mutex_;
    std::condition_variable bufferFree_;
    std::condition_variable chunkRead_;
    std::deque<QByteArray> free_;
    std::deque<Chunk> filled_;
    bool readerWaiting_ = false;
    bool hasherWaiting_ = false;
    bool stopped_ = false;
    std::thread thread_;
};

// Carries progress values from the hashing thread to the event loop, where the listener is
// told once per chunk, in order. The loop collects them on a timer: a wake-up of the loop per chunk
// would cost the hashing thread more than the hash.
class ProgressRelay {
public:
    explicit ProgressRelay(HashProgress onProgress) : onProgress_(std::move(onProgress)) {}

    // Any thread.
    void push(double progress)
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(progress);
    }

    // The loop's thread.
    void deliver()
    {
        std::vector<double> values;
        {
            std::lock_guard lock(mutex_);
            values.swap(pending_);
        }
        for (double value : values) onProgress_(value);
    }

private:
    HashProgress onProgress_;
    std::mutex mutex_;
    std::vector<double> pending_;
};

// How often the loop collects the progress of the hashing thread.
constexpr std::chrono::milliseconds kProgressInterval{10};

struct Outcome {
    detail::SaltedDigests digests;
    std::optional<QString> error;
};

QByteArray finished(EVP_MD_CTX* ctx)
{
    QByteArray digest(32, Qt::Uninitialized);
    EVP_DigestFinal_ex(ctx, reinterpret_cast<unsigned char*>(digest.data()), nullptr);
    return digest;
}

// Runs on a worker, which has the device to itself until it returns.
Outcome hashStream(QIODevice* device, qint64 length, ProgressRelay* relay, const QByteArray& salt)
{
    using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
    Context ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    Context contentOnly(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || !contentOnly || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {{}, QStringLiteral("SHA-256 set-up failed")};
    qint64 done = 0;
    {
        ReadAhead chunks(*device);
        for (;;) {
            ReadAhead::Chunk chunk = chunks.take();
            if (chunk.error) return {{}, QStringLiteral("Reading the file failed: %1").arg(*chunk.error)};
            if (chunk.size == 0) break;
            done += chunk.size;
            EVP_DigestUpdate(ctx.get(), chunk.buffer.constData(), size_t(chunk.size));
            chunks.recycle(std::move(chunk.buffer));
            // A file that grows while it is read must not report more than all of it.
            relay->push(length > 0 ? std::min(1.0, double(done) / double(length)) : 1.0);
        }
    }
    // The contents' own digest comes from the same pass: the state before the salt goes in.
    if (EVP_MD_CTX_copy_ex(contentOnly.get(), ctx.get()) != 1) return {{}, QStringLiteral("SHA-256 copy failed")};
    EVP_DigestUpdate(ctx.get(), salt.constData(), size_t(salt.size()));
    return {{finished(ctx.get()), {finished(contentOnly.get()), done}}, std::nullopt};
}

} // namespace

namespace detail {

QCoro::Task<SaltedDigests> sha256WithProgress(std::unique_ptr<QIODevice> device, QByteArray salt,
                                              HashProgress onProgress)
{
    // The hashing runs off the loop, which stays free for the window; the listener is still
    // told on the loop, once per chunk.
    ProgressRelay relay(std::move(onProgress));
    QTimer collect;
    QObject::connect(&collect, &QTimer::timeout, [&relay] { relay.deliver(); });
    collect.start(kProgressInterval);
    const Outcome outcome = co_await QtConcurrent::run(hashStream, device.get(), device->size(), &relay, salt);
    collect.stop();
    relay.deliver(); // what is still queued, before the caller sees the result
    device.reset();
    if (outcome.error) throw Exception(*outcome.error);
    co_return outcome.digests;
}

} // namespace detail

namespace {

QCoro::Task<detail::SaltedDigests> fileDigestsWithProgress(QString path, QByteArray salt, HashProgress onProgress)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open %1: %2").arg(path, file->errorString()));
    co_return co_await detail::sha256WithProgress(std::move(file), std::move(salt), std::move(onProgress));
}

} // namespace

QCoro::Task<QByteArray> fileSha256WithProgress(QString path, QByteArray salt, HashProgress onProgress)
{
    const detail::SaltedDigests digests =
        co_await fileDigestsWithProgress(std::move(path), std::move(salt), std::move(onProgress));
    co_return digests.salted;
}

QCoro::Task<HashResult> getSingleAndDoubleHash(QString path, QByteArray salt, HashProgress onProgress)
{
    const detail::SaltedDigests digests =
        co_await fileDigestsWithProgress(std::move(path), std::move(salt), std::move(onProgress));
    const QByteArray doubleHash = bytesSha256(digests.salted);
    co_return HashResult{toBase58(digests.salted), doubleHash, toBase58(doubleHash), digests.content};
}

QString doubleHashBase58(const QByteArray& content, const QByteArray& salt)
{
    // Fed in two parts rather than joined, so a download of 100 MB is not copied once more.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray single(32, Qt::Uninitialized);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), content.constData(), size_t(content.size())) != 1 ||
        EVP_DigestUpdate(ctx.get(), salt.constData(), size_t(salt.size())) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(single.data()), nullptr) != 1)
        throw StateError(QStringLiteral("Digest failed"));
    return toBase58(bytesSha256(single));
}

} // namespace vandrel
