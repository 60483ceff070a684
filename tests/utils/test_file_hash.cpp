/*
 * Tests the file hashing. fileSha256WithProgress hashes a file's contents followed by a salt in
 * chunks of detail::kHashChunkSize, reporting the fraction done through a HashProgress callback,
 * which the tests route into a ProviderContainer entry for a request id. getSingleAndDoubleHash
 * adds the double hash, the base58 forms and the digest of the contents alone. ScriptedDevice is
 * fed straight to detail::sha256WithProgress to make reads slow or make them fail. awaitTask runs
 * each coroutine to completion, and connections to the entry's changed signal record each progress
 * value as it is set.
 */
#include "state/hash_progress_provider.h"
#include "support/await_task.h"
#include "utils/bytes.h"
#include "utils/exceptions.h"
#include "utils/file_hash.h"

#include <QBuffer>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <thread>

using namespace vandrel;
using vandrel::test::awaitTask;

namespace {

QByteArray sha256(const QByteArray& b)
{
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}

// Serves `good` bytes, each read taking `perRead`, then fails every read unless `good` is all
// of its `size`.
class ScriptedDevice : public QIODevice {
public:
    ScriptedDevice(qint64 good, qint64 size, std::chrono::milliseconds perRead = {})
        : good_(good), size_(size), perRead_(perRead)
    {
        // The device opens itself unbuffered so every read reaches readData, making one call match
        // one piece served.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return size_; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // Once the good bytes are used up, a device whose good part is its whole size reports end
        // of file with 0; otherwise every read fails with -1.
        if (served_ >= good_) {
            if (good_ == size_) return 0;
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        std::this_thread::sleep_for(perRead_);
        // Pieces never exceed the caller's buffer or the good bytes remaining, and each is filled
        // with 'x'.
        const qint64 n = std::min(max, good_ - served_);
        std::fill_n(data, n, 'x');
        served_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 good_;
    qint64 size_;
    std::chrono::milliseconds perRead_;
    qint64 served_ = 0;
};

// Progress as the upload pipeline keeps it: in the entry of the request id.
HashProgress progressOf(ProviderContainer& c, const QString& reqId)
{
    // The container is captured by reference, so it must outlive the hashing task that calls this.
    return [&c, reqId](double progress) { c.read(hashProgressProvider(reqId)).set(progress); };
}

} // namespace

class FileHashTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString writeFile(const QString& name, const QByteArray& contents)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) qFatal("cannot write fixture");
        return path;
    }

