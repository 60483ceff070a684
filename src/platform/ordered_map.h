#pragma once

#include <QHash>
#include <QList>

#include <optional>
#include <utility>

namespace vandrel {

// A map that keeps its keys in insertion order. Assigning to a key already present keeps its
// place; removing a key closes the gap.
template <typename K, typename V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    bool contains(const K& key) const { return index_.contains(key); }
    const QList<Entry>& entries() const { return entries_; }

    const V* find(const K& key) const
    {
        auto it = index_.constFind(key);
        return it == index_.constEnd() ? nullptr : &entries_[*it].second;
    }

    // Replaces the value in its place, or appends a new entry.
    void insert(const K& key, V value)
    {
        if (auto it = index_.constFind(key); it != index_.constEnd()) {
            entries_[*it].second = std::move(value);
            return;
        }
        index_.insert(key, entries_.size());
        entries_.append({key, std::move(value)});
    }

    bool remove(const K& key)
    {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const qsizetype at = *it;
        entries_.removeAt(at);
        index_.erase(it);
        for (auto& position : index_)
            if (position > at) --position;
        return true;
    }

    QList<V> values() const
    {
        QList<V> result;
        result.reserve(entries_.size());
        for (const auto& [key, value] : entries_) result.append(value);
        return result;
    }

    bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

private:
    QList<Entry> entries_;
    QHash<K, qsizetype> index_;
};

} // namespace vandrel
