#include "platform/store/box.h"

#include "platform/store/box_error.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>
#include <vector>

namespace vandrel {

namespace {

// Compaction streams the file through buffers of this size instead of loading it.
constexpr qint64 kCompactionBufferSize = 64000;

// A compaction is worth it once more than this many entries are dead...
constexpr int kCompactionDeadEntries = 60;
// ...and they are more than this share of the live ones.
constexpr double kCompactionDeadRatio = 0.15;

// Copies of damaged store files kept beside each store; older ones are removed.
constexpr int kDamagedCopiesKept = 3;
// Names tried for a new copy when others of the same second are in the way.
constexpr int kDamagedCopyNameAttempts = 100;

QString heldElsewhere(const QString& name)
{
    return QStringLiteral("The box \"%1\" is open in another process.").arg(name);
}

// A copy of a damaged store file: "<store file>.damaged-<UTC time>", then "-2", "-3" ... for
// further copies made in the same second.
struct DamagedCopy {
    QString fileName;
    QString time;
    int number;
};

// The copies beside the store file, oldest first.
QList<DamagedCopy> damagedCopiesOf(const QString& storeFile)
{
    const QFileInfo store(storeFile);
    const QRegularExpression pattern(QStringLiteral("\\A%1\\.damaged-(\\d{8}T\\d{6}Z)(?:-(\\d{1,9}))?\\z")
                                         .arg(QRegularExpression::escape(store.fileName())));
    QList<DamagedCopy> copies;
    for (const QString& name : store.dir().entryList(QDir::Files | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch()) continue;
        copies.append({name, match.captured(1), match.hasCaptured(2) ? match.captured(2).toInt() : 1});
    }
    std::sort(copies.begin(), copies.end(), [](const DamagedCopy& a, const DamagedCopy& b) {
        return std::tie(a.time, a.number) < std::tie(b.time, b.number);
    });
    return copies;
}

} // namespace

Box::Box(QString name, Paths paths, NativeFile lock, CompactionStepHook hook)
    : name_(std::move(name)), paths_(std::move(paths)), lockFile_(std::move(lock)), compactionStepHook_(std::move(hook))
{}

Box::~Box() = default;

Box::Paths Box::pathsFor(const QString& directory, const QString& name)
{
    const QDir dir(directory);
    return {directory, dir.filePath(name + QStringLiteral(".hive")), dir.filePath(name + QStringLiteral(".hivec")),
            dir.filePath(name + QStringLiteral(".lock"))};
}

void Box::requirePlainFiles(const Paths& paths)
{
    for (const QString& path : {paths.store, paths.compaction, paths.lock}) requirePlainFileOrNothing(path);
}

std::shared_ptr<Box> Box::open(const QString& name, const QString& directory, CompactionStepHook hook,
                               const QDateTime& now)
{
    if (!QDir().mkpath(directory))
        throw BoxError(
            QStringLiteral("Could not create the directory \"%1\".").arg(QDir::toNativeSeparators(directory)));
    Paths paths = pathsFor(directory, name);
    // Before anything is created beside them.
    requirePlainFiles(paths);
    // The lock comes before anything touches the files, so another process's compaction in
    // progress is never settled from under it.
    std::optional<NativeFile> lock = NativeFile::lockExclusive(paths.lock);
    if (!lock) throw BoxHeldElsewhereError(heldElsewhere(name));
    std::shared_ptr<Box> box(new Box(name, std::move(paths), std::move(*lock), std::move(hook)));
    try {
        box->settleAndLoad(now);
    } catch (...) {
        box->closeNow();
        throw;
    }
    return box;
}

void Box::settleAndLoad(const QDateTime& now)
{
    const bool hadStore = QFileInfo::exists(paths_.store);
    if (hadStore) {
        // A compaction that had not yet replaced the store file: the store file is whole.
        if (QFileInfo::exists(paths_.compaction)) QFile::remove(paths_.compaction);
    } else if (QFileInfo::exists(paths_.compaction)) {
        qInfo().noquote() << "Restoring compacted file.";
        replaceFile(paths_.compaction, paths_.store);
    }
    storeFile_ = NativeFile::open(paths_.store, NativeFile::Mode::OpenOrCreate);
    if (!hadStore) syncDirectory(paths_.directory);

    QByteArray bytes(storeFile_->size(), Qt::Uninitialized);
    bytes.truncate(storeFile_->readAt(0, bytes.data(), bytes.size()));
    const FrameScan scan = readFrames(
        bytes, [this](Frame&& frame, qint64 offset, quint32 length) { apply(std::move(frame), offset, length); });
    appendPosition_ = scan.goodEnd;
    if (!scan.firstDamage) return;

    qInfo().noquote() << "Recovering corrupted box.";
    // What could not be read may still be recovered by hand, or tell what happened.
    damagedCopy_ = keepDamagedCopy(bytes, now);
    if (scan.goodEnd <= *scan.firstDamage) {
        storeFile_->truncate(*scan.firstDamage);
        storeFile_->sync();
    } else {
        rewrite(); // good frames lie behind the damage
    }
}

QString Box::keepDamagedCopy(const QByteArray& bytes, const QDateTime& now)
{
    const QString time = now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    int number = 1;
    for (const DamagedCopy& copy : damagedCopiesOf(paths_.store))
        if (copy.time == time) number = std::max(number, copy.number + 1);

    QString path;
    std::optional<NativeFile> copy;
    for (int attempt = 0; !copy && attempt < kDamagedCopyNameAttempts; ++attempt, ++number) {
        path = paths_.store + QStringLiteral(".damaged-") + time +
               (number > 1 ? QStringLiteral("-%1").arg(number) : QString());
        copy = NativeFile::createNew(path);
    }
    try {
        if (!copy) throw BoxError(QStringLiteral("Every name for the copy is taken."));
        copy->writeAt(0, bytes);
        copy->sync();
        copy.reset();
        syncDirectory(paths_.directory);
    } catch (const BoxError& e) {
        if (copy) {
            copy.reset();
            QFile::remove(path);
        }
        throw BoxError(
            QStringLiteral("The box \"%1\" is damaged and no copy of it could be kept, so it was left as it is: %2")
                .arg(name_, e.message()));
    }

    const QList<DamagedCopy> copies = damagedCopiesOf(paths_.store);
    const QDir directory(paths_.directory);
    for (qsizetype i = 0; i + kDamagedCopiesKept < copies.size(); ++i)
        QFile::remove(directory.filePath(copies[i].fileName));
    return path;
}

NativeFile& Box::file()
{
    // Only a compaction whose store file could not be opened again leaves none.
    if (!storeFile_) throw BoxError(QStringLiteral("The file of the box \"%1\" is not open.").arg(name_));
    return *storeFile_;
}

void Box::ensureOpen() const
{
    if (!open_) throw StateError(QStringLiteral("Box has already been closed."));
}

BoxValue Box::get(const BoxKey& key) const
{
    ensureOpen();
    const auto it = index_.find(key);
    return it == index_.end() ? BoxValue() : it->second.value;
}

bool Box::containsKey(const BoxKey& key) const
{
    ensureOpen();
    return index_.contains(key);
}

int Box::length() const
{
    ensureOpen();
    return int(index_.size());
}

QList<BoxKey> Box::keys() const
{
    ensureOpen();
    QList<BoxKey> keys;
    for (const auto& [key, entry] : index_) keys.append(key);
    return keys;
}

QList<BoxValue> Box::values() const
{
    ensureOpen();
    QList<BoxValue> values;
    for (const auto& [key, entry] : index_) values.append(entry.value);
    return values;
}

QList<std::pair<BoxKey, BoxValue>> Box::entries() const
{
    ensureOpen();
    QList<std::pair<BoxKey, BoxValue>> entries;
    for (const auto& [key, entry] : index_) entries.append({key, entry.value});
    return entries;
}

int Box::deletedCount() const
{
    ensureOpen();
    return deletedCount_;
}

void Box::apply(Frame&& frame, qint64 offset, quint32 length)
{
    if (frame.isDelete()) {
        if (index_.erase(frame.key) > 0) ++deletedCount_;
        return;
    }
    // Hinted at the end: a key above every other (keys that grow, a file in key order) goes in
    // after one comparison, without a search. The entry is built in its node; a key already
    // present is left alone and its entry replaced.
    const std::size_t sizeBefore = index_.size();
    const auto it = index_.try_emplace(index_.end(), std::move(frame.key), std::move(*frame.value), offset, length);
    if (index_.size() == sizeBefore) {
        it->second = Entry(std::move(*frame.value), offset, length);
        ++deletedCount_;
    }
}

QCoro::Task<> Box::put(BoxKey key, BoxValue value)
{
    return write({Frame{std::move(key), std::move(value)}});
}

QCoro::Task<> Box::putAll(QList<std::pair<BoxKey, BoxValue>> entries)
{
    QList<Frame> frames;
    for (auto& [key, value] : entries) frames.append(Frame{std::move(key), std::move(value)});
    return write(std::move(frames));
}

QCoro::Task<> Box::deleteKey(BoxKey key)
{
    return write({Frame{std::move(key), std::nullopt}});
}

QCoro::Task<> Box::deleteAll(QList<BoxKey> keys)
{
    QList<Frame> frames;
    for (auto& key : keys) frames.append(Frame{std::move(key), std::nullopt});
    return write(std::move(frames));
}

QCoro::Task<> Box::write(QList<Frame> frames)
{
    ensureOpen();
    // Everything is encoded before memory changes, so a key or value that cannot be written is
    // refused with nothing changed.
    QList<Frame> kept;
    QList<quint32> lengths;
    QByteArray buffer;
    for (Frame& frame : frames) {
        if (frame.isDelete() && !index_.contains(frame.key)) continue;
        const QByteArray bytes = encodeFrame(frame);
        buffer.append(bytes);
        lengths.append(quint32(bytes.size()));
        kept.append(std::move(frame));
    }
    if (kept.isEmpty()) co_return;

    // Memory first, remembering each key's entry from before for the rollback.
    const int deletedBefore = deletedCount_;
    std::vector<std::pair<BoxKey, std::optional<Entry>>> before;
    QList<BoxEvent> events;
    qint64 offset = appendPosition_;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        Frame& frame = kept[i];
        const auto it = index_.find(frame.key);
        before.emplace_back(frame.key, it == index_.end() ? std::nullopt : std::optional<Entry>(it->second));
        if (!frame.isDelete() || it != index_.end())
            events.append(BoxEvent{frame.key, frame.value.value_or(BoxValue()), frame.isDelete()});
        apply(std::move(frame), offset, lengths[i]);
        offset += lengths[i];
    }

