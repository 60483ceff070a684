// The store engine against the floor of reading its file in one call:
//   opening a store of 100,000 frames, 10,000 single puts, compacting 100,000 dead frames.
// Run by hand: build/bench/bench_store

#include "await_task.h"
#include "platform/store/box_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace vandrel;
using vandrel::test::awaitTask;

namespace {

QByteArray putFrame(const QString& prefix, int i)
{
    return encodeFrame(Frame{QStringLiteral("%1%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0')),
                             BoxValue(QStringLiteral("value of write number %1").arg(i))});
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
}

// The best of three reads of the whole file in one call.
double floorMs(const QString& path)
{
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) qFatal("could not read %s", qPrintable(path));
        const QByteArray bytes = file.readAll();
        if (bytes.size() != file.size()) qFatal("short read of %s", qPrintable(path));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        best = i == 0 ? ms : qMin(best, ms);
    }
    return best;
}

void report(const char* what, double ms, double floor, qint64 bytes)
{
    std::printf("%-34s %9.2f ms   floor: reading %9lld bytes in one call %6.2f ms   ratio %6.1f\n", what, ms, bytes,
                floor, ms / floor);
}

template <typename F>
double timeMs(F&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    BoxEngine engine;
    engine.init(dir.path());

    const QString big = dir.filePath(QStringLiteral("big.hive"));
    QByteArray frames;
    for (int i = 0; i < 100000; ++i) frames += putFrame(QStringLiteral("key"), i);
    writeFile(big, frames);
    std::shared_ptr<Box> box;
    const double openMs = timeMs([&] { box = awaitTask(engine.openBox(QStringLiteral("big"))); });
    report("open, 100,000 frames", openMs, floorMs(big), QFile(big).size());

    const double putsMs = timeMs([&] {
        for (int i = 0; i < 10000; ++i) awaitTask(box->put(QStringLiteral("new%1").arg(i), BoxValue(i)));
    });
    report("10,000 single puts, each synced", putsMs, floorMs(big), QFile(big).size());

    const QString dead = dir.filePath(QStringLiteral("dead.hive"));
    // 1,000 live frames scattered among 100,000 that are deleted afterwards, so that the
    // compaction has to read the whole of the file to find them.
    frames.clear();
    for (int i = 0; i < 101000; ++i)
        frames += i % 101 == 0 ? putFrame(QStringLiteral("live"), i) : putFrame(QStringLiteral("dead"), i);
    for (int i = 0; i < 101000; ++i) {
        if (i % 101 != 0)
            frames += encodeFrame(Frame{QStringLiteral("dead%1").arg(i, 6, 10, QLatin1Char('0')), std::nullopt});
    }
    writeFile(dead, frames);
    auto deadBox = awaitTask(engine.openBox(QStringLiteral("dead")));
    const qint64 deadBytes = QFile(dead).size();
    const double floorBefore = floorMs(dead);
    const double compactMs = timeMs([&] { awaitTask(deadBox->compact()); });
    report("compaction, 100,000 dead frames", compactMs, floorBefore, deadBytes);
    return 0;
}
