#include "views/components/file_list/file_list_model.h"

#include "utils/file_hash.h"

#include <QSet>

namespace vandrel {

FileListModel::FileListModel(Reader read, int trailingEmptyRows, QObject* parent)
    : KeyedListModel<IpfsFile>(parent), read_(read), trailingEmptyRows_(trailingEmptyRows)
{}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : recordCount() + trailingEmptyRows_;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= recordCount()) return {};
    if (role == HashProgressRole) {
        const IpfsFile* file = recordAt(index.row());
        if (!isIpfsFileHashing(*file)) return {};
        return read_(hashProgressProvider(file->reqId())).value();
    }
    return KeyedListModel::data(index, role);
}

void FileListModel::setFiles(const IpfsFileMap& files)
{
    setRecords(files);
    QSet<QString> hashing;
    for (const auto& [reqId, file] : files.entries()) {
        if (!isIpfsFileHashing(file)) continue;
        hashing.insert(reqId);
        if (!progress_.contains(reqId)) followProgress(reqId);
    }
    for (auto it = progress_.begin(); it != progress_.end();) {
        if (hashing.contains(it.key())) {
            ++it;
            continue;
        }
        disconnect(*it);
        it = progress_.erase(it);
    }
}

void FileListModel::followProgress(const QString& reqId)
{
    progress_.insert(reqId, connect(&read_(hashProgressProvider(reqId)), &ChangeNotifier::changed, this, [this, reqId] {
                         const QModelIndex at = index(rowOf(reqId));
                         if (at.isValid()) emit dataChanged(at, at, {HashProgressRole});
                     }));
}

QStringList FileListModel::loadingReqIds() const
{
    QStringList ids;
    for (int row = 0; row < recordCount(); ++row)
        if (isIpfsFileLoading(*recordAt(row))) ids.append(keyAt(row));
    return ids;
}

} // namespace vandrel
