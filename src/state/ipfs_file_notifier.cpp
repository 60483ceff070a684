#include "state/ipfs_file_notifier.h"

#include "models/record_support.h"
#include "models/transaction_decoding.h"
#include "platform/fire_and_forget.h"
#include "platform/haptics.h"
#include "platform/register_prompt.h"
#include "services/analytics_service.h"
#include "services/file_service.h"
#include "services/hive_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "services/networking/web_socket_service.h"
#include "services/share_service.h"
#include "state/hash_progress_provider.h"
#include "state/req_id_provider.h"
#include "state/shared_vault_notifier.h"
#include "state/unlocked_account.h"
#include "state/user_auth_notifier.h"
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/file_hash.h"
#include "utils/substring_finder.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace vandrel {

using namespace std::chrono_literals;

namespace {

using FileList = AsyncValue<IpfsFileMap>;

using Edit = IpfsFileMap::Edit;

// What a derived entry over the list keeps from one change to the next: the revision of the
// list it last saw, and what it made of it.
template <typename Made>
struct Seen {
    std::optional<quint64> revision;
    Made made{};
};

// Carries the list's edits since `since` over to kept, the records keep accepts in list
// order; false when the edits are not known, or a record would join kept anywhere but first
// (its place among the kept ones would take a count over the list).
template <typename Keep>
bool followEdits(IpfsFileMap& kept, const IpfsFileMap& files, quint64 since, const Keep& keep)
{
    const std::optional<QList<Edit>> edits = files.editsSince(since);
    if (!edits) return false;
    for (const Edit& edit : *edits) {
        const bool wanted = edit.kind != Edit::Kind::removed && keep(edit.value);
        if (!wanted)
            kept.remove(edit.key);
        else if (kept.contains(edit.key))
            kept.insert(edit.key, edit.value);
        else if (edit.kind == Edit::Kind::added && edit.position == 0)
            kept.insertFirst(edit.key, edit.value);
        else
            return false;
    }
    return true;
}

// The records keep accepts, in list order; loading and failure pass through. A change of the
// list costs the records it touched, not the whole list.
template <typename Keep>
FileList keptFiles(Watch& watch, Keep keep)
{
    auto& seen = watch.memo<Seen<IpfsFileMap>>();
    const FileList& list = watch(ipfsFileProvider).state();
    const IpfsFileMap* files = list.valueOrNull();
    if (!files) {
        seen = {};
        return list.whenData([](const IpfsFileMap&) { return IpfsFileMap(); });
    }
    if (!seen.revision || !followEdits(seen.made, *files, *seen.revision, keep)) {
        seen.made = {};
        for (const auto& [reqId, file] : files->entries())
            if (keep(file)) seen.made.insert(reqId, file);
    }
    seen.revision = files->revision();
    return FileList::data(seen.made);
}

const UploadedFile* storedWithCid(const IpfsFile& file, const QString& cid)
{
    const UploadedFile* uploaded = std::get_if<UploadedFile>(&file.variant());
    return uploaded && uploaded->cid() == cid ? uploaded : nullptr;
}

// Whether the edits since `since` leave `found` the first stored record with the cid.
bool stillFirstWithCid(const IpfsFileMap& files, quint64 since, const std::optional<UploadedFile>& found,
                       const QString& cid)
{
    const std::optional<QList<Edit>> edits = files.editsSince(since);
    if (!edits) return false;
    return std::none_of(edits->begin(), edits->end(), [&](const Edit& edit) {
        return (found && edit.key == found->reqId()) ||
               (edit.kind != Edit::Kind::removed && storedWithCid(edit.value, cid));
    });
}

// Files uploaded before paths were encrypted: the path this device kept goes to the backend
// encrypted under the account's phrase, as a rename sends it (sending back the backend's own
// encrypted path would change nothing), and the device forgets it once the backend has it.
QCoro::Task<> migrateLocalPath(Reader read, UploadedFile file, QString dek, QString token)
{
    co_await read(apiServiceProvider).updateAliasOrFilepath(file.cid(), encryptString(dek, file.fullpath()), token);
    co_await read(hiveServiceProvider).deleteFullPath(file.cid());
}

// The backend keeps the path only encrypted, and its lookup by request id names the account's
// own key even for an upload into a shared vault: the clear path and the vault's key of the
// record this list follows stay.
IpfsFile withWhatTheListKnows(const IpfsFile& fetched, const IpfsFile& held)
{
    const IpfsFile withPath = fetched.copyWith({.fullpath = held.fullpath()});
    const UploadedFile* stored = std::get_if<UploadedFile>(&withPath.variant());
    if (!stored) return withPath;
    return UploadedFile({.reqId = stored->reqId(),
                         .hash = stored->hash(),
                         .salt = stored->salt(),
                         .cid = stored->cid(),
                         .fileSizeBytes = stored->fileSizeBytes(),
                         .requestedAt = stored->requestedAt(),
                         .fullpath = stored->fullpath(),
                         .encryptedFilepath = stored->encryptedFilepath(),
                         .encryptionCorrespondingPubkey = held.encryptionCorrespondingPubkey()});
}

// Each record in turn: a new one goes first, a known one keeps its place. A shared vault's files
// come by the thousand, so the index makes room for the new ones at once.
void putEach(IpfsFileMap& files, const QList<IpfsFile>& records)
{
    const auto fresh = std::count_if(records.begin(), records.end(),
                                     [&](const IpfsFile& file) { return !files.contains(file.reqId()); });
    files.reserve(files.size() + fresh);
    for (const IpfsFile& file : records) files.insertFirst(file.reqId(), file);
}

// The message's clear path: its encrypted path under the phrase, the hash labelling the legacy IV.
QString decryptedPath(const JsonFields& fields, const QString& phrase)
{
    return decryptStringLegacy(fields.text("encryptedFilepath"), phrase, fields.text("hash"));
}

UploadedFile uploadedWithPath(const Json& message, const QString& fullpath)
{
    return UploadedFile::fromJson(message).copyWith({.fullpath = fullpath});
}

} // namespace

