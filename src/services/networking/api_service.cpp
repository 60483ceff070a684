#include "services/networking/api_service.h"

#include "constants.h"
#include "utils/exceptions.h"
#include "utils/validation.h"

#include <QDebug>

namespace vandrel {

namespace {

void appendStamp(Json& body, const SignedTimestamp& stamp)
{
    body["public_key"] = stamp.publicKey().toStdString();
    body["msg_hex"] = stamp.msg().toStdString();
    body["signature_hex"] = stamp.signature().toStdString();
}

Json identifiedBody(const QString& userKey, const QString& userValue, const QString& password, const SignedTimestamp& stamp)
{
    Json body = Json::object();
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

} // namespace

ApiService::ApiService(Reader read) : read_(read), _http(read(httpServiceProvider)) {}

QCoro::Task<QString> ApiService::_try(std::function<QCoro::Task<QString>()> call)
{
    try {
        const QString text = co_await call();
        co_return text;
    } catch (const HttpFailure& failure) {
        if (failure.message() == QLatin1String("Internal Server Error"))
            throw APIException(QStringLiteral("Unexpected Server Error"));
        qWarning().noquote() << failure.message();
        const Json answer = parseJsonObject(failure.message());
        const auto detail = answer.find("detail");
        if (detail != answer.end() && detail->is_string()) throw APIException(QString::fromStdString(detail->get<std::string>()));
        throw APIException();
    } catch (const SocketException&) {
        throw APIException(QStringLiteral("Problem with Internet Connection"));
    } catch (const TimeoutException&) {
        throw APIException(QStringLiteral("Connection Timeout"));
    } catch (const APIException&) {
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
    return {{QStringLiteral("PublicKey"), stamp.publicKey()},
            {QStringLiteral("MsgHex"), stamp.msg()},
            {QStringLiteral("SignatureHex"), stamp.signature()}};
}

QCoro::Task<QString> ApiService::postJson(QString url, Json body)
{
    return _try([this, url, body]() { return _http.post(url, body); });
}

QCoro::Task<QString> ApiService::putJson(QString url, Json body, QString token)
{
    return _try([this, url, body, token]() { return _http.put(url, body, token); });
}

QCoro::Task<Json> ApiService::login(QString userKey, QString userValue, QString password, SignedTimestamp stamp)
{
    const QString text = co_await postJson(kLoginURL(), identifiedBody(userKey, userValue, password, stamp));
    co_return parseJsonObject(text);
}

QCoro::Task<> ApiService::register_(QString phone, QString email, QString username, QString password, SignedTimestamp stamp)
{
    Json body = Json::object();
    body["phone"] = phone.toStdString();
    body["email"] = email.toStdString();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    appendStamp(body, stamp);
    co_await postJson(kRegisterURL(), body);
}

QCoro::Task<Json> ApiService::submitLoginVerificationCode(QString code, QString phoneNumber)
{
    const QString text = co_await postJson(kLoginVerifySmsURL(), verificationBody(code, phoneNumber));
    co_return parseJsonObject(text);
}

QCoro::Task<Json> ApiService::submitRegisterVerificationCode(QString code, QString phoneNumber)
{
    const QString text = co_await postJson(kRegisterVerifySmsURL(), verificationBody(code, phoneNumber));
    co_return parseJsonObject(text);
}

QCoro::Task<> ApiService::forgotPasswordRequest(QString identifier)
{
    Json body = Json::object();
    body[inferUserField(identifier).toStdString()] = identifier.toStdString();
    co_await postJson(kRequestPasswordReset(), body);
}

QCoro::Task<Json> ApiService::changeDek(QString userKey, QString userValue, QString password, SignedTimestamp stamp)
{
    const QString text = co_await postJson(kChangePubkeyURL(), identifiedBody(userKey, userValue, password, stamp));
    co_return parseJson(text);
}

QCoro::Task<QString> ApiService::updateUserEmail(Json body, QString token)
{
    const QString text = co_await putJson(kEditUserEmailURL(), body, token);
    co_return text;
}

QCoro::Task<QString> ApiService::updateUserPhone(Json body, QString token)
{
    const QString text = co_await putJson(kEditUserPhoneURL(), body, token);
    co_return text;
}

QCoro::Task<> ApiService::putTwoFactor(int value, QString token)
{
    Json body = Json::object();
    body["twoFactor"] = value;
    co_await putJson(kUserSettingsURL(), body, token);
}

} // namespace vandrel