private slots:
    void singleHashIsTheDigestOfContentsThenSalt()
    {
        ProviderContainer c;
        const QByteArray salt(16, '\0');
        const QString path = writeFile(QStringLiteral("abc"), "abc");
        QCOMPARE(awaitTask(fileSha256WithProgress(path, salt, progressOf(c, QStringLiteral("r1")))),
                 sha256(QByteArray("abc") + salt));
        // After the last chunk, progress ends at exactly 1.0.
        QCOMPARE(c.read(hashProgressProvider(QStringLiteral("r1"))).value(), 1.0);
    }

    // Progress once per chunk, in order; the call returns to the event loop at once and the
    // loop keeps running while the file hashes.
    void progressOncePerChunkWhileTheLoopRuns_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<double>>("progress");
        const qint64 chunk = detail::kHashChunkSize;
        QTest::newRow("three chunks") << 3 * chunk << QList<double>{1.0 / 3, 2.0 / 3, 1.0};
        // With a file 2.5 chunks long, the chunk ends fall at chunk / (2.5 chunk) = 0.4, then 0.8,
        // then 1.0 for the partial last chunk.
        QTest::newRow("two and a half chunks") << chunk * 5 / 2 << QList<double>{2.0 / 5, 4.0 / 5, 1.0};
        QList<double> many;
        for (int i = 1; i <= 64; ++i) many.append(i / 64.0);
        QTest::newRow("64 chunks") << 64 * chunk << many;
    }
    void progressOncePerChunkWhileTheLoopRuns()
    {
        QFETCH(qint64, size);
        QFETCH(QList<double>, progress);
        QByteArray contents(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i) contents[i] = char(i * 7);
        const QString path = writeFile(QStringLiteral("chunks"), contents);
        const QByteArray salt = random16Bytes();

        ProviderContainer c;
        auto& entry = c.read(hashProgressProvider(QStringLiteral("req")));
        QList<double> seen;
        // The connection records each value as it is set, so the list holds the whole sequence in
        // order.
        QObject::connect(&entry, &ChangeNotifier::changed, [&] { seen.append(entry.value()); });

        // Whether the loop turns in between depends on how fast the workers are; that it does
        // while a slow file hashes is the next test's.
        QCOMPARE(awaitTask(fileSha256WithProgress(path, salt, progressOf(c, QStringLiteral("req")))),
                 sha256(contents + salt));
        QCOMPARE(seen.size(), progress.size());
        // Values are compared fuzzily because fractions such as 1/3 come from division.
        for (int i = 0; i < progress.size(); ++i) QVERIFY(qFuzzyCompare(seen[i], progress[i]));
    }

    // A file that is slow to read must not hold the loop up while it hashes.
    void loopRunsWhileASlowFileHashes()
    {
        ProviderContainer c;
        const qint64 chunks = 20;
        // Twenty chunks take 1 ms per read. The good length equals the size, so the device ends
        // cleanly.
        auto device = std::make_unique<ScriptedDevice>(chunks * detail::kHashChunkSize, chunks * detail::kHashChunkSize,
                                                       std::chrono::milliseconds(1));
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        // A zero-interval timer ticks on every turn of the event loop, so ticks counts how often
        // the loop ran.
        ticker.start(0);
        QList<int> ticksAtProgress;
        auto& entry = c.read(hashProgressProvider(QStringLiteral("slow")));
        QObject::connect(&entry, &ChangeNotifier::changed, [&] { ticksAtProgress.append(ticks); });
        awaitTask(
            detail::sha256WithProgress(std::move(device), random16Bytes(), progressOf(c, QStringLiteral("slow"))));
        QCOMPARE(ticksAtProgress.size(), int(chunks));
        // At least 5 loop turns between the first and last progress show the loop ran while the
        // file was hashing.
        QVERIFY(ticksAtProgress.last() - ticksAtProgress.first() >= 5);
    }

    void emptyFileLeavesProgressAndHashesTheSaltAlone()
    {
        ProviderContainer c;
        auto& entry = c.read(hashProgressProvider(QStringLiteral("e")));
        // Setting a value first shows that an empty file leaves progress untouched rather than
        // resetting it.
        entry.set(0.25);
        int changes = 0;
        QObject::connect(&entry, &ChangeNotifier::changed, [&] { ++changes; });
        const QByteArray salt = random16Bytes();
        const QString path = writeFile(QStringLiteral("empty"), QByteArray());
        // No contents means the hash covers only the salt.
        QCOMPARE(awaitTask(fileSha256WithProgress(path, salt, progressOf(c, QStringLiteral("e")))), sha256(salt));
        QCOMPARE(entry.value(), 0.25);
        QCOMPARE(changes, 0);
    }

    void missingFileFails()
    {
        ProviderContainer c;
        QVERIFY_THROWS_EXCEPTION(
            Exception, awaitTask(fileSha256WithProgress(dir_.filePath(QStringLiteral("nothing here")), random16Bytes(),
                                                        progressOf(c, QStringLiteral("m")))));
        // The failure happens before any progress, so the entry stays at 0.0.
        QCOMPARE(c.read(hashProgressProvider(QStringLiteral("m"))).value(), 0.0);
    }

    void readErrorFailsReleasesTheDeviceAndKeepsTheLastProgress()
    {
        ProviderContainer c;
        const qint64 chunk = detail::kHashChunkSize;
        // Two of the four chunks are served before reads fail, so progress stops at 2/4 = 0.5.
        auto device = std::make_unique<ScriptedDevice>(2 * chunk, 4 * chunk);
        QPointer<QIODevice> watched(device.get());
        try {
            awaitTask(
                detail::sha256WithProgress(std::move(device), random16Bytes(), progressOf(c, QStringLiteral("f"))));
            QFAIL("the read error was swallowed");
        } catch (const Exception& e) {
            QVERIFY(e.message().contains(QStringLiteral("Input/output error")));
        }
        // The QPointer going null shows the device was deleted after the failure.
        QVERIFY(watched.isNull());
        QCOMPARE(c.read(hashProgressProvider(QStringLiteral("f"))).value(), 0.5);
    }

    void singleAndDoubleHash()
    {
        ProviderContainer c;
        const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
        const QString path = writeFile(QStringLiteral("doc"), "some document");
        const QByteArray single = sha256(QByteArray("some document") + salt);
        const HashResult result = awaitTask(getSingleAndDoubleHash(path, salt, progressOf(c, QStringLiteral("d"))));
        QCOMPARE(result.singleHashBase58, toBase58(single));
        // The double hash is the SHA-256 of the raw single hash, not of its base58 text.
        QCOMPARE(result.doubleHash, sha256(single));
        QCOMPARE(result.doubleHashBase58, toBase58(sha256(single)));
    }

    // What a download is checked against must be what the upload of the same bytes recorded.
    void theDoubleHashOfBytesIsTheOneTheirFileGets_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("some document");
        QTest::newRow("several chunks and a part") << QByteArray(2 * detail::kHashChunkSize + 7, 'z');
    }
    void theDoubleHashOfBytesIsTheOneTheirFileGets()
    {
        QFETCH(QByteArray, content);
        ProviderContainer c;
        const QByteArray salt = random16Bytes();
        const QString path = writeFile(QStringLiteral("same"), content);
        const HashResult file = awaitTask(getSingleAndDoubleHash(path, salt, progressOf(c, QStringLiteral("d"))));
        // doubleHashBase58 from bytes in memory must match what hashing the file gave. A different
        // salt must give a different result.
        QCOMPARE(doubleHashBase58(content, salt), file.doubleHashBase58);
        QCOMPARE(doubleHashBase58(content, salt), toBase58(sha256(sha256(content + salt))));
        QVERIFY(doubleHashBase58(content, random16Bytes()) != file.doubleHashBase58);
    }

    // The encrypted form's trailer is the digest of the contents alone: the same pass gives it.
    void contentDigestComesWithTheSaltedHash_data()
    {
        QTest::addColumn<qint64>("size");
        for (const qint64 size : {qint64(0), qint64(1), detail::kHashChunkSize, 3 * detail::kHashChunkSize + 5})
            QTest::addRow("%lld bytes", size) << size;
    }
    void contentDigestComesWithTheSaltedHash()
    {
        QFETCH(qint64, size);
        ProviderContainer c;
        QByteArray contents(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i) contents[i] = char(i % 253);
        const QString path = writeFile(QStringLiteral("contents-%1").arg(size), contents);
        const QByteArray salt = random16Bytes();
        const HashResult result = awaitTask(getSingleAndDoubleHash(path, salt, progressOf(c, QStringLiteral("c"))));
        // The content digest is unsalted, unlike the single hash from the same pass.
        QCOMPARE(result.content.sha256, sha256(contents));
        QCOMPARE(result.content.size, size);
        QCOMPARE(result.singleHashBase58, toBase58(sha256(contents + salt)));
    }

    void uploadsHashedAtOnceKeepTheirOwnProgress()
    {
        ProviderContainer c;
        const QByteArray big(3 * detail::kHashChunkSize, 'b');
        const QString bigPath = writeFile(QStringLiteral("big"), big);
        const QString smallPath = writeFile(QStringLiteral("small"), "s");
        const QByteArray salt(16, '\1');
        QList<double> seenA;
        auto& a = c.read(hashProgressProvider(QStringLiteral("a")));
        QObject::connect(&a, &ChangeNotifier::changed, [&] { seenA.append(a.value()); });
        auto first = fileSha256WithProgress(bigPath, salt, progressOf(c, QStringLiteral("a")));
        // Both tasks start before either is awaited, and the small one is awaited first, so they
        // run at the same time.
        auto second = fileSha256WithProgress(smallPath, salt, progressOf(c, QStringLiteral("b")));
        QCOMPARE(awaitTask(std::move(second)), sha256(QByteArray("s") + salt));
        QCOMPARE(awaitTask(std::move(first)), sha256(big + salt));
        // The small file's end never showed as the big one's progress.
        QCOMPARE(seenA.size(), 3);
        // Entry "a" changed exactly three times (once per chunk of the big file), rising each
        // time, so no value from "b" was written there.
        QVERIFY(seenA[0] < seenA[1] && seenA[1] < seenA[2]);
        QCOMPARE(a.value(), 1.0);
        QCOMPARE(c.read(hashProgressProvider(QStringLiteral("b"))).value(), 1.0);
    }
};

QTEST_GUILESS_MAIN(FileHashTest)
#include "test_file_hash.moc"
