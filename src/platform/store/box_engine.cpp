/*
 * Keeps at most one open Box per lower-cased store name in open_, and every entry point except
 * isBoxOpen first turns the name into that key through storeName, which needs init() to have run.
 * openBox gives each new box a callback that erases its entry, and records any damaged copy for
 * takeDamage.
 */
#include "platform/store/box_engine.h"

#include "utils/exceptions.h"

#include <QFileInfo>

namespace vandrel {

BoxEngine::~BoxEngine()
{
    // The map is taken out whole and each box's callback is cleared before closeNow, so closing a
    // box cannot erase from open_ through this engine.
    const auto boxes = std::exchange(open_, {});
    for (const auto& [name, box] : boxes) {
        box->unregister_ = nullptr;
        box->closeNow();
    }
}

void BoxEngine::init(const QString& directory)
{
    directory_ = directory;
}

QString BoxEngine::storeName(const QString& name) const
{
    if (directory_.isEmpty()) throw StateError(QStringLiteral("The store engine has not been given its directory."));
    // Lowering comes before the checks, so "Main" and "MAIN" both give the key "main" and reach
    // the same Box and the same files.
    const QString lowered = name.toLower();
    if (lowered.isEmpty() || lowered == QStringLiteral(".") || lowered == QStringLiteral("..") ||
        lowered.contains(QLatin1Char('/')) || lowered.contains(QLatin1Char('\\')) || lowered.contains(QChar(0)))
        throw ArgumentError(QStringLiteral("\"%1\" is not a valid box name.").arg(name));
    return lowered;
}

QCoro::Task<std::shared_ptr<Box>> BoxEngine::openBox(QString name)
{
    const QString key = storeName(name);
    // GCC 12 loses a value co_returned from a variable of an if-statement's initialiser.
    std::shared_ptr<Box> box;
    if (const auto it = open_.find(key); it != open_.end()) box = it->second;
    if (box) co_return box;
    box = Box::open(key, directory_, compactionStepHook_, now_());
    // The box calls this to drop its own entry from open_; once it is dropped, a later openBox for
    // the name opens the files again.
    box->unregister_ = [this, key] { open_.erase(key); };
    open_.emplace(key, box);
    if (box->damagedCopy_) damage_.append({key, *box->damagedCopy_});
    co_return box;
}

void BoxEngine::checkFiles(const QString& name) const
{
    Box::requirePlainFiles(Box::pathsFor(directory_, storeName(name)));
}

QCoro::Task<std::shared_ptr<Box>> BoxEngine::openIfOnDisk(QString name)
{
    checkFiles(name);
    const Box::Paths paths = Box::pathsFor(directory_, storeName(name));
    std::shared_ptr<Box> box;
    // The compaction file counts as well, so a store that has only that file left on disk still
    // opens.
    if (QFileInfo::exists(paths.store) || QFileInfo::exists(paths.compaction)) box = co_await openBox(name);
    co_return box;
}

bool BoxEngine::isBoxOpen(const QString& name) const
{
    return open_.contains(name.toLower());
}

QCoro::Task<> BoxEngine::deleteBoxFromDisk(QString name)
{
    const QString key = storeName(name);
    if (const auto it = open_.find(key); it != open_.end()) {
        // The copied pointer keeps the box alive across the await even if its entry leaves open_
        // meanwhile.
        const std::shared_ptr<Box> box = it->second;
        co_await box->deleteFromDisk();
        co_return;
    }
    Box::deleteClosed(Box::pathsFor(directory_, key), key);
}

} // namespace vandrel