    try {
        file().writeAt(appendPosition_, buffer);
        file().sync();
    } catch (const BoxError&) {
        // Cut off whatever part of the buffer reached the file: a frame of a write that was undone
        // must not come back at the next open.
        try {
            if (storeFile_) storeFile_->truncate(appendPosition_);
        } catch (const BoxError&) {}
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            if (it->second)
                index_.insert_or_assign(it->first, *it->second);
            else
                index_.erase(it->first);
        }
        deletedCount_ = deletedBefore;
        throw;
    }
    appendPosition_ = offset;

    for (const BoxEvent& event : events) {
        if (!open_) break;
        emit changed(event);
    }
    if (open_ && shouldCompact()) compactNow();
}

bool Box::shouldCompact() const
{
    if (compactionFailed_ || deletedCount_ <= kCompactionDeadEntries) return false;
    return index_.empty() || double(deletedCount_) / double(index_.size()) > kCompactionDeadRatio;
}

QCoro::Task<> Box::compact()
{
    ensureOpen();
    compactNow();
    co_return;
}

void Box::compactNow()
{
    if (deletedCount_ == 0) return;
    rewrite();
}

void Box::rewrite()
{
    std::vector<Entry*> live;
    for (auto& [key, entry] : index_) live.push_back(&entry);
    std::sort(live.begin(), live.end(), [](const Entry* a, const Entry* b) { return a->offset < b->offset; });

    {
        NativeFile out = NativeFile::open(paths_.compaction, NativeFile::Mode::CreateEmpty);
        try {
            copyFrames(live, out);
            out.sync();
        } catch (const BoxError&) {
            out.close();
            QFile::remove(paths_.compaction);
            throw;
        }
    }
    if (compactionStepHook_) compactionStepHook_(CompactionStep::CompactionFileWritten);

    storeFile_.reset();
    try {
        replaceFile(paths_.compaction, paths_.store);
        syncDirectory(paths_.directory);
    } catch (const BoxError&) {
        storeFile_ = NativeFile::open(paths_.store, NativeFile::Mode::OpenOrCreate);
        throw;
    }
    if (compactionStepHook_) compactionStepHook_(CompactionStep::StoreFileReplaced);
    storeFile_ = NativeFile::open(paths_.store, NativeFile::Mode::OpenOrCreate);

    qint64 offset = 0;
    for (Entry* entry : live) {
        entry->offset = offset;
        offset += entry->length;
    }
    appendPosition_ = offset;
    deletedCount_ = 0;
}

