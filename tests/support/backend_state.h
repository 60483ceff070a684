#pragma once

#include "platform/clock.h"
#include "support/http_exchange.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// The accounts, files and shared vaults of the local backend and every HTTP endpoint over
// them, without any networking: TestBackend feeds it requests and sends what it answers.
namespace vandrel::backend {

struct Account {
    int id = 0;
    QString guid;
    QString username;
    QString email;
    QString phone;
    QString publicKey; // Base58 Ed25519 key of the account's phrase
    int twoFactor = 0;
    bool verified = false; // false until the registration's SMS code came back
    QByteArray passwordSalt;
    QByteArray passwordHash;
};

// One confirmed upload.
struct Transaction {
    QString reqId;
    QString singleHash;
    QString hash; // the double hash the client sent
    QString salt;
    QString cid;
    qint64 fileSizeBytes = 0; // of the encrypted bytes pinned
    qint64 requestedAt = 0;   // milliseconds since the epoch
    QString encryptedFilepath;
    QString publicKey; // the key that signed the upload: the account's or a shared vault's
    QString uploader;
    bool shared = false;
    QString fileName; // of the multipart file part
};

// An upload the backend accepted over HTTP whose result has not been reported yet.
struct PendingUpload {
    Transaction transaction;
    QByteArray bytes;
};

struct Membership {
    QString username;
    QString encryptedMnemonic; // the vault phrase encrypted under this member's own phrase
    bool archived = false;
};

struct SharedVaultRecord {
    QString publicKey;
    QString ownerUsername;
    QString encryptedName;
    bool canMembersUpload = false;
    bool canMembersDelete = false;
    QList<Membership> members; // in joining order; the owner first
};

// A WebSocket message for one user.
struct Push {
    QString username;
    nlohmann::ordered_json message;
};

struct AccountSeed {
    QString username;
    QString email;
    QString phone;
    QString password;
    QString publicKey;
    int twoFactor = 0;
};

struct UploadSeed {
    QString reqId;
    QString hash;
    QString salt;
    QString encryptedFilepath;
    QByteArray bytes;
    QString publicKey;                 // empty: the account's own key (a private upload)
    std::optional<qint64> requestedAt; // empty: now
};

class BackendState {
public:
    static constexpr std::chrono::seconds kStampWindow{300};
    static constexpr qint64 kDefaultMaxUploadBytes = 100'000'000 + 64; // the client's limit plus what encryption adds

    explicit BackendState(const Clock& clock);

    BackendAnswer handle(const ReceivedRequest& request);

    // Called once per upload that passed every check, before its answer is sent.
    std::function<void(const PendingUpload&)> onUploadAccepted;
    std::function<void(const QString& phone, const QString& code)> onSmsSent;

    // Pins the bytes and records the transaction; gives the result messages to send.
    QList<Push> completeUpload(const PendingUpload& upload);
    // Gives the failure message for the uploader; nothing is pinned.
    QList<Push> failUpload(const PendingUpload& upload, const QString& error);

    // The account a WebSocket's "Authorization" header names, if its bearer token is valid.
    std::optional<QString> usernameForAuthorization(const QByteArray& authorization) const;

    QString lastSmsCode(const QString& phoneOrUsername) const;
    std::optional<Account> account(const QString& username) const;
    // A verified account, as if registered and confirmed; gives the login answer with a token.
    nlohmann::ordered_json createAccount(const AccountSeed& seed);
    // A confirmed upload, as if uploaded and reported; gives its content identifier.
    QString addUpload(const QString& username, const UploadSeed& seed);
    std::optional<QByteArray> pinnedBytes(const QString& cid) const;
    const std::vector<Transaction>& transactions() const { return transactions_; }
    std::optional<SharedVaultRecord> sharedVault(const QString& publicKey) const;
    const QList<QPair<QString, QString>>& passwordResetRequests() const { return passwordResets_; }

    void setPageSize(int pageSize) { pageSize_ = pageSize; }
    void setAppStoreVersion(const QString& version) { appStoreVersion_ = version; }
    void setMaxUploadBytes(qint64 bytes) { maxUploadBytes_ = bytes; }

private:
    using Handler = BackendAnswer (BackendState::*)(const ReceivedRequest&, const QString& pathRest);
    struct Route {
        QString method;
        QString path;
        bool takesRest; // path is a prefix followed by "/" and one more segment
        Handler handler;
    };

