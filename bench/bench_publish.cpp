// Publishing a 100 MB file to the local backend, run as its own process so that its buffering
// is not counted as the client's. Each of the runs (5 unless a number is given) measures, in
// turn and against the same backend:
//   the publication, from the call to the post's completion;
//   its floor: the salted hash alone plus the client's post alone of the same number of
//   encrypted bytes, signed and with a valid token, which the backend accepts;
//   the client's post alone against its own floor: curl posting the same bytes with the same
//   headers (when curl is installed).
// Prints min and median of each with the ratios of the medians, the peak resident memory of
// a publication above the idle process, and the longest stall of the event loop (a 1 ms timer
// records the largest gap between its ticks).
//   build/bench/bench_publish [runs]
#include "await_task.h"
#include "services/bip39_service.h"
#include "services/file_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "services/networking/http_service.h"
#include "state/hash_progress_provider.h"
#include "state/ipfs_file_notifier.h"
#include "state/req_id_provider.h"
#include "state/user_auth_notifier.h"
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/encrypted_file_reader.h"
#include "utils/file_hash.h"

#include "run_stats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vandrel;

namespace {

constexpr qint64 kFileSize = 100'000'000;

// A line of the backend's output matching the pattern, once it has printed one.
QRegularExpressionMatch waitForOutput(QProcess& process, QProcess::ProcessChannel channel, const QString& pattern)
{
    const QRegularExpression expression(pattern, QRegularExpression::MultilineOption);
    QByteArray output;
    for (int waited = 0; waited < 100; ++waited) {
        process.setReadChannel(channel);
        output += process.readAll();
        const QRegularExpressionMatch match = expression.match(QString::fromLatin1(output));
        if (match.hasMatch()) return match;
        process.waitForReadyRead(100);
    }
    qFatal("the local backend printed nothing matching %s", qPrintable(pattern));
}

qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Makes the peak resident memory start again from the current one.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) qFatal("cannot reset the peak resident memory");
}

// The largest gap between ticks of a 1 ms timer while it runs.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, sinceLast_.restart()); });
    }
    void start()
    {
        sinceLast_.start();
        timer_.start(1);
    }
    qint64 stop()
    {
        timer_.stop();
        return longest_;
    }

private:
    QTimer timer_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};

void writeRandomFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the test file");
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < kFileSize; written += chunk.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        file.write(chunk.constData(), std::min<qint64>(chunk.size(), kFileSize - written));
    }
}

// The file's encrypted form, as a publication sends it, written out for the posts alone.
void writeEncryptedCopy(const QString& from, const ContentDigest& content, const QString& phrase, const QString& to)
{
    EncryptedFileReader reader(from, phrase, toBase58(random16Bytes()), content);
    QFile out(to);
    if (!reader.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) qFatal("cannot write the encrypted copy");
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = reader.read(buffer.data(), buffer.size())) > 0;) out.write(buffer.constData(), n);
}

class Bench {
public:
    Bench(Reader read, QString phrase, QString base) : read_(read), phrase_(std::move(phrase)), base_(std::move(base))
    {}

    // Signed headers of an upload that the backend accepts, with a request id of its own.
    HttpParams uploadHeaders(const HashResult& hash) const
    {
        const SignedTimestamp stamp =
            test::awaitTask(read_(mnemonicServiceProvider).generateSignatureForMnemonic(phrase_, true));
        HttpParams headers = ApiService::_createSharedVaultHeaders(stamp);
        headers.append({
            {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token()},
            {QStringLiteral("SingleHash"), hash.singleHashBase58},
            {QStringLiteral("Salt"), toBase58(random16Bytes())},
            {QStringLiteral("DoubleHash"), hash.doubleHashBase58},
            {QStringLiteral("ReqId"), read_(newReqIdProvider)()},
            {QStringLiteral("EncryptedFilepath"), encryptString(phrase_, QStringLiteral("/bench/large.bin"))},
        });
        return headers;
    }

    double clientPostMs(const QString& encrypted, const HashResult& hash) const
    {
        const HttpParams headers = uploadHeaders(hash);
        auto file = std::make_unique<QFile>(encrypted);
        if (!file->open(QIODevice::ReadOnly)) qFatal("cannot read the encrypted copy");
        QElapsedTimer clock;
        clock.start();
        const Json answer =
            test::awaitTask(read_(httpServiceProvider).uploadFile(std::move(file), hash.doubleHashBase58, headers));
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (answer.value("status", "") != "processing") qFatal("the backend did not accept the client's post");
        return ms;
    }