IpfsFileNotifier::IpfsFileNotifier(Reader read) : StateNotifier<FileList>(FileList::loading()), read_(read) {}

void IpfsFileNotifier::startSession()
{
    ++session_;
    page_ = 0;
    done_ = false;
    doneClearings_.clear();
}

bool IpfsFileNotifier::isCurrent(quint64 session, const QString& username) const
{
    return session == session_ && isUnlockedAs(read_, username);
}

// Every call made during the pause adds a clearing 60 s later. The earliest one ends the
// pause and takes the others with it, so the next pause lasts its full 60 s too.
void IpfsFileNotifier::pauseAfterEmptyPage()
{
    done_ = true;
    doneClearings_.push_back(read_(clockProvider).singleShot(60s, [this] {
        done_ = false;
        doneClearings_.clear();
    }));
}

QCoro::Task<> IpfsFileNotifier::initUnlockedOrAnon()
{
    startSession();
    if (read_(userAuthProvider).isUnlocked()) {
        setState(FileList::loading());
        fireAndForget(fetchFromBackend(), "Fetching the first page of uploads");
        fireAndForget(read_(wsProvider).init(), "Connecting the WebSocket");
    } else {
        fireAndForget(fetchFromCache(), "Loading the files of the anonymous cache");
    }
    co_return;
}

QCoro::Task<> IpfsFileNotifier::disposeUnlocked()
{
    startSession();
    pending_ = {};
    setState(FileList::loading());
    fireAndForget(read_(wsProvider).disconnect(), "Closing the WebSocket");
    co_return;
}

QCoro::Task<> IpfsFileNotifier::fetchFromBackend(bool nonCompute)
{
    if (done_) {
        pauseAfterEmptyPage();
        co_return;
    }
    const UnlockedUserAuth user = read_(userAuthProvider).asUnlockedUserAuth();
    const quint64 session = session_;
    if (fetching_ == session) co_return;
    fetching_ = session;
    QPointer<IpfsFileNotifier> self(this);
    try {
        co_await fetchPage(user, session, nonCompute);
    } catch (...) {
        if (!self) throw;
        if (fetching_ == session) fetching_.reset();
        if (isCurrent(session, user.username()) && state().isLoading())
            setState(FileList::error(std::current_exception()));
        throw;
    }
    if (self && fetching_ == session) fetching_.reset();
}

