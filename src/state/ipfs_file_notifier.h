#pragma once

#include "models/ipfs_file.h"
#include "models/user.h"
#include "platform/async_value.h"
#include "platform/clock.h"
#include "platform/ordered_map.h"
#include "platform/provider.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vandrel {

// Request id -> record, in the order the screens list them.
using IpfsFileMap = OrderedMap<QString, IpfsFile>;

// The vault files the screens show: the unlocked account's uploads (fetched page by page) and
// shared-vault files, or the anonymous cache of earlier versions while logged out.
//
// Every start (initUnlockedOrAnon) and every stop (disposeUnlocked) begins a new session: the
// page counter goes back to 0, the pause after an empty page ends, and a page or cache read
// still on its way for an earlier session is dropped when it arrives. Records pushed while an
// unlocked account's list holds no data yet (its first page on its way, or failed) wait for
// the next page to land and go first in it; a stop drops them.
class IpfsFileNotifier : public StateNotifier<AsyncValue<IpfsFileMap>> {
public:
    explicit IpfsFileNotifier(Reader read);

    QCoro::Task<> initUnlockedOrAnon();
    QCoro::Task<> disposeUnlocked();
    // The next page, merged under the records already held. After an empty page nothing is
    // asked for 60 seconds. A call made while a page is being fetched returns at once: the
    // page on its way is the one it would ask for. A first page that fails leaves the list in
    // its error state; a later one leaves the list as it was. A transaction that does not
    // decode is left out and logged.
    QCoro::Task<> fetchFromBackend(bool nonCompute = true);
    QCoro::Task<> fetchFromCache();
    // A new record goes first; a known one keeps its place. Without data the record waits for
    // the page if an account is unlocked, and is dropped otherwise.
    void updateFile(const IpfsFile& file);
    // Records merged in one change of the list, each as updateFile would put it (so new ones
    // end up first in reverse order). The list changes where it lies: a batch costs its own
    // records, not the list's, and watchers hear of it once.
    void updateFiles(const QList<IpfsFile>& files);
    void deleteFile(const QString& reqId);
    // The record of a request id, held or waiting for the page.
    std::optional<IpfsFile> record(const QString& reqId) const;
    // The backend's record of an upload this list follows, keeping the clear path and the
    // vault key the list holds (the backend has the path only encrypted, and its lookup names
    // the account's key); nothing on any failure, and nothing is merged when the list no
    // longer holds the request id.
    QCoro::Task<std::optional<IpfsFile>> getIpfsFileByReqId(QString reqId);
    // Case-sensitive; stored files match by path or cid, others by path.
    QList<IpfsFile> searchForFiles(const QString& term) const;
    QCoro::Task<> shareFile(QString path);

    // ----- the list's own edits of an upload ---------------------------------------------
    // Hashes, encrypts and posts one file; its result arrives later over the WebSocket. A
    // failure after its record was pushed turns the record into a failed upload (or removes it
    // while it was still being hashed) and passes on. With needsAuth the register prompt is
    // shown instead (`context`, which may be null, is the screen that asked).
    QCoro::Task<> publishIpfsFile(QString path, bool needsAuth, QObject* context,
                                  std::optional<QString> mnemonicOverride = std::nullopt);
    // Gives the new full path, which keeps the old extension. The record carries the new name
    // at once and gets its old one back when the backend refuses; `newName` must be a single
    // file name (ArgumentError otherwise), and a shared vault's file needs its vault held.
    QCoro::Task<QString> renameUpload(UploadedFile file, QString newName);
    // Removes the record and unpins the file; when the backend refuses, the record is put back
    // in its place and the failure passes on. Then deletes the decrypted copy `name`, and every
    // other decrypted copy of the file (one named after its path before a rename).
    QCoro::Task<> unpin(UploadedFile file, QString name);
    // A file of the anonymous cache leaves the cache and the list.
    QCoro::Task<> forgetLocalFile(QString reqId);

    // Puts on the backend, encrypted under the account's phrase, the paths that earlier
    // versions kept only on this device (files carry that path), then forgets each local entry.
    QCoro::Task<> updateAllCleartextTx(QList<UploadedFile> files);
    // Applies one message of the WebSocket: an upload's result or failure, a shared vault's
    // file, or an upload of this account made elsewhere. A message this list does not know is
    // logged; one it cannot read fails (the WebSocket logs it by its request id and drops it).
    void applySocketMessage(const Json& message);
    // A shared vault's files merged by updateFiles; of records with the same request id the
    // last one goes in, in the place of the first.
    static void updateSharedVaultsFiles(Reader read, const QList<IpfsFile>& files);

private:
    // The record of one transaction of a page, its path decrypted under the phrase its key names.
    IpfsFile decodeTransaction(const Json& transaction, const UnlockedUserAuth& user, const QString& ownKey) const;
    QCoro::Task<> fetchPage(UnlockedUserAuth user, quint64 session, bool nonCompute);
    bool isCurrent(quint64 session, const QString& username) const;
    // A publication that failed must not leave its record spinning.
    void markPublicationFailed(const QString& reqId);
    // Puts a removed record back at its old place in the list.
    void restoreRecord(const IpfsFile& record, qsizetype index);
    void startSession();
    void pauseAfterEmptyPage();

    Reader read_;
    int page_ = 0;
    bool done_ = false;
    std::vector<std::unique_ptr<OneShotTimer>> doneClearings_;
    quint64 session_ = 0;
    // The session whose page is on its way, if any.
    std::optional<quint64> fetching_;
    // Records pushed before the list held data, in list order.
    IpfsFileMap pending_;
};

inline const NotifierProvider<IpfsFileNotifier> ipfsFileProvider{
    [](Reader read) { return std::make_unique<IpfsFileNotifier>(read); }};

// The records being hashed or uploaded, in list order.
extern const DerivedProvider<AsyncValue<IpfsFileMap>> loadingIpfsFileProvider;
// The stored records, in list order.
extern const DerivedProvider<AsyncValue<IpfsFileMap>> successfulIpfsFileProvider;
// The record of a request id; nothing while loading; the list's failure in its error state.
// Its watchers hear only of changes to that record.
extern const DerivedProviderFamily<std::optional<IpfsFile>, QString> singleIpfsFile;
// The first stored record with the cid; nothing when none has it or the list is not loaded.
extern const DerivedProviderFamily<std::optional<UploadedFile>, QString> singleIpfsFileByCid;
// Records of every kind; 0 while loading; the list's failure in its error state.
extern const DerivedProvider<int> numUploads;
// Nothing at first; every publication sets it to nothing as it starts.
extern const StateProvider<std::optional<IpfsFile>> mostRecentIpfsFileProvider;
// The records of one vault, by its public key; released when nobody watches it.
extern const DerivedProviderFamily<AsyncValue<IpfsFileMap>, QString> vaultFilesProvider;

} // namespace vandrel