    // curl's own total time, so its start-up is not charged to it.
    std::optional<double> curlPostMs(const QString& curl, const QString& encrypted, const HashResult& hash) const
    {
        QStringList arguments{QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                              QStringLiteral("-w"), QStringLiteral("%{http_code} %{time_total}"),
                              // No waiting for a "100 Continue" the backend never sends.
                              QStringLiteral("-H"), QStringLiteral("Expect:")};
        for (const auto& [name, value] : uploadHeaders(hash)) arguments << QStringLiteral("-H") << name + ": " + value;
        arguments << QStringLiteral("-F")
                  << QStringLiteral("file=@%1;filename=%2;type=application/octet-stream")
                         .arg(encrypted, hash.doubleHashBase58)
                  << base_ + QStringLiteral("/transaction/upload");
        QProcess process;
        process.start(curl, arguments);
        if (!process.waitForFinished(120'000)) qFatal("curl did not finish");
        const QStringList outcome = QString::fromLatin1(process.readAllStandardOutput()).split(u' ');
        if (outcome.value(0) != QLatin1String("200")) qFatal("the backend did not accept curl's post");
        return outcome.value(1).toDouble() * 1000.0;
    }

    // Keeps the backend's memory to one upload: unpins everything the account holds.
    void unpinAll() const
    {
        for (const Json& upload : test::awaitTask(read_(apiServiceProvider).getUserVaultUploads(token(), 0, true))) {
            try {
                test::awaitTask(
                    read_(apiServiceProvider).unpinFile(QString::fromStdString(upload["cid"].get<std::string>())));
            } catch (const APIException&) {} // several uploads of the same bytes share one cid
        }
    }

private:
    QString token() const { return read_(userAuthProvider).asUnlockedUserAuth().token(); }

    Reader read_;
    QString phrase_;
    QString base_;
};

// The hash alone reports its progress as a publication does: into the entry the list shows.
HashProgress benchProgress(Reader read)
{
    return [read](double progress) { read(hashProgressProvider(QStringLiteral("bench"))).set(progress); };
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 5);
    QProcess backend;
    backend.start(QStringLiteral(VANDREL_DEV_BACKEND_PATH), {QStringLiteral("--port"), QStringLiteral("0")});
    if (!backend.waitForStarted()) qFatal("the local backend does not start");
    const QString base =
        waitForOutput(backend, QProcess::StandardOutput, QStringLiteral("^listening on (http://\\S+)$")).captured(1);
    qputenv("VANDREL_BASE_URL", base.toUtf8());
    qputenv("VANDREL_STORAGE_GATEWAY_URL", base.toUtf8());

    ProviderContainer container;
    Reader read = container.reader();
    const QString phrase = Bip39Service().generateMnemonic();
    const QString phone = QStringLiteral("+15550100077");
    const SignedTimestamp stamp =
        test::awaitTask(read(mnemonicServiceProvider).generateSignatureForMnemonic(phrase, true));
    test::awaitTask(read(apiServiceProvider)
                        .register_(phone, QStringLiteral("bench@example.org"), QStringLiteral("bench"),
                                   QStringLiteral("Password1!"), stamp));
    const QString code =
        waitForOutput(backend, QProcess::StandardError, QStringLiteral("verification code (\\d{6})")).captured(1);
    const Json login = test::awaitTask(read(apiServiceProvider).submitRegisterVerificationCode(code, phone));
    read(userAuthProvider)
        .setState(User(UnlockedUserAuth({.dek = phrase,
                                         .publicKey = stamp.publicKey(),
                                         .username = QStringLiteral("bench"),
                                         .token = QString::fromStdString(login["token"].get<std::string>())})));
    read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.bin"));
    const QString encrypted = dir.filePath(QStringLiteral("large.bin.encrypted"));
    writeRandomFile(path);
    const HashResult hashed = test::awaitTask(getSingleAndDoubleHash(path, random16Bytes(), benchProgress(read)));
    writeEncryptedCopy(path, hashed.content, phrase, encrypted);
    const Bench bench(read, phrase, base);
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    // One of each before measuring, so that every run starts from warm caches and connections.
    test::awaitTask(read(ipfsFileProvider).publishIpfsFile(path, false, nullptr));
    bench.clientPostMs(encrypted, hashed);
    bench.unpinAll();
    const qint64 idleKb = statusKb("VmRSS:");

    std::vector<double> publishMs, hashMs, postMs, floorMs, curlMs;
    qint64 peakAboveIdleKb = 0;
    qint64 longestStallMs = 0;
    for (int run = 0; run < runs; ++run) {
        resetPeakMemory();
        StallMeter stalls;
        stalls.start();
        QElapsedTimer clock;
        clock.start();
        test::awaitTask(read(ipfsFileProvider).publishIpfsFile(path, false, nullptr));
        publishMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        longestStallMs = std::max(longestStallMs, stalls.stop());
        peakAboveIdleKb = std::max(peakAboveIdleKb, statusKb("VmHWM:") - idleKb);
        bench.unpinAll();

        clock.restart();
        const HashResult hash = test::awaitTask(getSingleAndDoubleHash(path, random16Bytes(), benchProgress(read)));
        hashMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        postMs.push_back(bench.clientPostMs(encrypted, hash));
        floorMs.push_back(hashMs.back() + postMs.back());
        bench.unpinAll();
        if (!curl.isEmpty()) {
            curlMs.push_back(*bench.curlPostMs(curl, encrypted, hash));
            bench.unpinAll();
        }
    }

    const QByteArray loadAverage = bench::machineLoad();
    std::printf("%d runs of 100 MB; machine load: %s\n", runs, loadAverage.constData());
    bench::printComparison("publication of 100 MB", "ms", publishMs, "the client's post of the bytes + salted hash",
                           floorMs, 1.2);
    const bench::Stats hash = bench::statsOf(hashMs);
    std::printf("%-40s min %8.1f median %8.1f ms\n", "(the salted hash alone)", hash.min, hash.median);
    if (!curlMs.empty())
        bench::printComparison("the client's post of the encrypted bytes", "ms", postMs, "curl posting the same bytes",
                               curlMs, 1.2);
    else
        std::printf("curl is not installed: the client's post has no floor in this run\n");
    std::printf("peak resident memory of a publication above idle: %.1f MB (goal <= 32)\n", peakAboveIdleKb / 1024.0);
    std::printf("longest event-loop stall: %lld ms (goal <= 50)\n", longestStallMs);
    backend.kill();
    backend.waitForFinished();
    return 0;
}