// Copies the frames of `live`, which are in file order, from the store file to `out`, reading and
// writing through buffers of kCompactionBufferSize bytes.
void Box::copyFrames(const std::vector<Entry*>& live, NativeFile& out)
{
    QByteArray in(kCompactionBufferSize, Qt::Uninitialized);
    qint64 inStart = 0, inEnd = 0; // the part of the store file that `in` holds
    QByteArray pending;
    pending.reserve(kCompactionBufferSize);
    qint64 written = 0;
    const auto emitBytes = [&](const char* data, qint64 size) {
        while (size > 0) {
            const qint64 take = qMin(size, kCompactionBufferSize - pending.size());
            pending.append(data, take);
            data += take;
            size -= take;
            if (pending.size() == kCompactionBufferSize) {
                out.writeAt(written, pending);
                written += pending.size();
                pending.clear();
            }
        }
    };

    for (const Entry* entry : live) {
        qint64 from = entry->offset;
        qint64 remaining = entry->length;
        while (remaining > 0) {
            if (from < inStart || from >= inEnd) {
                inStart = from;
                inEnd = from + file().readAt(from, in.data(), kCompactionBufferSize);
                if (inEnd == inStart) {
                    compactionFailed_ = true;
                    throw BoxError(QStringLiteral("Could not compact box: Unexpected EOF."));
                }
            }
            const qint64 take = qMin(remaining, inEnd - from);
            emitBytes(in.constData() + (from - inStart), take);
            from += take;
            remaining -= take;
        }
    }
    out.writeAt(written, pending);
}