    BackendAnswer registerUser(const ReceivedRequest&, const QString&);
    BackendAnswer verifyRegistration(const ReceivedRequest&, const QString&);
    BackendAnswer login(const ReceivedRequest&, const QString&);
    BackendAnswer verifyLogin(const ReceivedRequest&, const QString&);
    BackendAnswer requestPasswordReset(const ReceivedRequest&, const QString&);
    BackendAnswer changePubkey(const ReceivedRequest&, const QString&);
    BackendAnswer editEmail(const ReceivedRequest&, const QString&);
    BackendAnswer editPhone(const ReceivedRequest&, const QString&);
    BackendAnswer editContact(const ReceivedRequest& request, const char* bodyKey, QString Account::*field,
                              const char* answerKey);
    BackendAnswer putSettings(const ReceivedRequest&, const QString&);
    BackendAnswer allTransactions(const ReceivedRequest&, const QString&);
    BackendAnswer transactionByReqId(const ReceivedRequest&, const QString&);
    BackendAnswer editNickname(const ReceivedRequest&, const QString&);
    BackendAnswer unpin(const ReceivedRequest&, const QString&);
    BackendAnswer upload(const ReceivedRequest&, const QString&);
    BackendAnswer createSharedVault(const ReceivedRequest&, const QString&);
    BackendAnswer updateSharedVault(const ReceivedRequest&, const QString&);
    BackendAnswer memberships(const ReceivedRequest&, const QString&);
    BackendAnswer updateMembership(const ReceivedRequest&, const QString&);
    BackendAnswer joinSharedVault(const ReceivedRequest&, const QString&);
    BackendAnswer sharedVaultFiles(const ReceivedRequest&, const QString&);
    BackendAnswer gateway(const ReceivedRequest&, const QString&);
    BackendAnswer appStoreLookup(const ReceivedRequest&, const QString&);

    Account& bearerAccount(const ReceivedRequest& request);
    Account* findAccount(const QString& key, const QString& value, bool verified);
    Account& credentialAccount(const nlohmann::ordered_json& body);
    QString verifiedHeaderStamp(const ReceivedRequest& request) const;
    void requireAccountKey(const Account& account, const QString& publicKey) const;
    Account& addAccount(const AccountSeed& seed, bool verified);
    SharedVaultRecord* findVault(const QString& publicKey);
    SharedVaultRecord& vaultOf(const QString& publicKey); // refuses an unknown key
    Membership* activeMembership(SharedVaultRecord& vault, const QString& username);
    bool mayView(const Account& account, const Transaction& transaction);
    bool mayModify(const Account& account, const Transaction& transaction);
    void checkUnique(const QString& username, const QString& email, const QString& phone, const Account* self);
    nlohmann::ordered_json loginAnswer(const Account& account);
    nlohmann::ordered_json vaultJson(const SharedVaultRecord& vault, const QString& username) const;
    QString sendSms(const QString& phone); // gives the code sent
    Account& accountForSmsCode(const ReceivedRequest& request, QMap<QString, QString>& pending, bool verified);
    void unpinUnreferenced(const QString& cid);
    void pin(const Transaction& transaction, const QByteArray& bytes);

    const Clock& clock_;
    std::vector<Route> routes_;
    std::vector<Account> accounts_;
    QHash<QString, QString> tokens_;           // token -> username
    QMap<QString, QString> registrationCodes_; // normalised phone -> code
    QMap<QString, QString> loginCodes_;
    QMap<QString, QString> lastCodes_;
    QList<QPair<QString, QString>> passwordResets_; // identifier key, value
    std::vector<Transaction> transactions_;
    QSet<QString> acceptedReqIds_;
    QHash<QString, QByteArray> pins_; // cid -> encrypted bytes
    std::vector<SharedVaultRecord> vaults_;
    int nextAccountId_ = 1;
    int pageSize_ = 20;
    QString appStoreVersion_ = QStringLiteral("1.0.0");
    qint64 maxUploadBytes_ = kDefaultMaxUploadBytes;
};

} // namespace vandrel::backend
