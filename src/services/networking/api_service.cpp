/*
 * Talks to the backend for accounts, files and shared vaults. Each JSON request goes through
 * getJson, postJson, putJson or deleteJson, which run the HTTP client's call inside _try so that
 * transport and server failures reach callers as APIException. Requests for the unlocked account
 * first sign the current time through MnemonicService, with the account's phrase or a vault's, and
 * send the stamp as three headers; login, registration and phrase replacement put it in the body
 * instead. Phrases, vault names and file paths are encrypted before sending or decrypted before
 * returning.
 */
#include "services/networking/api_service.h"

#include "constants.h"
#include "services/mnemonic_service.h"
#include "services/service_bindings.h"
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/encrypted_file_reader.h"
#include "utils/exceptions.h"
#include "utils/validation.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>

namespace vandrel {

namespace {

const QString kConnectionProblemMessage = QStringLiteral("Problem with Internet Connection");
const QString kConnectionTimeoutMessage = QStringLiteral("Connection Timeout");

// Writes the three stamp fields under the backend's snake_case names, for requests that carry the
// stamp in the body.
void appendStamp(Json& body, const SignedTimestamp& stamp)
{
    body["public_key"] = stamp.publicKey().toStdString();
    body["msg_hex"] = stamp.msg().toStdString();
    body["signature_hex"] = stamp.signature().toStdString();
}

Json identifiedBody(const QString& userKey, const QString& userValue, const QString& password,
                    const SignedTimestamp& stamp)
{
    Json body = Json::object();
    // userKey names the identifying field, so ("phone", v) gives {"phone": v, "password": ...}
    // plus the three stamp fields.
    body[userKey.toStdString()] = userValue.toStdString();
    body["password"] = password.toStdString();
    appendStamp(body, stamp);
    return body;
}

Json verificationBody(const QString& code, const QString& phoneNumber)
{
    Json body = Json::object();
    body["phone_number"] = phoneNumber.toStdString();
    body["six_digit_code"] = code.toStdString();
    return body;
}

// Request ids and content identifiers come from the backend: escaped, they can only name one
// path segment.
QString pathSegment(const QString& text)
{
    // Every reserved character is escaped, so "a/b?c" becomes "a%2Fb%3Fc" and cannot reach another
    // path or a query.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Nothing when the text does not open under the secret, malformed base64 included.
std::optional<QString> decryptedText(const QString& encrypted, const QString& secret)
{
    try {
        return decryptString(encrypted, secret);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// A vault object of the backend, its phrase encrypted under the account's and its name under
// the vault's own phrase.
SharedVault readVault(Json vault, const QString& accountPhrase)
{
    const JsonFields fields(vault, u"SharedVault");
    // Order matters: the vault phrase is opened with the account's phrase, then the name with the
    // vault phrase. If either does not open, a FormatError is thrown.
    const std::optional<QString> mnemonic = decryptedText(fields.text("encryptedMnemonic"), accountPhrase);
    if (!mnemonic) throw FormatError(QStringLiteral("The shared vault's phrase does not decrypt"));
    const std::optional<QString> name = decryptedText(fields.text("encryptedName"), *mnemonic);
    if (!name) throw FormatError(QStringLiteral("The shared vault's name does not decrypt"));
    // The decrypted name and phrase are added to the backend's object before decoding, so the
    // SharedVault holds them in clear.
    vault["name"] = name->toStdString();
    vault["mnemonic"] = mnemonic->toStdString();
    return SharedVault::fromJson(vault);
}

// The name, encrypted under the vault's phrase, and the two member rights.
void appendVaultSettings(Json& body, const SharedVault& vault)
{
    // The name is encrypted under the vault's own phrase, the counterpart of what readVault
    // decrypts.
    body["encrypted_name"] = encryptString(vault.mnemonic(), vault.name()).toStdString();
    body["can_members_upload"] = vault.canMembersUpload();
    body["can_members_delete"] = vault.canMembersDelete();
}

} // namespace

// The HTTP client is read once here, while read_ is kept for the services read on each call.
ApiService::ApiService(Reader read) : read_(read), _http(read(httpServiceProvider)) {}

QCoro::Task<QString> ApiService::_try(std::function<QCoro::Task<QString>()> call)
{
    try {
        co_return co_await call();
    } catch (const HttpFailure& failure) {
        // A bare "Internal Server Error" becomes a fixed message. Otherwise the failure text is
        // logged, and when it is an object with a text detail, that detail becomes the message:
        // {"detail":"Wrong password"} gives APIException("Wrong password"). An object without one
        // gives an APIException with no message.
        if (failure.message() == QLatin1String("Internal Server Error"))
            throw APIException(QStringLiteral("Unexpected Server Error"));
        qWarning().noquote() << logExcerpt(failure.message());
        const Json answer = parseJsonObject(failure.message());
        const auto detail = answer.find("detail");
        if (detail != answer.end() && detail->is_string())
            throw APIException(QString::fromStdString(detail->get<std::string>()));
        throw APIException();
    } catch (const SocketException&) {
        throw APIException(kConnectionProblemMessage);
    } catch (const TimeoutException&) {
        throw APIException(kConnectionTimeoutMessage);
    } catch (const APIException&) {
        // An APIException from the call passes on unchanged instead of reaching the catch-all
        // below.
        throw;
    } catch (const std::exception& e) {
        // Returning nothing here would let a request that never reached the backend pass
        // for one it accepted; the user is told instead.
        qWarning().noquote() << "Unhandled Exception" << e.what();
        throw APIException(kUnexpectedFailureMessage);
    }
}

HttpParams ApiService::_createSharedVaultHeaders(const SignedTimestamp& stamp)
{
    // Stamp headers shared by the signed requests; callers append to this list when they need
    // more.
    return {{QStringLiteral("PublicKey"), stamp.publicKey()},
            {QStringLiteral("MsgHex"), stamp.msg()},
            {QStringLiteral("SignatureHex"), stamp.signature()}};
}

// These four are not coroutines, so the call object is made outside every co_await
// expression: GCC 12 destroys a closure made inside one twice.
QCoro::Task<QString> ApiService::getJson(QString url, std::optional<QString> token, HttpParams headers)
{
    return _try([this, url, token, headers]() { return _http.get(url, token, headers); });
}

QCoro::Task<QString> ApiService::postJson(QString url, Json body, std::optional<QString> token, HttpParams headers)
{
    return _try([this, url, body, token, headers]() { return _http.post(url, body, token, headers); });
}

QCoro::Task<QString> ApiService::putJson(QString url, Json body, QString token, HttpParams headers)
{
    return _try([this, url, body, token, headers]() { return _http.put(url, body, token, headers); });
}

QCoro::Task<QString> ApiService::deleteJson(QString url, QString token, HttpParams headers)
{
    return _try([this, url, token, headers]() { return _http.deleteRequest(url, token, headers); });
}

QCoro::Task<Json> ApiService::login(QString userKey, QString userValue, QString password, SignedTimestamp stamp)
{
    static const QString kTwoFactorPrefix = QStringLiteral("require two factor: ");
    static const QString kPhraseKeyPrefix = QStringLiteral("invalid pubkey signature: ");
    const Json body = identifiedBody(userKey, userValue, password, stamp);
    QString answer;
    try {
        answer = co_await postJson(kEndpoints().login, body);
    } catch (const APIException& e) {
        // The backend's message picks the exception. "require two factor: sms" gives
        // TwoFactorRequired with "sms" as its second part, the public-key prefix gives
        // PhraseKeyRefused in the same way, and any other message is rethrown as it was.
        const QString message = e.userMessage().value_or(QString());
        if (message.startsWith(kTwoFactorPrefix))
            throw TwoFactorRequired(message, message.mid(kTwoFactorPrefix.size()));
        if (message.startsWith(kPhraseKeyPrefix)) throw PhraseKeyRefused(message, message.mid(kPhraseKeyPrefix.size()));
        throw;
    }
    co_return parseJsonObject(answer);
}

QCoro::Task<> ApiService::register_(QString phone, QString email, QString username, QString password,
                                    SignedTimestamp stamp)
{
    Json body = Json::object();
    body["phone"] = phone.toStdString();
    body["email"] = email.toStdString();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    appendStamp(body, stamp);
    // The answer is not read; a failure still throws through postJson.
    co_await postJson(kEndpoints().register_, body);
}

QCoro::Task<Json> ApiService::submitLoginVerificationCode(QString code, QString phoneNumber)
{
    const Json body = verificationBody(code, phoneNumber);
    const QString answer = co_await postJson(kEndpoints().loginVerifySms, body);
    co_return parseJsonObject(answer);
}

QCoro::Task<Json> ApiService::submitRegisterVerificationCode(QString code, QString phoneNumber)
{
    const Json body = verificationBody(code, phoneNumber);
    const QString answer = co_await postJson(kEndpoints().registerVerifySms, body);
    co_return parseJsonObject(answer);
}

QCoro::Task<> ApiService::forgotPasswordRequest(QString identifier)
{
    Json body = Json::object();
    body[inferUserField(identifier).toStdString()] = identifier.toStdString();
    co_await postJson(kEndpoints().requestPasswordReset, body);
}

QCoro::Task<Json> ApiService::changeDek(QString userKey, QString userValue, QString password, SignedTimestamp stamp)
{
    const Json body = identifiedBody(userKey, userValue, password, stamp);
    const QString answer = co_await postJson(kEndpoints().changePubkey, body);
    // Uses parseJson rather than parseJsonObject; accountOfLogin, which overwriteUserMnemonic
    // passes this to, decides whether the answer reads.
    co_return parseJson(answer);
}

QCoro::Task<QString> ApiService::updateUserEmail(Json body, QString token)
{
    return putJson(kEndpoints().editUserEmail, body, token);
}

QCoro::Task<QString> ApiService::updateUserPhone(Json body, QString token)
{
    return putJson(kEndpoints().editUserPhone, body, token);
}

QCoro::Task<> ApiService::putTwoFactor(int value, QString token)
{
    Json body = Json::object();
    body["twoFactor"] = value;
    co_await putJson(kEndpoints().userSettings, body, token);
}

QCoro::Task<SignedTimestamp> ApiService::stampOf(QString mnemonic, bool nonCompute)
{
    return read_(mnemonicServiceProvider).generateSignatureForMnemonic(mnemonic, nonCompute);
}

namespace {

[[noreturn]] void unreadableAnswer(const Exception& e)
{
    // Logs the details and throws a fixed message; [[noreturn]] lets the catch branches of
    // accountOfLogin end without co_return.
    qWarning().noquote() << "Unreadable login answer:" << e.message();
    throw APIException(kUnreadableAnswerMessage);
}

} // namespace

QCoro::Task<UnlockedUserAuth> accountOfLogin(QCoro::Task<Json> call, QString mnemonic, QString publicKey)
{
    try {
        // The call is awaited inside the try, so a FormatError or TypeError from parsing its
        // answer, or from fromLoginAnswer, becomes the unreadable-answer APIException. An
        // APIException from the call passes through.
        const Json answer = co_await std::move(call);
        co_return UnlockedUserAuth::fromLoginAnswer(answer, mnemonic, publicKey);
    } catch (const FormatError& e) {
        unreadableAnswer(e);
    } catch (const TypeError& e) {
        unreadableAnswer(e);
    }
}

// ----- the account's files --------------------------------------------------------------------

QCoro::Task<QList<Json>> ApiService::getUserVaultUploads(QString token, int page, bool nonCompute)
{
    // Throws unless an account is unlocked. Its phrase signs the stamp, and page goes in a
    // Page-Number header, so page 2 sends "2".
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    const SignedTimestamp stamp = co_await stampOf(user.dek(), nonCompute);
    HttpParams headers = _createSharedVaultHeaders(stamp);
    headers.append({QStringLiteral("Page-Number"), QString::number(page)});
    const QString answer = co_await getJson(kEndpoints().userVaultUploads, token, headers);
    QList<Json> uploads;
    // Elements that are not objects are skipped, so [{...}, 3] gives one upload.
    for (Json& element : parseJsonArray(answer))
        if (element.is_object()) uploads.append(std::move(element));
    co_return uploads;
}

QCoro::Task<IpfsFile> ApiService::getTransactionByReqId(QString reqId)
{
    const QString url = kEndpoints().transactionByReqId + u'/' + pathSegment(reqId);
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    const SignedTimestamp stamp = co_await stampOf(user.dek());
    const QString answer = co_await getJson(url, user.token(), _createSharedVaultHeaders(stamp));
    Json transaction = parseJsonObject(answer);
    // The key that signed this request is recorded under encryptionCorrespondingPubkey before
    // decoding.
    transaction["encryptionCorrespondingPubkey"] = stamp.publicKey().toStdString();
    co_return IpfsFile::fromJson(transaction);
}

QCoro::Task<> ApiService::updateAliasOrFilepath(QString cid, QString encryptedFilepath, QString token)
{
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    const SignedTimestamp stamp = co_await stampOf(user.dek());
    Json body = Json::object();
    body["cid"] = cid.toStdString();
    body["encrypted_filepath"] = encryptedFilepath.toStdString();
    // The stamp goes in the headers, and the token is the one passed in, not the account's.
    co_await putJson(kEndpoints().transactionEditNickname, body, token, _createSharedVaultHeaders(stamp));
}

QCoro::Task<> ApiService::unpinFile(QString cid)
{
    const QString url = kEndpoints().unpinFile + u'/' + pathSegment(cid);
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    const SignedTimestamp stamp = co_await stampOf(user.dek());
    co_await deleteJson(url, user.token(), _createSharedVaultHeaders(stamp));
}

QCoro::Task<QByteArray> ApiService::downloadFile(QString cid)
{
    // Fetched from the storage gateway without a token or a stamp and outside _try; only an HTTP
    // failure becomes an APIException, carrying its status code.
    const QString url = ipfsUrlFor(pathSegment(cid));
    try {
        const QByteArray bytes = co_await _http.getBytes(url);
        co_return bytes;
    } catch (const HttpFailure& failure) {
        throw APIException(
            QStringLiteral("Download failed: the storage gateway answered with status %1").arg(failure.statusCode()));
    }
}

QCoro::Task<Json> ApiService::encryptAndUploadFile(QString doubleHash, QString fullpath, QString mnemonic,
                                                   QString reqId, QString salt, QString singleHash,
                                                   ContentDigest content)
{
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    const SignedTimestamp stamp = co_await stampOf(mnemonic);
    HttpParams headers = _createSharedVaultHeaders(stamp);
    // The file's path travels encrypted under the same phrase that signed the stamp.
    headers.append({
        {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + user.token()},
        {QStringLiteral("SingleHash"), singleHash},
        {QStringLiteral("Salt"), salt},
        {QStringLiteral("DoubleHash"), doubleHash},
        {QStringLiteral("ReqId"), reqId},
        {QStringLiteral("EncryptedFilepath"), encryptString(mnemonic, fullpath)},
    });
    // Encrypted while it is sent: no copy of the file is written or held.
    auto encrypted =
        std::make_unique<EncryptedFileReader>(fullpath, mnemonic, toBase58(random16Bytes()), std::move(content));
    if (!encrypted->open(QIODevice::ReadOnly)) throw FileSystemError(encrypted->errorString());
    // Ownership of the reader moves to the HTTP client. The guarded pointer can still read its
    // failure afterwards and is null once the client has destroyed it.
    const QPointer<EncryptedFileReader> reader(encrypted.get());
    Json answer;
    try {
        // Nested so that the FileSystemError thrown inside is not caught by the outer handlers and
        // reaches the caller as it is.
        try {
            answer = co_await _http.uploadFile(std::move(encrypted), doubleHash, headers);
        } catch (...) {
            // A file that changed under the post cuts it off; that, not the broken transfer, is
            // what the user can act on.
            if (reader && reader->failure()) throw FileSystemError(*reader->failure());
            throw;
        }
    } catch (const HttpFailure& failure) {
        // An HTTP failure keeps the backend's text as the message, unlike _try, which looks for a
        // detail.
        throw APIException(failure.message());
    } catch (const SocketException&) {
        // The upload action tells the user about backend failures and goes on with the next file.
        throw APIException(kConnectionProblemMessage);
    } catch (const TimeoutException&) {
        throw APIException(kConnectionTimeoutMessage);
    }
    co_return answer;
}

QCoro::Task<Json> ApiService::getAppStoreData()
{
    // A public lookup, with no token and no stamp.
    const QString url = kAppStoreLookupURL() + QStringLiteral("?bundleId=") + kAppStoreBundleId();
    const QString answer = co_await getJson(url);
    co_return parseJsonObject(answer);
}

// ----- shared vaults ----------------------------------------------------------------------------

QCoro::Task<SharedVault> ApiService::postSharedVault(SharedVault vault)
{
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    Json body = Json::object();
    // The vault's phrase is stored encrypted under the account's phrase, while the stamp is signed
    // with the vault's phrase.
    body["encrypted_mnemonic"] = encryptString(user.dek(), vault.mnemonic()).toStdString();
    appendVaultSettings(body, vault);
    const SignedTimestamp stamp = co_await stampOf(vault.mnemonic());
    const QString answer =
        co_await postJson(kEndpoints().shareVault, body, user.token(), _createSharedVaultHeaders(stamp));
    // The backend's answer is completed with the name and phrase known here, as readVault does
    // with decrypted ones.
    Json created = parseJsonObject(answer);
    created["name"] = vault.name().toStdString();
    created["mnemonic"] = vault.mnemonic().toStdString();
    co_return SharedVault::fromJson(created);
}

QCoro::Task<> ApiService::updateSharedVault(SignedTimestamp stamp, SharedVault vault)
{
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    Json body = Json::object();
    appendVaultSettings(body, vault);
    // The stamp comes from the caller; nothing is signed here.
    co_await putJson(kEndpoints().shareVault, body, user.token(), _createSharedVaultHeaders(stamp));
}

QCoro::Task<QList<SharedVault>> ApiService::getAllUsersSharedVaults()
{
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    const SignedTimestamp stamp = co_await stampOf(user.dek());
    const QString answer =
        co_await getJson(kEndpoints().shareVaultMemberships, user.token(), _createSharedVaultHeaders(stamp));
    // Each vault is decoded on its own, with readVault under the account's phrase.
    const auto readOne = [&user](const Json& vault) { return readVault(vault, user.dek()); };
    co_return decodeEach<SharedVault>(parseJsonArray(answer), u"Leaving out a shared vault that does not open",
                                      readOne);
}

QCoro::Task<> ApiService::updateSharedVaultMembership(QString vaultMnemonic)
{
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    const SignedTimestamp stamp = co_await stampOf(vaultMnemonic);
    Json body = Json::object();
    // Sent as archived, with the vault phrase encrypted under the account's phrase.
    body["archived"] = true;
    body["encrypted_mnemonic"] = encryptString(user.dek(), vaultMnemonic).toStdString();
    co_await postJson(kEndpoints().shareVaultMemberships, body, user.token(), _createSharedVaultHeaders(stamp));
}

QCoro::Task<SharedVault> ApiService::importSharedVault(SignedTimestamp stamp, QString vaultMnemonic)
{
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    Json body = Json::object();
    body["encrypted_mnemonic"] = encryptString(user.dek(), vaultMnemonic).toStdString();
    const QString answer =
        co_await postJson(kEndpoints().shareVaultUser, body, user.token(), _createSharedVaultHeaders(stamp));
    // The answer is a single vault object, opened the same way as each one in the memberships
    // list.
    co_return readVault(parseJsonObject(answer), user.dek());
}

QCoro::Task<QList<UploadedFile>> ApiService::getFilesBelongingToSharedVault(QString vaultMnemonic)
{
    const UnlockedUserAuth user = requireUnlockedAccount(read_);
    const SignedTimestamp stamp = co_await stampOf(vaultMnemonic);
    const QString answer =
        co_await getJson(kEndpoints().shareVaultFiles, user.token(), _createSharedVaultHeaders(stamp));
    // A path that does not decrypt does not drop the file: it is listed under a placeholder path.
    // Every file records the public key of the vault's stamp.
    const auto readFile = [&stamp, &vaultMnemonic](const Json& listed) {
        Json file = listed;
        const std::optional<QString> path =
            decryptedText(JsonFields(file, u"UploadedFile").text("encryptedFilepath"), vaultMnemonic);
        file["encryptionCorrespondingPubkey"] = stamp.publicKey().toStdString();
        file["fullpath"] = path.value_or(QStringLiteral("(failed to decrypt filename)")).toStdString();
        return UploadedFile::fromJson(file);
    };
    co_return decodeEach<UploadedFile>(parseJsonArray(answer), u"Leaving out a shared-vault file that does not read",
                                       readFile);
}

} // namespace vandrel
