// The store engine against floors of the same work done with plain system calls, in one run:
//   opening a store of 100,000 frames, against reading its file and checking each frame's
//   CRC-32 (zlib crc32);
//   synced single puts, against a loop of write + fdatasync of frames of the same sizes;
//   compacting 100,000 dead frames around 1,000 live ones, against writing the live frames'
//   bytes to a new file and syncing it.
// Each is measured over several runs (5 unless a number is given); min and median are printed,
// and the ratio of the medians beside the floor's name.
//   build/bench/bench_store [runs]

#include "await_task.h"
#include "platform/store/box_engine.h"
#include "platform/store/frame.h"

#include "run_stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vandrel;
using vandrel::test::awaitTask;

namespace {

constexpr int kOpenFrames = 100'000;
constexpr int kPuts = 2'000;
constexpr int kLive = 1'000;
constexpr int kDead = 100'000;

QString keyOf(const QString& prefix, int i)
{
    return QStringLiteral("%1%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0'));
}

QByteArray putFrame(const QString& prefix, int i)
{
    return encodeFrame(Frame{keyOf(prefix, i), BoxValue(QStringLiteral("value of write number %1").arg(i))});
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
}

template <typename F>
double timeMs(F&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Reads the file whole and walks its frames, checking each one's CRC-32.
void readAndCheck(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("could not read %s", qPrintable(path));
    const QByteArray bytes = file.readAll();
    const char* data = bytes.constData();
    qsizetype frames = 0;
    for (qsizetype p = 0; p + 8 <= bytes.size(); ++frames) {
        const quint32 length = qFromLittleEndian<quint32>(data + p);
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data + p), length - 4);
        if (crc != qFromLittleEndian<quint32>(data + p + length - 4)) qFatal("a frame of the floor's file is damaged");
        p += length;
    }
    if (frames != kOpenFrames) qFatal("the floor walked %lld frames", qlonglong(frames));
}

// Appends each frame with its own write and fdatasync, as many and as large as the puts'.
void writeAndSyncEach(const QString& path, const QList<QByteArray>& frames)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) qFatal("could not open %s", qPrintable(path));
    for (const QByteArray& frame : frames)
        if (::write(fd, frame.constData(), size_t(frame.size())) != frame.size() || ::fdatasync(fd) != 0)
            qFatal("could not write %s", qPrintable(path));
    ::close(fd);
}

void writeAndSync(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fdatasync(fd) != 0)
        qFatal("could not write %s", qPrintable(path));
    ::close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 5);
    QTemporaryDir dir;
    BoxEngine engine;
    engine.init(dir.path());

    const QString big = dir.filePath(QStringLiteral("big.hive"));
    QByteArray frames;
    for (int i = 0; i < kOpenFrames; ++i) frames += putFrame(QStringLiteral("key"), i);
    writeFile(big, frames);

    QList<QByteArray> putFrames;
    for (int i = 0; i < kPuts; ++i) putFrames.append(encodeFrame(Frame{keyOf(QStringLiteral("new"), i), BoxValue(i)}));

    // 1,000 live frames scattered among 100,000 that are deleted afterwards, so that the
    // compaction has to read the whole of the file to find them.
    QByteArray deadFrames;
    QByteArray liveBytes;
    for (int i = 0; i < kLive + kDead; ++i) {
        const bool live = i % 101 == 0;
        const QByteArray frame = putFrame(live ? QStringLiteral("live") : QStringLiteral("dead"), i);
        deadFrames += frame;
        if (live) liveBytes += frame;
    }
    for (int i = 0; i < kLive + kDead; ++i)
        if (i % 101 != 0) deadFrames += encodeFrame(Frame{keyOf(QStringLiteral("dead"), i), std::nullopt});

    std::vector<double> openMs, openFloor, putsMs, putsFloor, compactMs, compactFloor;
    for (int run = 0; run < runs; ++run) {
        std::shared_ptr<Box> box;
        openMs.push_back(timeMs([&] { box = awaitTask(engine.openBox(QStringLiteral("big"))); }));
        openFloor.push_back(timeMs([&] { readAndCheck(big); }));

        auto puts = awaitTask(engine.openBox(QStringLiteral("puts")));
        putsMs.push_back(timeMs([&] {
            for (int i = 0; i < kPuts; ++i) awaitTask(puts->put(keyOf(QStringLiteral("new"), i), BoxValue(i)));
        }));
        putsFloor.push_back(timeMs([&] { writeAndSyncEach(dir.filePath(QStringLiteral("floor.puts")), putFrames); }));
        awaitTask(puts->deleteFromDisk());
        awaitTask(box->close());

        writeFile(dir.filePath(QStringLiteral("dead.hive")), deadFrames);
        auto deadBox = awaitTask(engine.openBox(QStringLiteral("dead")));
        compactMs.push_back(timeMs([&] { awaitTask(deadBox->compact()); }));
        compactFloor.push_back(
            timeMs([&] { writeAndSync(dir.filePath(QStringLiteral("floor.compacted")), liveBytes); }));
        awaitTask(deadBox->close());
    }

    const QByteArray loadAverage = bench::machineLoad();
    std::printf("%d runs; machine load: %s\n", runs, loadAverage.constData());
    bench::printComparison("open, 100,000 frames", "ms", openMs, "reading the file and checking each frame's CRC-32",
                           openFloor, 3.0);
    bench::printComparison("2,000 single puts, each synced", "ms", putsMs,
                           "2,000 x (write + fdatasync) of frames of the same sizes", putsFloor, 1.1);
    bench::printComparison("compaction, 100,000 dead frames", "ms", compactMs,
                           "writing the 1,000 live frames' bytes + fdatasync", compactFloor, 0);
    return 0;
}
