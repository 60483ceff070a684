// Reads arbitrary bytes as JSON from outside, the way every answer, frame and stored text is read.
// The reader must either give a document no deeper than kMaxJsonDepth or fail with FormatError;
// what it gives must survive what the JSON library does recursively (copying, comparing,
// writing) and read back the same; and every record reader, given the document or one of its
// elements, must decode it or fail with one of the client's own errors. Anything else escaping
// is a crash.

#include "models/device_settings.h"
#include "models/ipfs_file.h"
#include "models/local_db_fullpath.h"
#include "models/shared_vault.h"
#include "models/transaction_decoding.h"
#include "models/user.h"
#include "platform/store/box_value.h"
#include "utils/json.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace vandrel;

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

template <typename Read>
void attempt(Read read)
{
    try {
        read();
    } catch (const Exception&) {}
}

// Counted without recursion, so that a document too deep is caught rather than crashing here.
int depthOf(const Json& document)
{
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> pending{{&document, 0}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) continue;
        deepest = std::max(deepest, depth + 1);
        for (const Json& element : *value) pending.emplace_back(&element, depth + 1);
    }
    return deepest;
}

void readAsEveryRecord(const Json& value)
{
    static const QString phrase =
        QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");
    attempt([&] { IpfsFile::fromJson(value); });
    attempt([&] { getIpfsFileFromMap(value); });
    attempt([&] { decryptTx(value, phrase, QStringLiteral("HASH")); });
    attempt([&] { SharedVault::fromJson(value); });
    attempt([&] { UnlockedUserAuth::fromLoginAnswer(value, phrase, QStringLiteral("KEY")); });
    attempt([&] { UserDeviceSettings::fromJson(value); });
    attempt([&] { GlobalDeviceSettings::fromJson(value); });
    attempt([&] { LocalDBFullpath::fromJson(value); });
    attempt([&] { BoxValue::fromJson(value).toJson(); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json document;
    try {
        document = parseJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const FormatError&) {
        return 0;
    }
    if (depthOf(document) > kMaxJsonDepth) std::abort();
    const Json copy = document;
    if (copy != document) std::abort();
    if (parseJson(QByteArray::fromStdString(document.dump())) != document) std::abort(); // written, it reads the same
    readAsEveryRecord(document);
    if (document.is_array())
        for (const Json& element : document) readAsEveryRecord(element);
    return 0;
}