QCoro::Task<> IpfsFileNotifier::fetchPage(UnlockedUserAuth user, quint64 session, bool nonCompute)
{
    // A page can come back after the list, and the container with it, has gone (at the end of a
    // run or of a test): from then on nothing here may be touched.
    QPointer<IpfsFileNotifier> self(this);
    const QList<Json> transactions =
        co_await read_(apiServiceProvider).getUserVaultUploads(user.token(), page_, nonCompute);
    if (!self) co_return;
    const SignedTimestamp ownStamp = co_await read_(mnemonicServiceProvider).generateSignatureForMnemonic(user.dek());
    if (!self) co_return;
    const QString ownKey = ownStamp.publicKey();

    const auto decode = [this, &user, &ownKey](const Json& transaction) {
        return decodeTransaction(transaction, user, ownKey);
    };
    const QList<IpfsFile> decoded =
        decodeEach<IpfsFile>(transactions, u"Leaving out a transaction that does not decode", decode);
    // A path that only this device kept wins over the backend's, and goes to the backend below.
    HiveService& hive = read_(hiveServiceProvider);
    IpfsFileMap pageFiles;
    QList<UploadedFile> keptLocally;
    for (const IpfsFile& file : decoded) {
        const UploadedFile* uploaded = std::get_if<UploadedFile>(&file.variant());
        if (!uploaded) {
            pageFiles.insert(file.reqId(), file);
            continue;
        }
        const LocalDBFullpath local = co_await hive.getFullPathById(uploaded->cid());
        if (!self) co_return;
        if (local.fullPath().isEmpty()) {
            pageFiles.insert(file.reqId(), file);
            continue;
        }
        keptLocally.append(uploaded->copyWith({.fullpath = local.fullPath()}));
        pageFiles.insert(file.reqId(), keptLocally.last());
    }

    if (!isCurrent(session, user.username())) {
        qInfo().noquote() << "Dropping a page of uploads fetched before the account was locked or changed";
        co_return;
    }
    // A record the client already holds (one still uploading, say) wins over the backend's copy.
    // Records pushed before the list held data go first; the backend's copy wins over one of
    // them only when it is further on (stored or failed while the client still sends it).
    IpfsFileMap merged = pageFiles;
    if (const IpfsFileMap* held = state().valueOrNull()) {
        for (const auto& [reqId, file] : held->entries()) merged.insert(reqId, file);
    } else {
        merged = std::exchange(pending_, {});
        for (const auto& [reqId, file] : pageFiles.entries()) {
            const IpfsFile* pushed = merged.find(reqId);
            if (!pushed || (isIpfsFileLoading(*pushed) && !isIpfsFileLoading(file))) merged.insert(reqId, file);
        }
    }
    setState(FileList::data(std::move(merged)));
    fireAndForget(updateAllCleartextTx(keptLocally), "Migrating paths kept on this device");
    // Decided by what the backend sent, not by what decoded: a page of only unreadable
    // transactions is still a page, and asking for it again would never get past it.
    if (transactions.isEmpty())
        pauseAfterEmptyPage();
    else
        ++page_;
}

IpfsFile IpfsFileNotifier::decodeTransaction(const Json& transaction, const UnlockedUserAuth& user,
                                             const QString& ownKey) const
{
    const JsonFields fields(transaction, u"transaction");
    QString phrase = user.dek();
    const std::optional<QString> key = fields.optionalText("encryptionCorrespondingPubkey");
    if (key && *key != ownKey) {
        const std::optional<SharedVault> vault = read_(sharedVaultProvider).getSharedVaultByPublicKey(*key);
        if (vault)
            phrase = vault->mnemonic();
        else
            qWarning().noquote() << "Failed to find shared vault for file encrypted with pubkey: " + *key;
    }
    return decryptTx(transaction, phrase, fields.text("hash"));
}

QCoro::Task<> IpfsFileNotifier::fetchFromCache()
{
    const quint64 session = session_;
    QPointer<IpfsFileNotifier> self(this);
    try {
        const QList<IpfsFile> cached = co_await read_(hiveServiceProvider).getAllIpfsFiles();
        if (!self || session != session_ || read_(userAuthProvider).isUnlocked()) co_return;
        IpfsFileMap files;
        for (const IpfsFile& file : cached) files.insert(file.reqId(), file);
        setState(FileList::data(std::move(files)));
    } catch (...) {
        if (self && session == session_ && state().isLoading()) setState(FileList::error(std::current_exception()));
        throw;
    }
}

void IpfsFileNotifier::updateFile(const IpfsFile& file)
{
    updateFiles({file});
}

void IpfsFileNotifier::updateFiles(const QList<IpfsFile>& files)
{
    if (state().hasValue())
        editState([&](FileList& list) { putEach(*list.valueOrNull(), files); });
    else if (read_(userAuthProvider).isUnlocked())
        putEach(pending_, files);
}

