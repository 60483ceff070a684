/*
 * Serves a vault's file records as list rows, with empty rows padded after the last record and,
 * for each record being hashed, its live hash progress. recordChanged keeps two sets current as
 * records come, change and go: open connections to the progress providers of hashing records, and
 * the request ids of records still hashing or uploading. data reads the progress only while a
 * record is hashing, and loadingReqIds gives the loading set in row order.
 */
#include "views/components/file_list/file_list_model.h"

#include "state/hash_progress_provider.h"

#include <algorithm>

namespace vandrel {

FileListModel::FileListModel(Reader read, int trailingEmptyRows, QObject* parent)
    : KeyedListModel<IpfsFile>(parent), read_(read), trailingEmptyRows_(trailingEmptyRows)
{}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // Trailing empty rows count as rows; with 3 records and 2 of them there are 5 rows, and data
    // gives nothing for rows 3 and 4.
    return parent.isValid() ? 0 : recordCount() + trailingEmptyRows_;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= recordCount()) return {};
    if (role == HashProgressRole) {
        const IpfsFile* file = recordAt(index.row());
        // A record that is no longer hashing gives no progress, whatever its provider still holds.
        if (!isIpfsFileHashing(*file)) return {};
        return read_(hashProgressProvider(file->reqId())).value();
    }
    return KeyedListModel::data(index, role);
}

void FileListModel::recordChanged(const QString& reqId, const IpfsFile* file)
{
    const bool hashing = file && isIpfsFileHashing(*file);
    // Only the first change while hashing connects; later changes find the id already followed. A
    // removed record (file null) counts as not hashing and not loading, so it is disconnected and
    // dropped from both sets.
    if (hashing && !progress_.contains(reqId)) followProgress(reqId);
    if (!hashing) {
        if (auto it = progress_.find(reqId); it != progress_.end()) {
            disconnect(*it);
            progress_.erase(it);
        }
    }
    if (file && isIpfsFileLoading(*file))
        loading_.insert(reqId);
    else
        loading_.remove(reqId);
}

void FileListModel::followProgress(const QString& reqId)
{
    // The row is looked up by request id on every change, since rows can move after the connection
    // is made; only a valid index is repainted.
    progress_.insert(reqId, connect(&read_(hashProgressProvider(reqId)), &ChangeNotifier::changed, this, [this, reqId] {
                         const QModelIndex at = index(rowOf(reqId));
                         if (at.isValid()) emit dataChanged(at, at, {HashProgressRole});
                     }));
}

QStringList FileListModel::loadingReqIds() const
{
    QStringList ids(loading_.begin(), loading_.end());
    // A set keeps no order, so the ids are sorted by their current rows.
    std::sort(ids.begin(), ids.end(), [this](const QString& a, const QString& b) { return rowOf(a) < rowOf(b); });
    return ids;
}

} // namespace vandrel
