#pragma once

// A list model over a holder's map of records by key (request id to file, public key to vault).
// A new map is applied as the removals, moves, insertions and changes of single rows that turn
// the old order into the new one, never as a reset: the views keep their selection, current
// row and scroll position, and a change of one record repaints its row only.
//
// A map that grew out of the one shown by edits (a record put first, replaced or removed)
// reaches the rows as those edits, so one changed record costs the same in a list of 100,000
// as in a list of ten. Any other map is compared with the rows. The rows share the records
// with the map they came from.

#include "platform/ordered_map.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>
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
        if (role == Qt::DisplayRole || role == KeyRole) return keyAt(index.row());
        return {};
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names = QAbstractListModel::roleNames();
        names.insert(KeyRole, "key");
        return names;
    }

    const V* recordAt(int row) const { return row >= 0 && row < rows_.size() ? &entry(row).second : nullptr; }
    QString keyAt(int row) const { return row >= 0 && row < rows_.size() ? entry(row).first : QString(); }
    // The row of key, or -1.
    int rowOf(const QString& key) const { return int(rows_.indexOf(key)); }

    // Makes the rows those of next, in its order.
    void setRecords(const Map& next)
    {
        if (shown_ == next.revision()) return;
        if (const auto edits = shown_ ? next.editsSince(*shown_) : std::nullopt) {
            replay(*edits);
        } else {
            removeRowsMissingFrom(next);
            if (rows_.isEmpty())
                fill(next);
            else
                arrangeAs(next);
        }
        shown_ = next.revision();
    }

protected:
    // Told of each record that came or changed (with its record) or went (nullptr), once its
    // row is in place.
    virtual void recordChanged(const QString& key, const V* record)
    {
        Q_UNUSED(key);
        Q_UNUSED(record);
    }

private:
    using Edit = typename Map::Edit;

    const typename Map::Entry& entry(int row) const { return rows_.entries()[row]; }

    // The edits that made next out of the map shown, in order.
    void replay(const QList<Edit>& edits)
    {
        for (const Edit& edit : edits) {
            const int row = int(edit.position);
            switch (edit.kind) {
            case Edit::Kind::added:
                beginInsertRows(QModelIndex(), row, row);
                if (row == 0)
                    rows_.insertFirst(edit.key, edit.value);
                else
                    rows_.insert(edit.key, edit.value);
                endInsertRows();
                recordChanged(edit.key, &edit.value);
                break;
            case Edit::Kind::removed:
                beginRemoveRows(QModelIndex(), row, row);
                rows_.remove(edit.key);
                endRemoveRows();
                recordChanged(edit.key, nullptr);
                break;
            case Edit::Kind::changed:
                updateRow(row, edit.value);
                break;
            }
        }
    }

    void fill(const Map& next)
    {
        if (next.isEmpty()) return;
        beginInsertRows(QModelIndex(), 0, int(next.size()) - 1);
        rows_ = next;
        endInsertRows();
        for (const auto& [key, value] : next.entries()) recordChanged(key, &value);
    }

    // Rows whose keys are all in next, moved and joined by the others into next's order.
    void arrangeAs(const Map& next)
    {
        const QList<typename Map::Entry>& wanted = next.entries();
        for (int row = 0; row < wanted.size(); ++row) {
            const auto& [key, value] = wanted[row];
            if (row < rows_.size() && entry(row).first == key) {
                updateRow(row, value);
                continue;
            }
            if (!rows_.contains(key)) {
                // A run of new keys goes in as one insertion (a whole first page, a whole vault).
                int end = row + 1;
                while (end < wanted.size() && !rows_.contains(wanted[end].first)) ++end;
                beginInsertRows(QModelIndex(), row, end - 1);
                rows_.insertAt(row, wanted.mid(row, end - row));
                endInsertRows();
                for (int at = row; at < end; ++at) recordChanged(wanted[at].first, &wanted[at].second);
                row = end - 1;
                continue;
            }
            // Moving a row up to its new place: Qt's destination is the row before which it lands.
            const int from = rowOf(key);
            beginMoveRows(QModelIndex(), from, from, QModelIndex(), row);
            rows_.move(from, row);
            endMoveRows();
            updateRow(row, value);
        }
    }

    void updateRow(int row, const V& value)
    {
        if (entry(row).second == value) return;
        const QString key = entry(row).first;
        rows_.insert(key, value);
        const QModelIndex at = index(row);
        emit dataChanged(at, at);
        recordChanged(key, &value);
    }

    // From the bottom up, each run of neighbouring rows in one removal.
    void removeRowsMissingFrom(const Map& next)
    {
        int row = int(rows_.size()) - 1;
        while (row >= 0) {
            if (next.contains(entry(row).first)) {
                --row;
                continue;
            }
            int first = row;
            while (first > 0 && !next.contains(entry(first - 1).first)) --first;
            QStringList gone;
            for (int at = first; at <= row; ++at) gone.append(entry(at).first);
            beginRemoveRows(QModelIndex(), first, row);
            rows_.removeAt(first, row - first + 1);
            endRemoveRows();
            for (const QString& key : std::as_const(gone)) recordChanged(key, nullptr);
            row = first - 1;
        }
    }

    Map rows_;
    // The revision of the map the rows show.
    std::optional<quint64> shown_;
};

} // namespace vandrel
