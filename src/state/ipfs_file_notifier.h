#pragma once

#include "models/ipfs_file.h"
#include "platform/async_value.h"
#include "platform/ordered_map.h"
#include "platform/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel {

// Request id -> record, in the order the screens list them.
using IpfsFileMap = OrderedMap<QString, IpfsFile>;

// The vault files the screens show: the unlocked account's uploads (fetched page by page) and
// shared-vault files, or the anonymous cache of earlier versions while logged out.
class IpfsFileNotifier : public StateNotifier<AsyncValue<IpfsFileMap>> {
public:
    explicit IpfsFileNotifier(Reader read);

    QCoro::Task<> initUnlockedOrAnon();
    QCoro::Task<> disposeUnlocked();
    QCoro::Task<> fetchFromBackend(bool nonCompute = true);
    QCoro::Task<> fetchFromCache();
    void updateFile(const IpfsFile& file);
    void deleteFile(const QString& reqId);
    QCoro::Task<std::optional<IpfsFile>> getIpfsFileByReqId(QString reqId);
    QList<IpfsFile> searchForFiles(const QString& term) const;
    QCoro::Task<> shareFile(QString path);
    QCoro::Task<> updateAllCleartextTx(QList<UploadedFile> files);
    static void updateSharedVaultsFiles(Reader read, const QList<IpfsFile>& files);

private:
    Reader read_;
    int page_ = 0;
    bool done_ = false;
};

inline const NotifierProvider<IpfsFileNotifier> ipfsFileProvider{
    [](Reader read) { return std::make_unique<IpfsFileNotifier>(read); }};

// The records being hashed or uploaded, in list order.
extern const DerivedProvider<AsyncValue<IpfsFileMap>> loadingIpfsFileProvider;
// The first stored record with the cid; nothing when none has it or the list is not loaded.
extern const DerivedProviderFamily<std::optional<UploadedFile>, QString> singleIpfsFileByCid;
// Nothing at first; every publication sets it to nothing as it starts.
extern const StateProvider<std::optional<IpfsFile>> mostRecentIpfsFileProvider;

} // namespace vandrel
