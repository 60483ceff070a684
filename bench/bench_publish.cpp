// Publishing a 100 MB file to the local backend, run as its own process so that its buffering
// is not counted as the client's. Prints, beside raw SHA-256 plus AES-256-CTR over the same
// bytes in the same run: the time from the call to the post's completion, the peak resident
// memory above the idle process, and the longest stall of the event loop (a 1 ms timer records
// the largest gap between its ticks).
//   build/bench/bench_publish
#include "await_task.h"
#include "services/bip39_service.h"
#include "services/file_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "services/networking/http_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/user_auth_notifier.h"
#include "utils/bytes.h"
#include "utils/crypto_detail.h"
#include "utils/file_hash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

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

QString writeRandomFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("large.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the test file");
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < kFileSize; written += chunk.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        file.write(chunk.constData(), std::min<qint64>(chunk.size(), kFileSize - written));
    }
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    const QString path = writeRandomFile(dir);
    const qint64 idleKb = statusKb("VmRSS:");

    StallMeter stalls;
    stalls.start();
    QElapsedTimer clock;
    clock.start();
    test::awaitTask(read(fileServiceProvider).publishIpfsFile(path, false, nullptr));
    const qint64 publishMs = clock.elapsed();
    const qint64 longestStallMs = stalls.stop();
    const qint64 peakAboveIdleKb = statusKb("VmHWM:") - idleKb;

    // Its steps one by one, to tell where the time goes.
    clock.restart();
    const HashResult hash =
        test::awaitTask(getSingleAndDoubleHash(path, read, QStringLiteral("bench"), random16Bytes()));
    const qint64 hashMs = clock.elapsed();
    clock.restart();
    const QString copy =
        test::awaitTask(read(fileServiceProvider).writeTempEncryptedFile(hash.doubleHashBase58, phrase, path));
    const qint64 copyMs = clock.elapsed();
    QFile::remove(copy);

    // The post alone, of a file of the same size, to the same backend: what the backend and
    // the loopback take, which the publication cannot go below. (It refuses the unsigned post,
    // but only after reading the whole body.)
    clock.restart();
    try {
        test::awaitTask(read(httpServiceProvider).uploadFile(path, {}));
    } catch (const HttpFailure&) {}
    const qint64 postMs = std::max<qint64>(1, clock.elapsed());

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read the test file");
    QByteArray bytes = file.readAll();
    clock.restart();
    const QByteArray digest = bytesSha256(bytes);
    detail::aes256CtrInPlace(bytesSha256(textToBytes(phrase)), random16Bytes(), bytes.data(), bytes.size());
    const qint64 rawMs = std::max<qint64>(1, clock.elapsed());

    std::printf("publish 100 MB: %lld ms; raw SHA-256 + AES-256-CTR: %lld ms; ratio %.2f\n", publishMs, rawMs,
                double(publishMs) / double(rawMs));
    std::printf("the post alone of as many bytes: %lld ms; publish minus post %lld ms, ratio to raw %.2f\n", postMs,
                publishMs - postMs, double(publishMs - postMs) / double(rawMs));
    std::printf("steps alone: salted hash %lld ms, encrypted copy (read, encrypt, write) %lld ms\n", hashMs, copyMs);
    std::printf("peak resident memory above idle: %.1f MB (%.2f x the file; goal <= 1.30)\n", peakAboveIdleKb / 1024.0,
                peakAboveIdleKb * 1024.0 / double(kFileSize));
    std::printf("longest event-loop stall: %lld ms (goal <= 50)\n", longestStallMs);
    std::printf("(digest %s)\n", qPrintable(toBase58(digest).left(8)));
    backend.kill();
    backend.waitForFinished();
    return 0;
}
