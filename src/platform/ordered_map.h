#pragma once

#include <QHashFunctions>
#include <QList>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <utility>

namespace vandrel {

namespace detail {
// Revisions are unique across every map of the process, so two maps with the same revision
// are copies of each other.
inline quint64 nextMapRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}
} // namespace detail

// A map that keeps its keys in insertion order. Assigning to a key already present keeps its
// place; removing a key closes the gap.
//
// A map remembers its last edits, so that whatever mirrors it (a list model, a filtered copy)
// can follow a change by the keys it touched instead of comparing the whole map:
//
//     if (const auto edits = map.editsSince(seenRevision)) { for (const Edit& e : *edits) ... }
//     else { /* built anew or changed too much: compare everything */ }
//     seenRevision = map.revision();
template <typename K, typename V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    struct Edit {
        enum class Kind { added, removed, changed };
        Kind kind;
        // Where the entry went in, came out, or was replaced, in the map as it was then.
        qsizetype position;
        K key;
        // The new value (added, changed); for a removal the value that went.
        V value;
        // The map's revision once this edit was made.
        quint64 revision;
    };

    OrderedMap() : revision_(detail::nextMapRevision()), editsFrom_(revision_) {}

    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    bool contains(const K& key) const { return indexOf(key) >= 0; }
    const QList<Entry>& entries() const { return entries_; }

    const V* find(const K& key) const
    {
        const qsizetype at = indexOf(key);
        return at < 0 ? nullptr : &entries_[at].second;
    }

    // The place of key, or -1.
    qsizetype indexOf(const K& key) const
    {
        const qsizetype slot = slotOf(key);
        return slot < 0 ? -1 : qsizetype(slots_[slot] - origin_);
    }

    // Replaces the value in its place, or appends a new entry.
    void insert(const K& key, V value)
    {
        if (replace(key, value)) return;
        makeRoom(entries_.size() + 1);
        addPlace(key, origin_ + qint32(entries_.size()));
        record(Edit::Kind::added, entries_.size(), key, value);
        entries_.append({key, std::move(value)});
    }

    // Replaces the value in its place, or puts a new entry first. Cheap, like an append: the
    // places of the other entries are counted from a front that moves.
    void insertFirst(const K& key, V value)
    {
        if (replace(key, value)) return;
        makeRoom(entries_.size() + 1);
        // Far enough down, the places are counted again from 0.
        if (origin_ == kLowestOrigin) rebuildIndex(qsizetype(slots_.size()));
        --origin_;
        addPlace(key, origin_);
        record(Edit::Kind::added, 0, key, value);
        entries_.prepend({key, std::move(value)});
    }

    // Room in the index for `count` keys in all, so that a batch bringing many new keys grows it
    // once instead of hashing every key again at each growth. Never shrinks it.
    void reserve(qsizetype count) { makeRoom(count); }

    bool remove(const K& key)
    {
        const qsizetype slot = slotOf(key);
        if (slot < 0) return false;
        const qsizetype at = slots_[slot] - origin_;
        freeSlot(slot);
        record(Edit::Kind::removed, at, key, entries_[at].second);
        entries_.removeAt(at);
        if (at == 0) {
            ++origin_;
            return true;
        }
        shiftPlaces(at + 1, entries_.size() + 1, -1);
        return true;
    }

    // Entries of new keys put in at `at`, in their order, and an entry moved from one place to
    // another: for a mirror that rearranges itself into another map's order. They cost a pass
    // over the places, and the map forgets its earlier edits.
    void insertAt(qsizetype at, const QList<Entry>& run)
    {
        makeRoom(entries_.size() + run.size());
        shiftPlaces(at, entries_.size(), qint32(run.size()));
        for (qsizetype i = 0; i < run.size(); ++i) addPlace(run[i].first, origin_ + qint32(at + i));
        entries_.insert(at, run.size(), run.first());
        std::copy(run.begin() + 1, run.end(), entries_.begin() + at + 1);
        forgetEdits();
    }
    void move(qsizetype from, qsizetype to)
    {
        const qsizetype moved = slotOf(entries_[from].first);
        if (from < to)
            shiftPlaces(from + 1, to + 1, -1);
        else
            shiftPlaces(to, from, 1);
        slots_[moved] = origin_ + qint32(to);
        entries_.move(from, to);
        forgetEdits();
    }
    // count entries from `first` on.
    void removeAt(qsizetype first, qsizetype count)
    {
        for (qsizetype at = first; at < first + count; ++at) freeSlot(slotOf(entries_[at].first));
        shiftPlaces(first + count, entries_.size(), -qint32(count));
        entries_.remove(first, count);
        forgetEdits();
    }

    QList<V> values() const
    {
        QList<V> result;
        result.reserve(entries_.size());
        for (const auto& [key, value] : entries_) result.append(value);
        return result;
    }

    // Changes with every edit that changes something; equal revisions mean equal maps.
    quint64 revision() const { return revision_; }

    // The edits that made this map out of its state at revision `since`, oldest first; none
    // when it is that revision; nothing when they are not known (the map was built anew since,
    // or more changed than is kept).
    std::optional<QList<Edit>> editsSince(quint64 since) const
    {
        if (since == editsFrom_) return edits_;
        for (qsizetype at = 0; at < edits_.size(); ++at)
            if (edits_[at].revision == since) return edits_.mid(at + 1);
        return std::nullopt;
    }

    bool operator==(const OrderedMap& other) const
    {
        return revision_ == other.revision_ || entries_ == other.entries_;
    }

