// The client's start-up against a bare Qt window, each started as a process of its own, in
// turns, in one run (5 of each unless a number is given): the time from starting the process
// to its window's first frame, to the first frame that shows the first screen ("fully drawn";
// for the bare window, its first frame), and the resident memory once it has been idle for a
// second. The client starts on an empty documents directory, as on a new device.
//   build/bench/bench_startup [runs]
// (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "platform/ui/startup_probe.h"

#include "run_stats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace vandrel;

namespace {

struct Startup {
    double firstFrameMs;
    double fullyDrawnMs;
    double idleRssMb;
};

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double rssMbOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) qFatal("cannot read the memory of process %lld", pid);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    qFatal("no VmRSS for process %lld", pid);
}

// Starts the program, waits for its probe's two lines, then a second of idleness.
Startup measure(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long started = steadyNs();
    process.start(program, arguments);
    long long firstFrame = 0;
    long long fullyDrawn = 0;
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (fullyDrawn == 0) {
        if (waited.elapsed() > 30'000 || process.state() == QProcess::NotRunning)
            qFatal("%s did not draw its first screen", qPrintable(program));
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("first frame ")) firstFrame = line.mid(12).toLongLong();
            if (line.startsWith("fully drawn ")) fullyDrawn = line.mid(12).toLongLong();
        }
    }
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000) process.waitForReadyRead(int(1000 - idle.elapsed()));
    const Startup startup{double(firstFrame - started) / 1e6, double(fullyDrawn - started) / 1e6,
                          rssMbOf(process.processId())};
    process.kill();
    process.waitForFinished();
    return startup;
}

int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(QSize(1280, 860).boundedTo(screen->availableSize()));
    probeStartup(window, [] { return true; });
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare") return bareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 5);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VANDREL_STARTUP_PROBE"), QStringLiteral("1"));

    std::vector<double> clientFirst, clientDrawn, clientRss, bareFirst, bareDrawn, bareRss;
    for (int run = 0; run < runs; ++run) {
        const Startup bare = measure(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")}, environment);
        bareFirst.push_back(bare.firstFrameMs);
        bareDrawn.push_back(bare.fullyDrawnMs);
        bareRss.push_back(bare.idleRssMb);

        QTemporaryDir documents;
        QProcessEnvironment clientEnvironment = environment;
        clientEnvironment.insert(QStringLiteral("VANDREL_DOCUMENTS_DIR"), documents.path());
        const Startup client = measure(QStringLiteral(VANDREL_APP_PATH), {}, clientEnvironment);
        clientFirst.push_back(client.firstFrameMs);
        clientDrawn.push_back(client.fullyDrawnMs);
        clientRss.push_back(client.idleRssMb);
    }

    const QByteArray loadAverage = bench::machineLoad();
    std::printf("%d runs of each, platform %s; machine load: %s\n", runs,
                qPrintable(environment.value(QStringLiteral("QT_QPA_PLATFORM"))), loadAverage.constData());
    bench::printComparison("first frame", "ms", clientFirst, "a bare Qt window", bareFirst, 1.3);
    bench::printComparison("fully drawn", "ms", clientDrawn, "a bare Qt window", bareDrawn, 2.5);
    bench::printComparison("idle RSS", "MB", clientRss, "a bare Qt window", bareRss, 2.0);
    return 0;
}
