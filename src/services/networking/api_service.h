#pragma once

#include "models/signed_timestamp.h"
#include "platform/provider.h"
#include "services/networking/http_service.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace vandrel {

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

    QCoro::Task<Json> login(QString userKey, QString userValue, QString password, SignedTimestamp stamp);
    QCoro::Task<> register_(QString phone, QString email, QString username, QString password, SignedTimestamp stamp);
    QCoro::Task<Json> submitLoginVerificationCode(QString code, QString phoneNumber);
    QCoro::Task<Json> submitRegisterVerificationCode(QString code, QString phoneNumber);
    QCoro::Task<> forgotPasswordRequest(QString identifier);
    QCoro::Task<Json> changeDek(QString userKey, QString userValue, QString password, SignedTimestamp stamp);
    QCoro::Task<QString> updateUserEmail(Json body, QString token);
    QCoro::Task<QString> updateUserPhone(Json body, QString token);
    QCoro::Task<> putTwoFactor(int value, QString token);

    QCoro::Task<> updateAliasOrFilepath(QString cid, QString encryptedFilepath, QString token);
    QCoro::Task<> unpinFile(QString cid);
    // The encrypted bytes from the storage gateway. An answer other than 200 is an error page,
    // never the file: APIException. Connection failures pass unchanged.
    QCoro::Task<QByteArray> downloadFile(QString cid);
    // Signs with mnemonic (a shared vault's phrase for an upload into it, else the account's),
    // writes the encrypted temporary copy and posts it; removes the copy once posted (not
    // waited for) and keeps it after a failure. Refusals (the reason phrase) and connection
    // failures leave as APIException.
    QCoro::Task<Json> encryptAndUploadFile(QString doubleHash, QString fullpath, QString mnemonic, QString reqId,
                                           QString salt, QString singleHash);

private:
    QCoro::Task<QString> postJson(QString url, Json body);
    Reader read_;
    HttpService& _http;
};

inline const Provider<ApiService> apiServiceProvider{[](Reader read) { return std::make_unique<ApiService>(read); }};

// The message shown for a failure that none of the known kinds explains.
inline const QString kUnexpectedFailureMessage = QStringLiteral("Something went wrong. Please try again.");

} // namespace vandrel
