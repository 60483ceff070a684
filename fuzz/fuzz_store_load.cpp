// Opens arbitrary bytes as a store file. The open must either succeed, having recovered the good
// frames of a damaged file, or fail with the engine's error; it must never crash. What opens must
// also survive a compaction and a second open unchanged.

#include "platform/store/box_engine.h"
#include "support/await_task.h"
#include "utils/exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace vandrel;
using vandrel::test::awaitTask;

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

const QTemporaryDir& directory()
{
    static const QTemporaryDir dir;
    return dir;
}

QList<std::pair<BoxKey, BoxValue>> contentsOf(BoxEngine& engine)
{
    return awaitTask(engine.openBox(QStringLiteral("fuzz")))->entries();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    return directory().isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = directory().filePath(QStringLiteral("fuzz.hive"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    BoxEngine engine;
    engine.init(directory().path());
    QList<std::pair<BoxKey, BoxValue>> loaded;
    try {
        loaded = contentsOf(engine);
    } catch (const Exception&) {
        QFile::remove(path);
        return 0; // refused with an error: fine
    }
    for (const auto& [key, value] : loaded) {
        try {
            value.toJson();
        } catch (const TypeError&) {}
    }
    auto box = awaitTask(engine.openBox(QStringLiteral("fuzz")));
    awaitTask(box->compact());
    awaitTask(box->close());
    if (contentsOf(engine) != loaded) std::abort(); // recovery or compaction changed what the store holds
    awaitTask(engine.deleteBoxFromDisk(QStringLiteral("fuzz")));
    return 0;
}