QCoro::Task<> Box::close()
{
    closeNow();
    co_return;
}

void Box::closeNow()
{
    if (!open_) return;
    open_ = false;
    if (unregister_) unregister_();
    storeFile_.reset();
    // Removed while still locked: a process waiting to lock the old file then sees that it is gone.
    QFile::remove(paths_.lock);
    lockFile_.reset();
    emit closed();
}

QCoro::Task<> Box::deleteFromDisk()
{
    if (!open_) {
        deleteClosed(paths_, name_);
        co_return;
    }
    storeFile_.reset();
    const bool removed = removeFiles(paths_);
    closeNow();
    if (!removed)
        throw BoxError(QStringLiteral("Could not delete \"%1\".").arg(QDir::toNativeSeparators(paths_.store)));
}

void Box::deleteClosed(const Paths& paths, const QString& name)
{
    if (!QFileInfo::exists(paths.store) && !QFileInfo::exists(paths.compaction)) return;
    std::optional<NativeFile> lock = NativeFile::lockExclusive(paths.lock);
    if (!lock) throw BoxHeldElsewhereError(heldElsewhere(name));
    const bool removed = removeFiles(paths);
    QFile::remove(paths.lock);
    lock.reset();
    if (!removed) throw BoxError(QStringLiteral("Could not delete \"%1\".").arg(QDir::toNativeSeparators(paths.store)));
}

// Removes the store file and a compaction file left beside it, which the next open would
// otherwise take for the store and so bring the deleted contents back.
bool Box::removeFiles(const Paths& paths)
{
    bool removed = true;
    for (const QString& file : {paths.store, paths.compaction}) {
        if (QFileInfo::exists(file) && !QFile::remove(file)) removed = false;
    }
    return removed;
}

QMetaObject::Connection Box::watch(QObject* context, std::function<void(const BoxEvent&)> onChange,
                                   std::optional<BoxKey> key)
{
    ensureOpen();
    return connect(this, &Box::changed, context,
                   [onChange = std::move(onChange), key = std::move(key)](const BoxEvent& event) {
                       if (!key || event.key == *key) onChange(event);
                   });
}

} // namespace vandrel
