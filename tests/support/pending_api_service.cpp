// Stands in for the transaction operations of the backend client until their own branch
// lands. Deleted at the merge.
#include "services/networking/api_service.h"

#include "constants.h"
#include "services/file_service.h"
#include "services/mnemonic_service.h"
#include "state/user_auth_notifier.h"
#include "utils/crypto.h"
#include "utils/exceptions.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkReply>

namespace vandrel {

namespace {

// Signs with the unlocked account's dek and wraps the signature in the shared-vault headers that
// the transaction calls send.
QCoro::Task<HttpParams> accountStampHeaders(Reader read)
{
    const UnlockedUserAuth account = read(userAuthProvider).asUnlockedUserAuth();
    co_return ApiService::_createSharedVaultHeaders(
        co_await read(mnemonicServiceProvider).generateSignatureForMnemonic(account.dek()));
}

} // namespace

QCoro::Task<> ApiService::updateAliasOrFilepath(QString cid, QString encryptedFilepath, QString token)
{
    // The body carries the cid and the already encrypted path; failures surface through _try.
    const HttpParams headers = co_await accountStampHeaders(read_);
    Json body = Json::object();
    body["cid"] = cid.toStdString();
    body["encrypted_filepath"] = encryptedFilepath.toStdString();
    // A named call: GCC 12 frees the captures of a lambda temporary handed to a coroutine
    // inside a co_await while the coroutine still holds them.
    const auto call = [this, body, token, headers] {
        return _http.put(kTransactionEditNicknameURL(), body, token, headers);
    };
    co_await _try(call);
}

QCoro::Task<> ApiService::unpinFile(QString cid)
{
    // The token is read before the first suspension, from the same unlocked account that
    // accountStampHeaders uses.
    const QString token = read_(userAuthProvider).asUnlockedUserAuth().token();
    const HttpParams headers = co_await accountStampHeaders(read_);
    const auto call = [this, cid, token, headers] {
        return _http.deleteRequest(kUnpinFileURL() + u'/' + cid, token, headers);
    };
    co_await _try(call);
}

QCoro::Task<QByteArray> ApiService::downloadFile(QString cid)
{
    auto client = read_(httpClientProvider);
    QNetworkRequest request{QUrl(ipfsUrlFor(cid))};
    // HTTP/2 is turned off for this request, so the gateway fetch goes over HTTP/1.1.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    std::unique_ptr<QNetworkReply> reply(client->get(request));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A missing status attribute means no HTTP response arrived, so it is reported as a socket
    // failure; any other status except 200 becomes an APIException that names the status.
    if (!status.isValid()) throw SocketException(reply->errorString());
    if (status.toInt() != 200)
        throw APIException(QStringLiteral("The storage gateway could not give the file (status %1)").arg(status.toInt()));
    co_return reply->readAll();
}

QCoro::Task<Json> ApiService::encryptAndUploadFile(QString doubleHash, QString fullpath, QString mnemonic, QString reqId,
                                                   QString salt, QString singleHash)
{
    const UnlockedUserAuth account = read_(userAuthProvider).asUnlockedUserAuth();
    // This call signs with the mnemonic it is given, not with the account's dek as the transaction
    // calls above do.
    HttpParams headers =
        _createSharedVaultHeaders(co_await read_(mnemonicServiceProvider).generateSignatureForMnemonic(mnemonic));
    headers.append({QStringLiteral("Authorization"), QStringLiteral("Bearer ") + account.token()});
    headers.append({QStringLiteral("SingleHash"), singleHash});
    headers.append({QStringLiteral("Salt"), salt});
    headers.append({QStringLiteral("DoubleHash"), doubleHash});
    headers.append({QStringLiteral("ReqId"), reqId});
    // The path travels encrypted with the same mnemonic that encrypts the file.
    headers.append({QStringLiteral("EncryptedFilepath"), encryptString(mnemonic, fullpath)});
    // The upload sends this encrypted temporary copy, not the original file.
    const QString temporary = co_await read_(fileServiceProvider).writeTempEncryptedFile(doubleHash, mnemonic, fullpath);
    Json answer;
    try {
        answer = co_await _http.uploadFile(temporary, headers);
    } catch (const HttpFailure& failure) {
        throw APIException(failure.message());
    } catch (const SocketException&) {
        throw APIException(QStringLiteral("Problem with Internet Connection"));
    }
    // The temporary file is removed here, after the upload has returned an answer.
    QFile::remove(temporary);
    co_return answer;
}

} // namespace vandrel