void IpfsFileNotifier::deleteFile(const QString& reqId)
{
    if (state().hasValue())
        editState([&](FileList& list) { list.valueOrNull()->remove(reqId); });
    else
        pending_.remove(reqId);
}

std::optional<IpfsFile> IpfsFileNotifier::record(const QString& reqId) const
{
    const IpfsFileMap* held = state().valueOrNull();
    const IpfsFile* file = (held ? *held : pending_).find(reqId);
    return file ? std::optional<IpfsFile>(*file) : std::nullopt;
}

QCoro::Task<std::optional<IpfsFile>> IpfsFileNotifier::getIpfsFileByReqId(QString reqId)
{
    std::optional<IpfsFile> fetched;
    QPointer<IpfsFileNotifier> self(this);
    try {
        fetched = co_await read_(apiServiceProvider).getTransactionByReqId(reqId);
    } catch (...) {
        qWarning().noquote() << "Error getting tx by reqId";
        co_return std::nullopt;
    }
    if (!self) co_return fetched;
    const IpfsFileMap* held = state().valueOrNull();
    const IpfsFile* current = held ? held->find(reqId) : nullptr;
    if (!current) co_return fetched;
    const IpfsFile merged = withWhatTheListKnows(*fetched, *current);
    updateFile(merged);
    co_return merged;
}

QList<IpfsFile> IpfsFileNotifier::searchForFiles(const QString& term) const
{
    if (term.isEmpty() || state().isLoading()) return {};
    const SubstringFinder finder(term);
    const auto& entries = state().requireValue().entries();
    // The places first, then one allocation for the copies: a growing list of records would
    // move every record it holds each time it grows.
    QList<qsizetype> matching;
    for (qsizetype at = 0; at < entries.size(); ++at) {
        const IpfsFile& file = entries[at].second;
        const auto* stored = std::get_if<UploadedFile>(&file.variant());
        if (finder.isIn(file.fullpath()) || (stored && finder.isIn(stored->cid()))) matching.append(at);
    }
    QList<IpfsFile> found;
    found.reserve(matching.size());
    for (const qsizetype at : std::as_const(matching)) found.append(entries[at].second);
    return found;
}

QCoro::Task<> IpfsFileNotifier::shareFile(QString path)
{
    fireAndForget(read_(shareSheetProvider).shareFiles({path}), "Sharing a file");
    co_return;
}

QCoro::Task<> IpfsFileNotifier::updateAllCleartextTx(QList<UploadedFile> files)
{
    const UnlockedUserAuth user = read_(userAuthProvider).asUnlockedUserAuth();
    for (const UploadedFile& file : files)
        fireAndForget(migrateLocalPath(read_, file, user.dek(), user.token()), "Migrating a path kept on this device");
    co_return;
}

QCoro::Task<> IpfsFileNotifier::publishIpfsFile(QString path, bool needsAuth, QObject* context,
                                                std::optional<QString> mnemonicOverride)
{
    if (path.isEmpty()) {
        qWarning().noquote() << "Warning: null filepath submitted";
        co_return;
    }
    Reader read = read_;
    read(mostRecentIpfsFileProvider).set(std::nullopt);
    FileService::checkPublishable(path);

    const QByteArray salt = random16Bytes();
    const QString saltText = toBase58(salt);
    const QString reqId = read(newReqIdProvider)();

    if (needsAuth) {
        co_await read(registerPromptProvider).show(context, kRegisterPromptPrivateKeyBody);
        co_return;
    }
    const UnlockedUserAuth account = read(userAuthProvider).asUnlockedUserAuth();
    const QString phrase = mnemonicOverride.value_or(account.dek());
    const QString publicKey = getKeyPairFromMnemonic(phrase).address;

    updateFile(ProcessingFile(
        {.reqId = reqId, .fullpath = path, .salt = saltText, .encryptionCorrespondingPubkey = publicKey}));
    Json answer;
    try {
        const HashProgress setProgress = [read, reqId](double progress) {
            read(hashProgressProvider(reqId)).set(progress);
        };
        const HashResult hash = co_await getSingleAndDoubleHash(path, salt, setProgress);
        const QString encryptedPath = encryptString(phrase, path);
        updateFile(UploadingFile({.reqId = reqId,
                                  .fullpath = path,
                                  .encryptedFilepath = encryptedPath,
                                  .singleHash = hash.singleHashBase58,
                                  .hash = hash.doubleHashBase58,
                                  .salt = saltText,
                                  .encryptedTempFile = encryptedPath,
                                  .encryptionCorrespondingPubkey = publicKey}));
        answer = co_await read(apiServiceProvider)
                     .encryptAndUploadFile(hash.doubleHashBase58, path, phrase, reqId, saltText, hash.singleHashBase58,
                                           hash.content);
        if (!answer.is_object()) throw Exception(QStringLiteral("Failed to Encrypt and upload"));
    } catch (const APIException&) {
        markPublicationFailed(reqId);
        fireAndForget(logAnalyticsEvent(read, QStringLiteral("upload_fail")), "Analytics event");
        throw;
    } catch (...) {
        markPublicationFailed(reqId);
        throw;
    }
    fireAndForget(logAnalyticsEvent(read, QStringLiteral("upload_success")), "Analytics event");
    read(hapticsProvider).heavyImpact();
}

