#pragma once

#include "platform/store/box.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <memory>

namespace vandrel {

// A store found damaged when it was opened, and where the copy of its damaged file lies.
struct BoxDamage {
    QString name; // lower-cased
    QString copy;
    bool operator==(const BoxDamage&) const = default;
};

// The local key-value store engine: named stores, each a Box, all kept in one directory.
// Store names are lower-cased; the files of a store are "<name>.hive" (the frames),
// "<name>.hivec" (a compaction in progress) and "<name>.lock" (locked while the store is open,
// so that a second process cannot open it), and copies of a damaged store file are
// "<name>.hive.damaged-<UTC time>". Everything runs on the thread that uses the engine.
class BoxEngine {
public:
    BoxEngine() = default;
    BoxEngine(const BoxEngine&) = delete;
    BoxEngine& operator=(const BoxEngine&) = delete;
    // Closes every store still open.
    ~BoxEngine();

    // Sets the directory of the stores, before any store is opened. It is created on first open.
    void init(const QString& directory);
    const QString& directory() const { return directory_; }

    // The time that names the copies of damaged files (the system's UTC time until set).
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

    // The open store of that name, opening it first if needed. Fails with BoxError when another
    // process holds the store or a file cannot be used, with BoxFileRefusedError when something
    // other than a plain file lies at one of its file names (left as it is), with FormatError
    // when a frame whose checksum holds cannot be decoded (the file is then left as it is), with
    // ArgumentError for a name that is not a plain file name, and with StateError before init().
    QCoro::Task<std::shared_ptr<Box>> openBox(QString name);
    // The same for a store that has a file on disk; null, with nothing created, for one that has
    // none. Its file names are checked either way (checkFiles).
    QCoro::Task<std::shared_ptr<Box>> openIfOnDisk(QString name);
    // Fails with BoxFileRefusedError unless each file name of the store holds a plain file or
    // nothing; opens, creates and changes nothing.
    void checkFiles(const QString& name) const;
    // The stores found damaged by the opens since the last call, in the order they were opened.
    QList<BoxDamage> takeDamage() { return std::exchange(damage_, {}); }
    bool isBoxOpen(const QString& name) const;
    // Closes the store if it is open here and deletes its file; nothing happens when it has none.
    // Works without opening the store, so a store whose file cannot be read can still be removed.
    QCoro::Task<> deleteBoxFromDisk(QString name);

    // Called at each step of every compaction; lets crash tests stop a process between steps.
    void setCompactionStepHook(CompactionStepHook hook) { compactionStepHook_ = std::move(hook); }

private:
    QString storeName(const QString& name) const;

    QString directory_;
    std::map<QString, std::shared_ptr<Box>> open_;
    CompactionStepHook compactionStepHook_;
    std::function<QDateTime()> now_ = [] { return QDateTime::currentDateTimeUtc(); };
    QList<BoxDamage> damage_;
};

} // namespace vandrel
