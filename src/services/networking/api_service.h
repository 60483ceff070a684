#pragma once

#include "models/ipfs_file.h"
#include "models/shared_vault.h"
#include "models/signed_timestamp.h"
#include "models/user.h"
#include "platform/provider.h"
#include "services/networking/http_service.h"
#include "utils/exceptions.h"
#include "utils/file_hash.h"
#include "utils/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace vandrel {

// The backend's refusals of a login that ask for another step. Both stay APIExceptions with the
// backend's whole message, so a caller that only shows refusals shows them as before.
// The account asks for an SMS code at each login: one has gone to phoneNumber.
class TwoFactorRequired : public APIException {
public:
    TwoFactorRequired(const QString& message, QString phoneNumber)
        : APIException(message), phoneNumber_(std::move(phoneNumber))
    {}
    const QString& phoneNumber() const { return phoneNumber_; }

private:
    QString phoneNumber_;
};

// The login was signed with the key of another phrase than the account's (a phrase cached for
// an account whose phrase has since been replaced): the account of username needs its phrase.
class PhraseKeyRefused : public APIException {
public:
    PhraseKeyRefused(const QString& message, QString username) : APIException(message), username_(std::move(username))
    {}
    const QString& username() const { return username_; }

private:
    QString username_;
};

// The backend client: one method per endpoint. Every call goes through _try, the one place
// where transport and backend failures become APIException messages for the user.
class ApiService {
public:
    explicit ApiService(Reader read);

    // Runs one transport call. Every failure leaves as APIException: the backend's "detail",
    // "Unexpected Server Error", "Problem with Internet Connection", "Connection Timeout", or,
    // for a failure nobody expected, a short general message (the console keeps the details).
    // A refusal whose body is not JSON leaves as the JSON reader's FormatError.
    QCoro::Task<QString> _try(std::function<QCoro::Task<QString>()> call);

    // "PublicKey", "MsgHex", "SignatureHex", in this order.
    static HttpParams _createSharedVaultHeaders(const SignedTimestamp& stamp);

    // The answer of a login; the refusals that ask for another step leave as TwoFactorRequired
    // or PhraseKeyRefused.
    QCoro::Task<Json> login(QString userKey, QString userValue, QString password, SignedTimestamp stamp);
    QCoro::Task<> register_(QString phone, QString email, QString username, QString password, SignedTimestamp stamp);
    QCoro::Task<Json> submitLoginVerificationCode(QString code, QString phoneNumber);
    QCoro::Task<Json> submitRegisterVerificationCode(QString code, QString phoneNumber);
    QCoro::Task<> forgotPasswordRequest(QString identifier);
    QCoro::Task<Json> changeDek(QString userKey, QString userValue, QString password, SignedTimestamp stamp);
    QCoro::Task<QString> updateUserEmail(Json body, QString token);
    QCoro::Task<QString> updateUserPhone(Json body, QString token);
    QCoro::Task<> putTwoFactor(int value, QString token);

    // ----- the account's files. Each signed call reads the unlocked account first ("Not unlocked").
    // A page of the account's uploads ("Page-Number" from 0): its JSON objects, in order.
    QCoro::Task<QList<Json>> getUserVaultUploads(QString token, int page, bool nonCompute);
    // The upload of a request id; its "encryptionCorrespondingPubkey" is the account's own key.
    QCoro::Task<IpfsFile> getTransactionByReqId(QString reqId);
    QCoro::Task<> updateAliasOrFilepath(QString cid, QString encryptedFilepath, QString token);
    QCoro::Task<> unpinFile(QString cid);
    // The encrypted bytes from the storage gateway. An answer other than 200 is an error page,
    // never the file: APIException. Connection failures pass unchanged.
    QCoro::Task<QByteArray> downloadFile(QString cid);
    // Signs with mnemonic (a shared vault's phrase for an upload into it, else the account's)
    // and posts the file encrypted under it, encrypting while the request is sent. `content` is
    // what the hash found: a file whose length is no longer that fails with FileSystemError
    // before anything is accepted. Refusals (the reason phrase) and connection failures leave
    // as APIException.
    QCoro::Task<Json> encryptAndUploadFile(QString doubleHash, QString fullpath, QString mnemonic, QString reqId,
                                           QString salt, QString singleHash, ContentDigest content);
    // The app store's answer for this application's bundle id.
    QCoro::Task<Json> getAppStoreData();

    // ----- shared vaults: the phrase travels encrypted under the account's, the name under the vault's.
    // The created vault, with the name and phrase passed in.
    QCoro::Task<SharedVault> postSharedVault(SharedVault vault);
    // stamp: made with the vault's phrase.
    QCoro::Task<> updateSharedVault(SignedTimestamp stamp, SharedVault vault);
    // The account's vaults in the backend's order; one whose phrase or name does not decrypt is
    // left out (and logged) so that the others still open.
    QCoro::Task<QList<SharedVault>> getAllUsersSharedVaults();
    // Leaves the vault (archives the account's membership).
    QCoro::Task<> updateSharedVaultMembership(QString vaultMnemonic);
    // stamp: made with the vault's phrase.
    QCoro::Task<SharedVault> importSharedVault(SignedTimestamp stamp, QString vaultMnemonic);
    // The vault's files with their paths decrypted ("(failed to decrypt filename)" when a path
    // does not open); a file that does not read is left out and logged.
    QCoro::Task<QList<UploadedFile>> getFilesBelongingToSharedVault(QString vaultMnemonic);

private:
    // One request through _try.
    QCoro::Task<QString> getJson(QString url, std::optional<QString> token = std::nullopt, HttpParams headers = {});
    QCoro::Task<QString> postJson(QString url, Json body, std::optional<QString> token = std::nullopt,
                                  HttpParams headers = {});
    QCoro::Task<QString> putJson(QString url, Json body, QString token, HttpParams headers = {});
    QCoro::Task<QString> deleteJson(QString url, QString token, HttpParams headers);
    QCoro::Task<SignedTimestamp> stampOf(QString mnemonic, bool nonCompute = false);
    Reader read_;
    HttpService& _http;
};

inline const Provider<ApiService> apiServiceProvider{[](Reader read) { return std::make_unique<ApiService>(read); }};

// What the user is told when the backend's answer to a login cannot be read.
inline const QString kUnreadableAnswerMessage = QStringLiteral("The server sent an answer this version cannot read.");

// unlock, the SMS codes, the recovery-phrase entry screen and the phrase reset read their
// login call's answer with this before they go on, so that a login the client cannot
// complete is never reported as done. Gives the account the answer unlocks with this phrase
// and its key; fails with APIException kUnreadableAnswerMessage, changing nothing, when the
// body is not JSON or not a map, a key is missing, or a value is of the wrong type or out of
// range. The backend's refusals pass unchanged.
QCoro::Task<UnlockedUserAuth> accountOfLogin(QCoro::Task<Json> call, QString mnemonic, QString publicKey);

// The message shown for a failure that none of the known kinds explains.
inline const QString kUnexpectedFailureMessage = QStringLiteral("Something went wrong. Please try again.");

} // namespace vandrel
