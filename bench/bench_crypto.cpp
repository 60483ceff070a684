// Throughput of the vault's byte operations beside raw OpenSSL EVP doing the same work, on one
// 100 MB buffer in one run, and the extra memory of file encryption. Run by hand:
//   build/bench/bench_crypto
#include "platform/provider.h"
#include "state/hash_progress_provider.h"
#include "utils/crypto.h"
#include "utils/file_hash.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QTemporaryFile>

#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

using namespace vandrel;

namespace {

constexpr qsizetype kSize = 100'000'000;
constexpr int kRounds = 5;
const QString kPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");

// Best of kRounds, in seconds; prepare() runs untimed before each round.
double bestOf(const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double mbPerSecond(double seconds)
{
    return double(kSize) / 1e6 / seconds;
}

void rawSha256(const QByteArray& data)
{
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr);
}

void rawAesCtrInPlace(QByteArray& data)
{
    static const QByteArray key(32, '\1'), iv(16, '\2');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    int written = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    EVP_EncryptUpdate(ctx, bytes, &written, bytes, int(data.size()));
    EVP_CIPHER_CTX_free(ctx);
}

// kB of a /proc/self/status line ("VmRSS", "VmHWM").
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    }
    return -1;
}

// Peak resident growth while work runs (after prepare), as a fraction of the input size;
// nullopt when the kernel does not let the peak be reset.
std::optional<double> extraMemory(const std::function<void()>& prepare, const std::function<void()>& work)
{
    prepare();
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5" << std::flush;
    if (!reset) return std::nullopt;
    reset.close();
    const long before = statusKb("VmRSS");
    work();
    return double(statusKb("VmHWM") - before) * 1024.0 / double(kSize);
}

void report(const char* what, double ours, double raw, double goal)
{
    std::printf("%-34s %8.0f MB/s  raw %8.0f MB/s  ratio %.2f (goal >= %.1f)\n", what, mbPerSecond(ours),
                mbPerSecond(raw), raw / ours, goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    QByteArray input(kSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < kSize; ++i) input[i] = char((i * 2654435761u) >> 24);
    const QString ivText = QStringLiteral("5Hq1bNy3kVYxW9mD2fTt7c");
    const QByteArray encrypted = encryptFile({input, kPhrase, ivText});

    // Memory first, before the timing rounds leave large freed blocks behind.
    QByteArray copy;
    const auto freshCopy = [&](const QByteArray& from) {
        return [&copy, &from] {
            copy = from;
            copy.detach();
        };
    };
    QByteArray work;
    const auto encryptExtra = extraMemory(freshCopy(input), [&] {
        work = encryptFile({std::move(copy), kPhrase, ivText});
    });
    work = {};
    const auto decryptExtra = extraMemory(freshCopy(encrypted), [&] {
        work = decryptFile({std::move(copy), kPhrase, ivText});
    });
    if (work != input) std::printf("decryptFile gave other bytes!\n");
    work = {};
    // The meter itself: a plain copy of the input grows the peak by about 1.0.
    const auto copyExtra = extraMemory([] {},
                                       [&] {
                                           work = input;
                                           work.detach();
                                       });
    work = {};

    // Salted file hash of a 100 MB file against raw SHA-256 of the same bytes in memory.
    QTemporaryFile file;
    if (!file.open() || file.write(input) != kSize || !file.flush()) {
        std::printf("cannot write the temporary file\n");
        return 1;
    }
    ProviderContainer container;
    const QByteArray salt(16, '\7');
    const double hashOurs =
        bestOf([] {},
               [&] {
                   QCoro::waitFor(fileSha256WithProgress(file.fileName(), salt, [&container](double progress) {
                       container.read(hashProgressProvider(QStringLiteral("bench"))).set(progress);
                   }));
               });
    const double hashRaw = bestOf([] {}, [&] { rawSha256(input); });

    // File encryption against raw SHA-256 + AES-256-CTR over the same bytes.
    const double encOurs = bestOf(freshCopy(input), [&] { work = encryptFile({std::move(copy), kPhrase, ivText}); });
    const double decOurs = bestOf(freshCopy(encrypted), [&] {
        work = decryptFile({std::move(copy), kPhrase, ivText});
    });
    const double cryptRaw = bestOf(freshCopy(input), [&] {
        rawSha256(copy);
        rawAesCtrInPlace(copy);
    });

    std::printf("100 MB buffer, best of %d rounds\n", kRounds);
    report("salted file hash (100 MB file)", hashOurs, hashRaw, 0.9);
    report("encryptFile", encOurs, cryptRaw, 0.8);
    report("decryptFile", decOurs, cryptRaw, 0.8);
    const auto printExtra = [](const char* what, std::optional<double> extra, const char* goal) {
        if (extra)
            std::printf("%-34s peak growth %.3f x input %s\n", what, *extra, goal);
        else
            std::printf("%-34s peak growth not measurable here\n", what);
    };
    printExtra("one plain copy, for reference", copyExtra, "");
    printExtra("encryptFile extra memory", encryptExtra, "(goal <= 1.1)");
    printExtra("decryptFile extra memory", decryptExtra, "(goal <= 1.1)");

    constexpr int kDerivations = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kDerivations; ++i) getKeyPairFromMnemonic(kPhrase);
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kDerivations;
    std::printf("%-34s %.3f ms per derivation\n", "getKeyPairFromMnemonic", each * 1e3);
    return 0;
}
