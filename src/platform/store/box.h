#pragma once

#include "platform/store/box_value.h"
#include "platform/store/frame.h"
#include "platform/store/native_file.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vandrel {

// One change of a store, delivered to its watchers after the change.
struct BoxEvent {
    BoxKey key;
    BoxValue value; // null after a deletion
    bool deleted = false;
};

// The moments of a compaction at which a crash leaves a different pair of files behind.
enum class CompactionStep {
    CompactionFileWritten, // the compaction file is complete and synced; the store file is untouched
    StoreFileReplaced,     // the compaction file has been renamed over the store file
};
using CompactionStepHook = std::function<void(CompactionStep)>;

// An open store: a map from keys to values held wholly in memory and kept on disk as an
// append-only log of frames. Every change is applied to memory at the call, then appended to the
// file with one write, synced, and only then announced to watchers; a write the file refuses is
// undone in memory. A file found damaged at the open is first copied aside, then recovered: the
// good frames stay, the damaged bytes go. Opened through BoxEngine; all calls run on the thread
// that opened it.
class Box : public QObject {
    Q_OBJECT
public:
    ~Box() override;

    const QString& name() const { return name_; }
    bool isOpen() const { return open_; }

    // Reading and watching a closed store raises StateError("Box has already been closed.").
    BoxValue get(const BoxKey& key) const; // null when the key is absent
    bool containsKey(const BoxKey& key) const;
    int length() const;
    // In store order: integer keys ascending, then text keys by UTF-16 code units.
    QList<BoxKey> keys() const;
    QList<BoxValue> values() const;
    QList<std::pair<BoxKey, BoxValue>> entries() const;
    // Entries replaced or removed since the file was last compacted (delete frames not counted).
    int deletedCount() const;

    // Memory changes at the call; the task completes once the frames are on disk (and after any
    // compaction the write triggered). A key or value that cannot be written raises ArgumentError
    // before anything changes; a write the file refuses raises BoxError after undoing the change.
    QCoro::Task<> put(BoxKey key, BoxValue value);
    QCoro::Task<> putAll(QList<std::pair<BoxKey, BoxValue>> entries);
    // Absent keys are skipped; deleting only absent keys writes nothing.
    QCoro::Task<> deleteKey(BoxKey key);
    QCoro::Task<> deleteAll(QList<BoxKey> keys);
    // Puts and deletes in one write, in order: on disk they all happen or none does.
    QCoro::Task<> write(QList<Frame> frames);

    // Rewrites the file with the live frames only (nothing happens when no entry is dead).
    QCoro::Task<> compact();
    // Closing a closed store does nothing.
    QCoro::Task<> close();
    // Deletes the store file (and a compaction file left beside it) and closes the store.
    QCoro::Task<> deleteFromDisk();

    // Calls `onChange` after every change of the store, or of `key` only when one is given,
    // for as long as `context` lives and the store is open.
    QMetaObject::Connection watch(QObject* context, std::function<void(const BoxEvent&)> onChange,
                                  std::optional<BoxKey> key = std::nullopt);

signals:
    void changed(const vandrel::BoxEvent& event);
    void closed(); // the end of the change stream

private:
    friend class BoxEngine;

    struct Paths {
        QString directory, store, compaction, lock;
    };
    struct Entry {
        // A constructor, not aggregate initialisation, so that the index can build an entry in
        // its node (parenthesised aggregate initialisation is not in every compiler we build with).
        Entry(BoxValue&& value, qint64 offset, quint32 length) : value(std::move(value)), offset(offset), length(length)
        {}

        BoxValue value;
        qint64 offset;  // of the frame that wrote it, in the store file
        quint32 length; // of that frame
    };

    Box(QString name, Paths paths, NativeFile lock, CompactionStepHook hook);
    static Paths pathsFor(const QString& directory, const QString& name);
    // Raises BoxFileRefusedError unless each of the store's file names holds a plain file or
    // nothing.
    static void requirePlainFiles(const Paths& paths);
    // `now` names the copy of a damaged file.
    static std::shared_ptr<Box> open(const QString& name, const QString& directory, CompactionStepHook hook,
                                     const QDateTime& now);
    static void deleteClosed(const Paths& paths, const QString& name);
    static bool removeFiles(const Paths& paths);

    void settleAndLoad(const QDateTime& now);
    QString keepDamagedCopy(const QByteArray& bytes, const QDateTime& now);
    void ensureOpen() const;
    NativeFile& file();
    void apply(Frame&& frame, qint64 offset, quint32 length);
    bool shouldCompact() const;
    void compactNow();
    // Writes the live frames to a new file that replaces the store file.
    void rewrite();
    void copyFrames(const std::vector<Entry*>& live, NativeFile& out);
    void closeNow();

    QString name_;
    Paths paths_;
    // The copy kept of a file found damaged when the store was opened.
    std::optional<QString> damagedCopy_;
    std::optional<NativeFile> lockFile_;
    std::optional<NativeFile> storeFile_;
    std::map<BoxKey, Entry> index_;
    int deletedCount_ = 0;
    qint64 appendPosition_ = 0;
    bool open_ = true;
    // After a compaction met the end of the file early, writes no longer start one until the
    // store is opened again.
    bool compactionFailed_ = false;
    CompactionStepHook compactionStepHook_;
    std::function<void()> unregister_;
};

} // namespace vandrel