// An upload becomes a failed upload, a file still being hashed (nothing was sent) leaves the
// list. A record that has moved on meanwhile (a result arrived over the WebSocket) is left as
// it is.
void IpfsFileNotifier::markPublicationFailed(const QString& reqId)
{
    const std::optional<IpfsFile> held = record(reqId);
    if (!held) return;
    if (const auto* uploading = std::get_if<UploadingFile>(&held->variant()))
        updateFile(FailedUpload(uploading->fields()));
    else if (std::holds_alternative<ProcessingFile>(held->variant()))
        deleteFile(reqId);
}

QCoro::Task<QString> IpfsFileNotifier::renameUpload(UploadedFile file, QString newName)
{
    const QString newPath = FileService::renamedPath(file.fullpath(), newName);
    Reader read = read_;
    const UnlockedUserAuth account = read(userAuthProvider).asUnlockedUserAuth();
    // A record without a key is an upload of the account's from before keys were recorded.
    const QString phrase =
        read(fileServiceProvider)
            .phraseForKey(file.encryptionCorrespondingPubkey().value_or(account.publicKey()), account);
    const QString encryptedPath = encryptString(phrase, newPath);
    const UploadedFile renamed = file.copyWith({.fullpath = newPath, .encryptedFilepath = encryptedPath});

    updateFile(renamed);
    try {
        co_await read(apiServiceProvider).updateAliasOrFilepath(file.cid(), encryptedPath, account.token());
    } catch (...) {
        // The backend keeps the old name, and so must the list, or the next fetch undoes it.
        if (record(file.reqId()) == std::optional<IpfsFile>(renamed)) updateFile(file);
        throw;
    }
    FileService::renameLocalFile(file, newPath);
    co_return newPath;
}

QCoro::Task<> IpfsFileNotifier::unpin(UploadedFile file, QString name)
{
    Reader read = read_;
    // Where the record stood, to put it back there if the backend refuses.
    std::optional<IpfsFile> held;
    qsizetype index = 0;
    if (const IpfsFileMap* listed = state().valueOrNull()) {
        const auto& entries = listed->entries();
        while (index < entries.size() && entries[index].first != file.reqId()) ++index;
        if (index < entries.size()) held = entries[index].second;
    }
    deleteFile(file.reqId());
    try {
        co_await read(apiServiceProvider).unpinFile(file.cid());
    } catch (...) {
        if (held) restoreRecord(*held, index);
        throw;
    }
    co_await read(fileServiceProvider).removeDecryptedCopies(file, name);
}

void IpfsFileNotifier::restoreRecord(const IpfsFile& held, qsizetype index)
{
    const IpfsFileMap* current = state().valueOrNull();
    if (!current || current->contains(held.reqId())) return;
    IpfsFileMap restored;
    const auto& entries = current->entries();
    for (qsizetype i = 0; i <= entries.size(); ++i) {
        if (i == std::min(index, entries.size())) restored.insert(held.reqId(), held);
        if (i < entries.size()) restored.insert(entries[i].first, entries[i].second);
    }
    setState(FileList::data(std::move(restored)));
}

QCoro::Task<> IpfsFileNotifier::forgetLocalFile(QString reqId)
{
    co_await read_(hiveServiceProvider).deleteIpfsFile(reqId);
    deleteFile(reqId);
}

