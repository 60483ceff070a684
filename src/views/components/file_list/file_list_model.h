#pragma once

// The model under every file list and grid: a vault's records by request id, as the screen
// hands them over (the whole vault, a shared vault's files, search results), row by row.

#include "models/ipfs_file.h"
#include "platform/provider.h"
#include "state/ipfs_file_notifier.h"
#include "views/components/lists/keyed_list_model.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>

namespace vandrel {

class FileListModel : public KeyedListModel<IpfsFile> {
public:
    // The hash progress of a record being hashed (0 to 1), as a double.
    static constexpr int HashProgressRole = KeyRole + 1;

    // trailingEmptyRows: rows without a record after the last one (the grid's empty cells).
    explicit FileListModel(Reader read, int trailingEmptyRows = 0, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int recordCount() const { return KeyedListModel::rowCount(); }
    // The request ids of the records being hashed or uploaded, in row order.
    QStringList loadingReqIds() const;
    bool hasLoadingRecords() const { return !loading_.isEmpty(); }

protected:
    // A record being hashed repaints its row as its hash progresses.
    void recordChanged(const QString& reqId, const IpfsFile* file) override;

private:
    void followProgress(const QString& reqId);

    Reader read_;
    int trailingEmptyRows_;
    QHash<QString, QMetaObject::Connection> progress_;
    QSet<QString> loading_;
};

} // namespace vandrel