private:
    // Past this many edits the oldest are forgotten: a mirror so far behind compares everything,
    // which costs no more than replaying them.
    static constexpr qsizetype kKeptEdits = 256;

    bool replace(const K& key, V& value)
    {
        const qsizetype at = indexOf(key);
        if (at < 0) return false;
        if (!(entries_[at].second == value)) {
            record(Edit::Kind::changed, at, key, value);
            entries_[at].second = std::move(value);
        }
        return true;
    }

    void forgetEdits()
    {
        revision_ = detail::nextMapRevision();
        editsFrom_ = revision_;
        edits_.clear();
    }

    void record(typename Edit::Kind kind, qsizetype position, const K& key, const V& value)
    {
        revision_ = detail::nextMapRevision();
        if (edits_.size() == kKeptEdits) {
            editsFrom_ = edits_[kKeptEdits / 2 - 1].revision;
            edits_.remove(0, kKeptEdits / 2);
        }
        edits_.append({kind, position, key, value, revision_});
    }

    // The index: an open-addressed table of places, probed linearly from the slot of a key's hash.
    // It holds places only, never keys: a key is read from its entry, so the map keeps one copy
    // of each. At most half of the slots are taken.
    static constexpr qint32 kFree = std::numeric_limits<qint32>::min();
    static constexpr qint32 kLowestOrigin = kFree + 1;

    qsizetype homeSlot(const K& key) const
    {
        return qsizetype(qHash(key, QHashSeed::globalSeed()) & (slots_.size() - 1));
    }

    // The slot holding key's place, or -1.
    qsizetype slotOf(const K& key) const
    {
        if (slots_.isEmpty()) return -1;
        for (qsizetype slot = homeSlot(key);; slot = (slot + 1) & (slots_.size() - 1)) {
            const qint32 place = slots_[slot];
            if (place == kFree) return -1;
            if (entries_[place - origin_].first == key) return slot;
        }
    }

    // A key not in the index yet, at place (counted from origin_).
    void addPlace(const K& key, qint32 place)
    {
        qsizetype slot = homeSlot(key);
        while (slots_[slot] != kFree) slot = (slot + 1) & (slots_.size() - 1);
        slots_[slot] = place;
    }

    // Frees a slot, moving back the places after it that would no longer be found from their
    // home slot. Reads keys from the entries, so it goes before they change.
    void freeSlot(qsizetype slot)
    {
        const qsizetype mask = slots_.size() - 1;
        for (qsizetype next = (slot + 1) & mask; slots_[next] != kFree; next = (next + 1) & mask) {
            const qsizetype home = homeSlot(entries_[slots_[next] - origin_].first);
            // Whether home lies cyclically in (slot, next]: then the place is still found.
            const bool reachable = slot < next ? (home > slot && home <= next) : (home > slot || home <= next);
            if (reachable) continue;
            slots_[slot] = slots_[next];
            slot = next;
        }
        slots_[slot] = kFree;
    }

    // Adds shift to the places of the entries now at [from, to).
    void shiftPlaces(qsizetype from, qsizetype to, qint32 shift)
    {
        for (qint32& place : slots_)
            if (place != kFree && place - origin_ >= from && place - origin_ < to) place += shift;
    }

    // Room in the index for count keys.
    void makeRoom(qsizetype count)
    {
        qsizetype size = std::max<qsizetype>(slots_.size(), 16);
        while (size < 2 * count) size *= 2;
        if (size != slots_.size()) rebuildIndex(size);
    }

    // The index made anew from the entries with size slots, the places counted from 0.
    void rebuildIndex(qsizetype size)
    {
        slots_.fill(kFree, size);
        origin_ = 0;
        for (qsizetype at = 0; at < entries_.size(); ++at) addPlace(entries_[at].first, qint32(at));
    }

    QList<Entry> entries_;
    // The place of each key, counted from origin_: putting an entry first moves the origin
    // instead of every other place.
    QList<qint32> slots_;
    qint32 origin_ = 0;
    quint64 revision_;
    // The edits since revision editsFrom_, oldest first.
    quint64 editsFrom_;
    QList<Edit> edits_;
};

} // namespace vandrel