void IpfsFileNotifier::applySocketMessage(const Json& message)
{
    const JsonFields fields(message, u"WebSocket message");
    const Json* error = fields.find("error");
    if (!fields.find("reqId")) {
        if (!error || *error != Json("unpin failure"))
            qWarning().noquote() << QStringLiteral("Did not process message ") + logExcerpt(jsonText(message));
        return;
    }
    // The record of an upload this client is still following: processing or uploading.
    std::optional<IpfsFile> followed = record(fields.text("reqId"));
    if (followed && !isIpfsFileLoading(*followed)) followed.reset();
    const bool shared = fields.optionalBool("shared").value_or(false);

    if (!followed && !shared && !error) {
        // An upload of this account made elsewhere: its path is known only encrypted. (Its
        // failure is only reported below: a failed upload must not be listed as stored.)
        const UnlockedUserAuth account = read_(userAuthProvider).asUnlockedUserAuth();
        updateFile(uploadedWithPath(message, decryptedPath(fields, account.dek())));
        return;
    }
    if (shared && !error) {
        const auto vault =
            read_(sharedVaultProvider).getSharedVaultByPublicKey(fields.text("encryptionCorrespondingPubkey"));
        if (vault) {
            Json withPath = message;
            withPath["fullpath"] = jsonOf(decryptedPath(fields, vault->mnemonic()));
            updateSharedVaultsFiles(read_, {UploadedFile::fromJson(withPath)});
            return;
        }
        qWarning().noquote() << "Ignoring shared vault update on unknown shared vault";
    }
    if (error) {
        // The request id, not the record: the record holds the file's local path.
        qWarning().noquote() << QStringLiteral("Failed TX ") + (followed ? followed->reqId() : QStringLiteral("null"));
        if (!followed) return;
        const auto* uploading = std::get_if<UploadingFile>(&followed->variant());
        if (!uploading) throw StateError(QStringLiteral("Not Implemented"));
        updateFile(FailedUpload(uploading->fields()));
        return;
    }
    updateFile(uploadedWithPath(message, followed ? followed->fullpath() : QString()));
}

void IpfsFileNotifier::updateSharedVaultsFiles(Reader read, const QList<IpfsFile>& files)
{
    // A later record of a request id replaces the earlier one where it went: the last one wins,
    // in the place of the first, with no pass to drop duplicates beforehand.
    read(ipfsFileProvider).updateFiles(files);
}

// ----- derived entries ----------------------------------------------------------------------

const DerivedProvider<FileList> loadingIpfsFileProvider{
    [](Watch& watch) { return keptFiles(watch, isIpfsFileLoading); }};

const DerivedProvider<FileList> successfulIpfsFileProvider{
    [](Watch& watch) { return keptFiles(watch, isCidIpfsFile); }};

const DerivedProviderFamily<std::optional<IpfsFile>, QString> singleIpfsFile{
    [](Watch& watch, const QString& reqId) -> std::optional<IpfsFile> {
        const FileList& files = watch(ipfsFileProvider).state();
        if (files.isLoading()) return std::nullopt;
        const IpfsFile* file = files.requireValue().find(reqId);
        return file ? std::optional<IpfsFile>(*file) : std::nullopt;
    }};

const DerivedProviderFamily<std::optional<UploadedFile>, QString> singleIpfsFileByCid{
    [](Watch& watch, const QString& cid) -> std::optional<UploadedFile> {
        auto& seen = watch.memo<Seen<std::optional<UploadedFile>>>();
        const IpfsFileMap* files = watch(ipfsFileProvider).state().valueOrNull();
        if (!files) {
            seen = {};
            return std::nullopt;
        }
        if (!seen.revision || !stillFirstWithCid(*files, *seen.revision, seen.made, cid)) {
            seen.made.reset();
            for (const auto& [reqId, file] : files->entries()) {
                if (const UploadedFile* uploaded = storedWithCid(file, cid)) {
                    seen.made = *uploaded;
                    break;
                }
            }
        }
        seen.revision = files->revision();
        return seen.made;
    }};

const DerivedProvider<int> numUploads{[](Watch& watch) {
    const FileList& files = watch(ipfsFileProvider).state();
    return files.isLoading() ? 0 : int(files.requireValue().size());
}};

const StateProvider<std::optional<IpfsFile>> mostRecentIpfsFileProvider{
    [](Reader) { return std::optional<IpfsFile>(); }};

const DerivedProviderFamily<FileList, QString> vaultFilesProvider{
    [](Watch& watch, const QString& publicKey) {
        return keptFiles(watch,
                         [&](const IpfsFile& file) { return file.encryptionCorrespondingPubkey() == publicKey; });
    },
    true};

} // namespace vandrel
