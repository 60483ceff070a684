#pragma once

// A list model over a holder's map of records by key (request id to file, public key to vault).
// A new map is applied as the removals, moves, insertions and changes of single rows that turn
// the old order into the new one, never as a reset: the views keep their selection, current
// row and scroll position, and a change of one record repaints its row only.

#include "platform/ordered_map.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include <utility>

namespace vandrel {

template <typename V>
class KeyedListModel : public QAbstractListModel {
public:
    using Map = OrderedMap<QString, V>;
    // The key of a row, for tests and for delegates that need more than the record.
    static constexpr int KeyRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }

    // The key under both the display and the key role; a subclass adds what its delegate needs.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        if (role == Qt::DisplayRole || role == KeyRole) return rows_[index.row()].first;
        return {};
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names = QAbstractListModel::roleNames();
        names.insert(KeyRole, "key");
        return names;
    }

    const V* recordAt(int row) const { return row >= 0 && row < rows_.size() ? &rows_[row].second : nullptr; }
    QString keyAt(int row) const { return row >= 0 && row < rows_.size() ? rows_[row].first : QString(); }
    // The row of key, or -1.
    int rowOf(const QString& key) const { return indexOf(key, 0); }

    // Makes the rows those of next, in its order.
    void setRecords(const Map& next)
    {
        removeRowsMissingFrom(next);
        // The keys already shown: every other key of next is new, whatever row it lands on.
        QSet<QString> shown;
        shown.reserve(rows_.size());
        for (const auto& row : std::as_const(rows_)) shown.insert(row.first);
        const QList<typename Map::Entry>& wanted = next.entries();
        for (int row = 0; row < wanted.size(); ++row) {
            const auto& [key, value] = wanted[row];
            if (row < rows_.size() && rows_[row].first == key) {
                updateRow(row, value);
                continue;
            }
            if (!shown.contains(key)) {
                // A run of new keys goes in as one insertion (a whole first page, a whole vault).
                int end = row + 1;
                while (end < wanted.size() && !shown.contains(wanted[end].first)) ++end;
                beginInsertRows(QModelIndex(), row, end - 1);
                for (int at = row; at < end; ++at) rows_.insert(at, wanted[at]);
                endInsertRows();
                row = end - 1;
                continue;
            }
            // Moving a row up to its new place: Qt's destination is the row before which it lands.
            const int from = indexOf(key, row + 1);
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), row);
            rows_.move(from, row);
            endMoveRows();
            updateRow(row, value);
        }
    }

private:
    int indexOf(const QString& key, int from) const
    {
        for (int row = from; row < rows_.size(); ++row)
            if (rows_[row].first == key) return row;
        return -1;
    }

    void updateRow(int row, const V& value)
    {
        if (rows_[row].second == value) return;
        rows_[row].second = value;
        const QModelIndex at = index(row);
        emit dataChanged(at, at);
    }

    // From the bottom up, each run of neighbouring rows in one removal.
    void removeRowsMissingFrom(const Map& next)
    {
        int row = int(rows_.size()) - 1;
        while (row >= 0) {
            if (next.contains(rows_[row].first)) {
                --row;
                continue;
            }
            int first = row;
            while (first > 0 && !next.contains(rows_[first - 1].first)) --first;
            beginRemoveRows(QModelIndex(), first, row);
            rows_.remove(first, row - first + 1);
            endRemoveRows();
            row = first - 1;
        }
    }

    QList<std::pair<QString, V>> rows_;
};

} // namespace vandrel
