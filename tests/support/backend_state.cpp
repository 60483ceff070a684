/*
 * Runs an in-memory imitation of the server's HTTP API for tests. A route table maps each method
 * and path to a member handler. handle picks the route, runs the handler, and turns thrown Refusal
 * values into status-and-detail answers. The handlers share one state: accounts, bearer tokens,
 * pending SMS codes, transactions, pinned bytes by content identifier, and shared vaults. An
 * upload is only accepted at first and handed to onUploadAccepted; completeUpload later pins it
 * and says who gets a push, and failUpload reports an error. Tests seed and inspect this state
 * through createAccount, addUpload and the lookup methods at the end.
 */
#include "support/backend_state.h"

#include "support/backend_crypto.h"
#include "utils/bytes.h"
#include "utils/crypto.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>
#include <QtDebug>

#include <algorithm>

namespace vandrel::backend {

using nlohmann::ordered_json;

namespace {

// Thrown by the checks inside a handler; becomes {"detail": ...} with its status.
struct Refusal {
    // HTTP status of the error answer, such as 401, 404 or 422.
    int status;
    QString detail;
};

// Marked noreturn so a handler can end in refuse with no return statement after it, as
// requestPasswordReset and credentialAccount do.
[[noreturn]] void refuse(int status, const QString& detail)
{
    throw Refusal{status, detail};
}

std::string text(const QString& value)
{
    return value.toStdString();
}

ordered_json bodyObject(const ReceivedRequest& request)
{
    // Parsing with exceptions off yields a discarded value for invalid JSON, which is not an
    // object. So an empty body, malformed JSON and a body like "[1]" all get the same 422.
    auto parsed = ordered_json::parse(request.body.begin(), request.body.end(), nullptr, false);
    if (!parsed.is_object()) refuse(422, QStringLiteral("Body must be a JSON object"));
    return parsed;
}

QString textField(const ordered_json& body, const char* key)
{
    const auto found = body.find(key);
    // A missing key, a JSON null and, below, an empty string all give "Field required". A number
    // such as {"phone": 5} gives "Field must be a text" instead.
    if (found == body.end() || found->is_null())
        refuse(422, QStringLiteral("Field required: %1").arg(QLatin1String(key)));
    if (!found->is_string()) refuse(422, QStringLiteral("Field must be a text: %1").arg(QLatin1String(key)));
    const QString value = QString::fromStdString(found->get<std::string>());
    if (value.isEmpty()) refuse(422, QStringLiteral("Field required: %1").arg(QLatin1String(key)));
    return value;
}

bool booleanField(const ordered_json& body, const char* key)
{
    const auto found = body.find(key);
    // Only JSON true or false pass; 0, 1 and "true" are refused with the same message as a missing
    // key.
    if (found == body.end() || !found->is_boolean())
        refuse(422, QStringLiteral("Field must be a boolean: %1").arg(QLatin1String(key)));
    return found->get<bool>();
}

QString requiredHeader(const ReceivedRequest& request, const QByteArray& name)
{
    // An absent header and an empty one are treated alike.
    const QString value = QString::fromLatin1(request.header(name));
    if (value.isEmpty()) refuse(422, QStringLiteral("Missing header: %1").arg(QString::fromLatin1(name)));
    return value;
}

// The signed time of a stamp: the client's ISO-8601 UTC text with milliseconds and,
// when they are not zero, microseconds.
std::optional<qint64> parseSignedTimeMicros(const QByteArray& message)
{
    static const QRegularExpression form(
        QStringLiteral("\\A(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{3})(\\d{3})?Z\\z"));
    const auto match = form.match(QString::fromLatin1(message));
    if (!match.hasMatch()) return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern only counts digits, so values such as month 13 or hour 25 are rejected here.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // Whole seconds become microseconds, then the fraction is added. ".123456Z" adds 123*1000 +
    // 456 = 123456 µs. ".123Z" leaves capture 8 empty, which toInt reads as 0.
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() * 1000 + match.captured(7).toInt() * 1000 +
           match.captured(8).toInt();
}

// The format checks come first and answer 422. The signature is then verified over the decoded
// message bytes, and only after that are those bytes read as a time. Failures from the signature
// on give 401.
void checkStamp(const QString& publicKey, const QString& msgHex, const QString& signatureHex, UtcTime receivedAt)
{
    const auto key = fromBase58(publicKey);
    if (!key || key->size() != 32) refuse(422, QStringLiteral("Malformed public key"));
    const auto message = fromHex(msgHex);
    if (!message || message->isEmpty()) refuse(422, QStringLiteral("Malformed msg_hex"));
    const auto signature = fromHex(signatureHex);
    if (!signature || signature->size() != 64) refuse(422, QStringLiteral("Malformed signature_hex"));
    if (!ed25519Verify(*key, *message, *signature)) refuse(401, QStringLiteral("Invalid signature"));
    const auto signedAt = parseSignedTimeMicros(*message);
    if (!signedAt) refuse(401, QStringLiteral("Signed message is not a UTC time"));
    const qint64 window = std::chrono::microseconds(BackendState::kStampWindow).count();
    // The absolute difference is used, so a signed time ahead of the server's clock counts the
    // same as one behind it.
    if (std::abs(*signedAt - receivedAt.microsSinceEpoch) > window)
        refuse(401, QStringLiteral("Signed time is more than 5 minutes away from the server's time"));
}

void checkBodyStamp(const ordered_json& body, UtcTime receivedAt)
{
    checkStamp(textField(body, "public_key"), textField(body, "msg_hex"), textField(body, "signature_hex"), receivedAt);
}

// Keeps the digits, plus a '+' only when it comes before any kept character. "+1 (555) 010-2000"
// becomes "+15550102000", and "1+2" becomes "12".
QString normalisedPhone(const QString& phone)
{
    QString digits;
    for (QChar c : phone) {
        if (c.isDigit() || (c == QLatin1Char('+') && digits.isEmpty())) digits += c;
    }
    return digits;
}

// Lets a typed code such as "123 456" match the stored "123456".
QString withoutWhitespace(const QString& code)
{
    QString result;
    for (QChar c : code) {
        if (!c.isSpace()) result += c;
    }
    return result;
}

QByteArray passwordDigest(const QByteArray& salt, const QString& password)
{
    // SHA-256 over the salt followed by the UTF-8 password; passwordMatches recomputes it with the
    // stored salt.
    return bytesSha256(salt + password.toUtf8());
}

bool passwordMatches(const Account& account, const QString& password)
{
    return passwordDigest(account.passwordSalt, password) == account.passwordHash;
}

qint64 decodedLength(const QString& base58)
{
    const auto bytes = fromBase58(base58);
    // -1 for text that is not Base58, so a length check also rejects undecodable text.
    return bytes ? bytes->size() : -1;
}

ordered_json transactionJson(const Transaction& transaction)
{
    return {
        {"reqId", text(transaction.reqId)},
        {"hash", text(transaction.hash)},
        {"salt", text(transaction.salt)},
        {"cid", text(transaction.cid)},
        {"fileSizeBytes", transaction.fileSizeBytes},
        {"requestedAt", transaction.requestedAt},
        {"fullpath", ""}, // the clear path never reaches the backend
        {"encryptedFilepath", text(transaction.encryptedFilepath)},
        {"encryptionCorrespondingPubkey", text(transaction.publicKey)},
        {"runtimeType", "default"},
    };
}

// Newest first, then the later upload of two made in the same millisecond.
ordered_json newestFirst(std::vector<const Transaction*> selected, qsizetype offset, qsizetype count)
{
    std::stable_sort(selected.begin(), selected.end(),
                     [](const Transaction* a, const Transaction* b) { return a->requestedAt > b->requestedAt; });
    ordered_json list = ordered_json::array();
    // Returns the slice [offset, offset + count). With a page size of 10, page 2 covers indexes 20
    // to 29. A page past the end gives an empty array.
    for (qsizetype i = offset; i < qsizetype(selected.size()) && i < offset + count; ++i)
        list.push_back(transactionJson(*selected[size_t(i)]));
    return list;
}

} // namespace

BackendState::BackendState(const Clock& clock) : clock_(clock)
{
    // A flag of true means the path takes one more segment, which is passed to the handler as its
    // second argument. "/vault/share" appears twice because a path may serve several methods.
    routes_ = {
        {"POST", "/user/register", false, &BackendState::registerUser},
        {"POST", "/user/register/verify_sms", false, &BackendState::verifyRegistration},
        {"POST", "/user/login", false, &BackendState::login},
        {"POST", "/user/login/verify_sms", false, &BackendState::verifyLogin},
        {"POST", "/user/request_password_reset", false, &BackendState::requestPasswordReset},
        {"POST", "/user/change_pubkey", false, &BackendState::changePubkey},
        {"PUT", "/user/edit/email", false, &BackendState::editEmail},
        {"PUT", "/user/edit/phone", false, &BackendState::editPhone},
        {"PUT", "/user/settings", false, &BackendState::putSettings},
        {"GET", "/transaction/all", false, &BackendState::allTransactions},
        {"GET", "/transaction/reqid", true, &BackendState::transactionByReqId},
        {"PUT", "/transaction/edit_nickname", false, &BackendState::editNickname},
        {"DELETE", "/transaction/unpin", true, &BackendState::unpin},
        {"POST", "/transaction/upload", false, &BackendState::upload},
        {"POST", "/vault/share", false, &BackendState::createSharedVault},
        {"PUT", "/vault/share", false, &BackendState::updateSharedVault},
        {"GET", "/vault/share/memberships", false, &BackendState::memberships},
        {"POST", "/vault/share/memberships", false, &BackendState::updateMembership},
        {"POST", "/vault/share/user", false, &BackendState::joinSharedVault},
        {"GET", "/vault/share/files", false, &BackendState::sharedVaultFiles},
        {"GET", "/ipfs", true, &BackendState::gateway},
        {"GET", "/lookup", false, &BackendState::appStoreLookup},
    };
}

// Tries routes in table order. The first route whose path and method both match runs its handler,
// and the handler's answer or refusal is returned.
BackendAnswer BackendState::handle(const ReceivedRequest& request)
{
    bool pathKnown = false;
    for (const Route& route : routes_) {
        QString rest;
        if (route.takesRest) {
            const QString prefix = route.path + QLatin1Char('/');
            if (!request.path.startsWith(prefix)) continue;
            rest = request.path.mid(prefix.size());
            // The rest must be exactly one non-empty segment. "/ipfs/abc" gives "abc", while
            // "/ipfs/", "/ipfs" and "/ipfs/a/b" match no route and get 404.
            if (rest.isEmpty() || rest.contains(QLatin1Char('/'))) continue;
        } else if (request.path != route.path) {
            continue;
        }
        // Set before the method check, so a known path with the wrong method, such as GET
        // /user/login, gets 405 instead of 404.
        pathKnown = true;
        if (route.method != request.method) continue;
        try {
            return (this->*route.handler)(request, rest);
        } catch (const Refusal& refusal) {
            return BackendAnswer::refusal(refusal.status, refusal.detail);
        } catch (const std::exception& failure) {
            qWarning() << "local backend: handler of" << request.path << "failed:" << failure.what();
            return BackendAnswer::internalServerError();
        }
    }
    return pathKnown ? BackendAnswer::refusal(405, QStringLiteral("Method Not Allowed"))
                     : BackendAnswer::refusal(404, QStringLiteral("Not Found"));
}

// ----- accounts -----

BackendAnswer BackendState::registerUser(const ReceivedRequest& request, const QString&)
{
    const ordered_json body = bodyObject(request);
    // Every field is read before the stamp is checked, so a missing field gives 422 even when the
    // signature is also bad.
    const QString phone = textField(body, "phone");
    const QString email = textField(body, "email");
    const QString username = textField(body, "username");
    const QString password = textField(body, "password");
    checkBodyStamp(body, request.receivedAt);
    // Only verified accounts can conflict. Unverified ones with the same username, e-mail or phone
    // are then erased, so a fresh attempt takes their place.
    checkUnique(username, email, phone, nullptr);
    // A registration that never got its SMS code is replaced by a new attempt.
    std::erase_if(accounts_, [&](const Account& a) {
        return !a.verified && (a.username == username || a.email.compare(email, Qt::CaseInsensitive) == 0 ||
                               normalisedPhone(a.phone) == normalisedPhone(phone));
    });
    addAccount({username, email, phone, password, textField(body, "public_key"), 0}, false);
    // The code is keyed by the normalised phone; a repeated registration replaces the earlier
    // code.
    registrationCodes_.insert(normalisedPhone(phone), sendSms(phone));
    return BackendAnswer::json({{"message", "Verification code sent"}});
}

BackendAnswer BackendState::verifyRegistration(const ReceivedRequest& request, const QString&)
{
    // Looks among unverified accounts and uses up the code. Uniqueness is checked again because
    // another account may have been verified with the same data since registration.
    Account& account = accountForSmsCode(request, registrationCodes_, false);
    checkUnique(account.username, account.email, account.phone, &account);
    account.verified = true;
    return BackendAnswer::json(loginAnswer(account));
}

BackendAnswer BackendState::login(const ReceivedRequest& request, const QString&)
{
    const ordered_json body = bodyObject(request);
    // Credentials are checked before the stamp, so a wrong password gives 401 or 403 whatever the
    // signature is. The stamp's key must then be the account's current key.
    Account& account = credentialAccount(body);
    checkBodyStamp(body, request.receivedAt);
    requireAccountKey(account, textField(body, "public_key"));
    if (account.twoFactor != 0) {
        // With two-factor on, the code goes into loginCodes_ for verifyLogin, and the refusal
        // carries the account's phone in its detail.
        loginCodes_.insert(normalisedPhone(account.phone), sendSms(account.phone));
        refuse(401, QStringLiteral("require two factor: ") + account.phone);
    }
    return BackendAnswer::json(loginAnswer(account));
}

BackendAnswer BackendState::verifyLogin(const ReceivedRequest& request, const QString&)
{
    // Uses verified accounts only; each successful call mints a new token through loginAnswer.
    return BackendAnswer::json(loginAnswer(accountForSmsCode(request, loginCodes_, true)));
}

BackendAnswer BackendState::requestPasswordReset(const ReceivedRequest& request, const QString&)
{
    const ordered_json body = bodyObject(request);
    // The first key present in this fixed order wins, whatever order the body uses. textField
    // still refuses a present key whose value is empty or not a string.
    for (const char* key : {"email", "phone", "username"}) {
        if (body.contains(key)) {
            passwordResets_.append({QLatin1String(key), textField(body, key)});
            // The same answer whether or not an account matches, so accounts cannot be probed.
            return BackendAnswer::json({{"message", "If an account matches, reset instructions have been sent"}});
        }
    }
    // Reached only when the body has none of the three keys.
    refuse(422, QStringLiteral("Field required: email, phone or username"));
}

BackendAnswer BackendState::changePubkey(const ReceivedRequest& request, const QString&)
{
    const ordered_json body = bodyObject(request);
    Account& account = credentialAccount(body);
    checkBodyStamp(body, request.receivedAt);
    // The stamp was verified with the body's public_key, so the new key is one the caller signed
    // with.
    account.publicKey = textField(body, "public_key");
    return BackendAnswer::json(loginAnswer(account));
}

BackendAnswer BackendState::editEmail(const ReceivedRequest& request, const QString&)
{
    return editContact(request, "new_email", &Account::email, "email");
}

BackendAnswer BackendState::editPhone(const ReceivedRequest& request, const QString&)
{
    return editContact(request, "new_phone", &Account::phone, "phone");
}

// Changes the e-mail or phone of the bearer's account once the body's password is right.
BackendAnswer BackendState::editContact(const ReceivedRequest& request, const char* bodyKey, QString Account::*field,
                                        const char* answerKey)
{
    // The bearer token picks the account. The password is checked before uniqueness, so a wrong
    // password gives 401 even for a taken value.
    Account& account = bearerAccount(request);
    const ordered_json body = bodyObject(request);
    const QString value = textField(body, bodyKey);
    if (!passwordMatches(account, textField(body, "password"))) refuse(401, QStringLiteral("Incorrect password"));
    // Only the field being changed is passed; the empty texts for the others are skipped by
    // checkUnique.
    checkUnique({}, field == &Account::email ? value : QString(), field == &Account::phone ? value : QString(),
                &account);
    account.*field = value;
    return BackendAnswer::json({{answerKey, text(value)}});
}

BackendAnswer BackendState::putSettings(const ReceivedRequest& request, const QString&)
{
    Account& account = bearerAccount(request);
    const ordered_json body = bodyObject(request);
    const auto value = body.find("twoFactor");
    // is_number_integer refuses true, false and 1.0, so only the integers 0 and 1 pass.
    if (value == body.end() || !value->is_number_integer() || (*value != 0 && *value != 1))
        refuse(422, QStringLiteral("twoFactor must be the integer 0 or 1"));
    account.twoFactor = value->get<int>();
    return BackendAnswer::json({{"twoFactor", account.twoFactor}});
}

// ----- transactions -----

BackendAnswer BackendState::allTransactions(const ReceivedRequest& request, const QString&)
{
    const Account& account = bearerAccount(request);
    // The stamp must be signed with the account's own key; a shared vault's key is refused here.
    requireAccountKey(account, verifiedHeaderStamp(request));
    bool isNumber = false;
    // "abc" fails the conversion and "-1" is negative; both give 422.
    const int page = requiredHeader(request, "Page-Number").toInt(&isNumber);
    if (!isNumber || page < 0) refuse(422, QStringLiteral("Page-Number must be a non-negative integer"));
    std::vector<const Transaction*> own;
    for (const Transaction& transaction : transactions_) {
        // Only the account's own uploads that were not made into a shared vault are listed.
        if (transaction.uploader == account.username && !transaction.shared) own.push_back(&transaction);
    }
    // The page is widened to qsizetype before multiplying by the page size.
    return BackendAnswer::json(newestFirst(own, qsizetype(page) * pageSize_, pageSize_));
}

BackendAnswer BackendState::transactionByReqId(const ReceivedRequest& request, const QString& reqId)
{
    const Account& account = bearerAccount(request);
    requireAccountKey(account, verifiedHeaderStamp(request));
    for (const Transaction& transaction : transactions_) {
        // The first transaction with this id that the account may view is returned. One it may not
        // view gets the same 404 as one that does not exist.
        if (transaction.reqId == reqId && mayView(account, transaction))
            return BackendAnswer::json(transactionJson(transaction));
    }
    refuse(404, QStringLiteral("Transaction not found"));
}

BackendAnswer BackendState::editNickname(const ReceivedRequest& request, const QString&)
{
    const Account& account = bearerAccount(request);
    requireAccountKey(account, verifiedHeaderStamp(request));
    const ordered_json body = bodyObject(request);
    const QString cid = textField(body, "cid");
    const QString encryptedFilepath = textField(body, "encrypted_filepath");
    bool found = false;
    for (Transaction& transaction : transactions_) {
        // Every matching transaction is changed, because the same content uploaded more than once
        // shares one cid.
        if (transaction.cid == cid && mayModify(account, transaction)) {
            transaction.encryptedFilepath = encryptedFilepath;
            found = true;
        }
    }
    if (!found) refuse(404, QStringLiteral("File not found"));
    return BackendAnswer::json({{"cid", text(cid)}, {"encryptedFilepath", text(encryptedFilepath)}});
}

BackendAnswer BackendState::unpin(const ReceivedRequest& request, const QString& cid)
{
    const Account& account = bearerAccount(request);
    requireAccountKey(account, verifiedHeaderStamp(request));
    // Removes every transaction with this cid that the account may modify. The bytes stay pinned
    // while any other transaction, even another user's, still has the cid.
    const auto removed = std::erase_if(transactions_, [&](const Transaction& transaction) {
        return transaction.cid == cid && mayModify(account, transaction);
    });
    if (removed == 0) refuse(404, QStringLiteral("File not found"));
    unpinUnreferenced(cid);
    return BackendAnswer::json({{"cid", text(cid)}, {"unpinned", true}});
}

// Checks run in this order: bearer token, stamp, required headers, their formats, key and vault
// rights, duplicate id, multipart body, then size. The answer is only "processing"; nothing is
// stored until completeUpload.
BackendAnswer BackendState::upload(const ReceivedRequest& request, const QString&)
{
    const Account& account = bearerAccount(request);
    const QString publicKey = verifiedHeaderStamp(request);
    Transaction transaction;
    transaction.singleHash = requiredHeader(request, "SingleHash");
    transaction.salt = requiredHeader(request, "Salt");
    transaction.hash = requiredHeader(request, "DoubleHash");
    transaction.reqId = requiredHeader(request, "ReqId");
    transaction.encryptedFilepath = requiredHeader(request, "EncryptedFilepath");
    const auto singleHash = fromBase58(transaction.singleHash);
    if (!singleHash || singleHash->size() != 32)
        refuse(422, QStringLiteral("SingleHash must be the Base58 text of 32 bytes"));
    if (decodedLength(transaction.salt) != 16) refuse(422, QStringLiteral("Salt must be the Base58 text of 16 bytes"));
    // An invalid Base58 text gives nothing, which never equals a digest, so it is refused here
    // too.
    if (fromBase58(transaction.hash) != bytesSha256(*singleHash))
        refuse(422, QStringLiteral("DoubleHash is not the SHA-256 of SingleHash"));
    const QUuid reqId = QUuid::fromString(transaction.reqId);
    // The length of 36 limits the id to the plain hyphenated form, so braced text fails even when
    // it parses.
    if (reqId.isNull() || reqId.version() != QUuid::Random || transaction.reqId.size() != 36)
        refuse(422, QStringLiteral("ReqId must be a version-4 UUID"));
    // AbortOnBase64DecodingErrors turns a stray character into a decoding error instead of
    // skipping it.
    if (QByteArray::fromBase64Encoding(transaction.encryptedFilepath.toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors)
            .decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        refuse(422, QStringLiteral("EncryptedFilepath must be base64"));

    // A stamp made with a key other than the account's must be the key of a vault where the
    // account is an active member. A member who is not the owner also needs canMembersUpload.
    if (publicKey != account.publicKey) {
        SharedVaultRecord* vault = findVault(publicKey);
        if (!vault || !activeMembership(*vault, account.username))
            refuse(403, QStringLiteral("invalid pubkey signature: ") + account.username);
        if (vault->ownerUsername != account.username && !vault->canMembersUpload)
            refuse(403, QStringLiteral("Members may not upload to this shared vault"));
        transaction.shared = true;
    }
    // The id is recorded only once the upload is accepted, and failUpload does not remove it.
    if (acceptedReqIds_.contains(transaction.reqId)) refuse(409, QStringLiteral("Duplicate request id"));

    const auto parts = request.multipartParts();
    if (!parts) refuse(422, QStringLiteral("Body must be multipart/form-data"));
    const auto file =
        std::find_if(parts->begin(), parts->end(), [](const MultipartPart& p) { return p.name == "file"; });
    if (file == parts->end() || file->fileName.isEmpty()) refuse(422, QStringLiteral("Field required: file"));
    // The check is strictly greater, so a file of exactly maxUploadBytes_ is accepted.
    if (file->body.size() > maxUploadBytes_) refuse(413, QStringLiteral("File too large"));

    transaction.cid = contentIdentifierOf(file->body);
    transaction.fileSizeBytes = file->body.size();
    // The clock gives microseconds; transactions keep milliseconds.
    transaction.requestedAt = clock_.now().microsSinceEpoch / 1000;
    transaction.publicKey = publicKey;
    transaction.uploader = account.username;
    transaction.fileName = QString::fromUtf8(file->fileName);
    acceptedReqIds_.insert(transaction.reqId);
    // The callback gets the transaction and the bytes. The transaction is neither listed nor
    // pinned until completeUpload is called with them.
    if (onUploadAccepted) onUploadAccepted({transaction, file->body});
    return BackendAnswer::json({{"reqId", text(transaction.reqId)}, {"status", "processing"}});
}

QList<Push> BackendState::completeUpload(const PendingUpload& upload)
{
    const Transaction& transaction = upload.transaction;
    // Pins the bytes and stores the transaction, then builds one push message with a "shared" flag
    // added.
    pin(transaction, upload.bytes);
    ordered_json message = transactionJson(transaction);
    message["shared"] = transaction.shared;
    if (!transaction.shared) return {{transaction.uploader, message}};
    QList<Push> pushes;
    // Each non-archived member gets the message, including the uploader if still a member. If the
    // vault no longer exists, the file stays pinned but nobody gets a push.
    if (const SharedVaultRecord* vault = findVault(transaction.publicKey)) {
        for (const Membership& member : vault->members) {
            if (!member.archived) pushes.append({member.username, message});
        }
    }
    return pushes;
}

QList<Push> BackendState::failUpload(const PendingUpload& upload, const QString& error)
{
    const Transaction& transaction = upload.transaction;
    // Only the uploader gets the error, even for an upload to a shared vault.
    return {{transaction.uploader,
             {{"reqId", text(transaction.reqId)}, {"shared", transaction.shared}, {"error", text(error)}}}};
}

// ----- shared vaults -----

BackendAnswer BackendState::createSharedVault(const ReceivedRequest& request, const QString&)
{
    const Account& account = bearerAccount(request);
    const QString publicKey = verifiedHeaderStamp(request);
    // The stamp's key becomes the vault's key. A vault with that key gives 409 before the body is
    // read.
    if (findVault(publicKey)) refuse(409, QStringLiteral("Shared vault already exists"));
    const ordered_json body = bodyObject(request);
    SharedVaultRecord vault;
    vault.publicKey = publicKey;
    vault.ownerUsername = account.username;
    const QString encryptedMnemonic = textField(body, "encrypted_mnemonic");
    vault.encryptedName = textField(body, "encrypted_name");
    vault.canMembersUpload = booleanField(body, "can_members_upload");
    vault.canMembersDelete = booleanField(body, "can_members_delete");
    // The owner is the first member and holds the encrypted mnemonic from the body.
    vault.members.append({account.username, encryptedMnemonic, false});
    vaults_.push_back(vault);
    return BackendAnswer::json(vaultJson(vault, account.username));
}

BackendAnswer BackendState::updateSharedVault(const ReceivedRequest& request, const QString&)
{
    const Account& account = bearerAccount(request);
    SharedVaultRecord& vault = vaultOf(verifiedHeaderStamp(request));
    if (vault.ownerUsername != account.username)
        refuse(403, QStringLiteral("Only the owner can change a shared vault"));
    const ordered_json body = bodyObject(request);
    // All three fields are read before any is assigned, so a bad field leaves the vault unchanged.
    const QString encryptedName = textField(body, "encrypted_name");
    const bool canMembersUpload = booleanField(body, "can_members_upload");
    const bool canMembersDelete = booleanField(body, "can_members_delete");
    vault.encryptedName = encryptedName;
    vault.canMembersUpload = canMembersUpload;
    vault.canMembersDelete = canMembersDelete;
    return BackendAnswer::json(vaultJson(vault, account.username));
}

BackendAnswer BackendState::memberships(const ReceivedRequest& request, const QString&)
{
    const Account& account = bearerAccount(request);
    // The stamp here must use the account's own key. Vaults where the account is archived are left
    // out.
    requireAccountKey(account, verifiedHeaderStamp(request));
    ordered_json list = ordered_json::array();
    for (SharedVaultRecord& vault : vaults_) {
        if (activeMembership(vault, account.username)) list.push_back(vaultJson(vault, account.username));
    }
    return BackendAnswer::json(list);
}

BackendAnswer BackendState::updateMembership(const ReceivedRequest& request, const QString&)
{
    const Account& account = bearerAccount(request);
    SharedVaultRecord& vault = vaultOf(verifiedHeaderStamp(request));
    const ordered_json body = bodyObject(request);
    const bool archived = booleanField(body, "archived");
    const QString encryptedMnemonic = textField(body, "encrypted_mnemonic");
    const auto member = std::find_if(vault.members.begin(), vault.members.end(),
                                     [&](const Membership& m) { return m.username == account.username; });
    // Archived members count as members here, so one can un-archive itself.
    if (member == vault.members.end()) refuse(404, QStringLiteral("Not a member of this shared vault"));
    member->archived = archived;
    member->encryptedMnemonic = encryptedMnemonic;
    return BackendAnswer::json({{"publicKey", text(vault.publicKey)}, {"archived", archived}});
}

BackendAnswer BackendState::joinSharedVault(const ReceivedRequest& request, const QString&)
{
    const Account& account = bearerAccount(request);
    // The stamp must be signed with the vault's key, so joining depends on holding that key. A
    // returning member gets its mnemonic replaced and is un-archived.
    SharedVaultRecord& vault = vaultOf(verifiedHeaderStamp(request));
    const QString encryptedMnemonic = textField(bodyObject(request), "encrypted_mnemonic");
    const auto member = std::find_if(vault.members.begin(), vault.members.end(),
                                     [&](const Membership& m) { return m.username == account.username; });
    if (member == vault.members.end()) {
        vault.members.append({account.username, encryptedMnemonic, false});
    } else {
        member->encryptedMnemonic = encryptedMnemonic;
        member->archived = false;
    }
    return BackendAnswer::json(vaultJson(vault, account.username));
}

BackendAnswer BackendState::sharedVaultFiles(const ReceivedRequest& request, const QString&)
{
    const Account& account = bearerAccount(request);
    SharedVaultRecord& vault = vaultOf(verifiedHeaderStamp(request));
    // An archived member is refused. The list has every shared file of the vault, newest first,
    // with no paging.
    if (!activeMembership(vault, account.username)) refuse(403, QStringLiteral("Not a member of this shared vault"));
    std::vector<const Transaction*> files;
    for (const Transaction& transaction : transactions_) {
        if (transaction.shared && transaction.publicKey == vault.publicKey) files.push_back(&transaction);
    }
    return BackendAnswer::json(newestFirst(files, 0, qsizetype(files.size())));
}

// ----- gateway and app store -----

BackendAnswer BackendState::gateway(const ReceivedRequest&, const QString& cid)
{
    const auto bytes = pins_.constFind(cid);
    // A missing cid gives a plain-text 404; a pinned cid gives its raw bytes.
    if (bytes == pins_.constEnd())
        return {404, {}, "text/plain; charset=utf-8", "ipfs resolve -r /ipfs/" + cid.toUtf8() + ": not found"};
    return {200, {}, "application/octet-stream", *bytes};
}

BackendAnswer BackendState::appStoreLookup(const ReceivedRequest& request, const QString&)
{
    const QString bundleId = request.query.queryItemValue(QStringLiteral("bundleId"));
    ordered_json results = ordered_json::array();
    // With no bundleId, or no version set in appStoreVersion_, the answer has resultCount 0 and an
    // empty results array.
    if (!bundleId.isEmpty() && !appStoreVersion_.isEmpty())
        results.push_back({{"bundleId", text(bundleId)}, {"version", text(appStoreVersion_)}});
    return BackendAnswer::json({{"resultCount", results.size()}, {"results", results}});
}

// ----- helpers -----

Account& BackendState::bearerAccount(const ReceivedRequest& request)
{
    const QByteArray authorization = request.header("Authorization");
    // A missing header gives "Not authenticated". A wrong scheme, an unknown token or a token for
    // no verified account gives "Invalid token".
    if (authorization.isEmpty()) refuse(401, QStringLiteral("Not authenticated"));
    const auto username = usernameForAuthorization(authorization);
    Account* account = username ? findAccount(QStringLiteral("username"), *username, true) : nullptr;
    if (!account) refuse(401, QStringLiteral("Invalid token"));
    return *account;
}

std::optional<QString> BackendState::usernameForAuthorization(const QByteArray& authorization) const
{
    // The prefix match is case-sensitive and needs exactly one space.
    static const QByteArray prefix = "Bearer ";
    if (!authorization.startsWith(prefix)) return std::nullopt;
    const auto username = tokens_.constFind(QString::fromLatin1(authorization.mid(prefix.size())));
    if (username == tokens_.constEnd()) return std::nullopt;
    return *username;
}

// Verified and unverified accounts are looked up apart: an unverified registration may share
// an e-mail or phone with an account that changed its contact data since.
Account* BackendState::findAccount(const QString& key, const QString& value, bool verified)
{
    for (Account& account : accounts_) {
        if (account.verified != verified) continue;
        // Usernames match exactly, e-mails without regard to case, and phones after normalisation.
        // Any other key finds nothing.
        if ((key == QLatin1String("username") && account.username == value) ||
            (key == QLatin1String("email") && account.email.compare(value, Qt::CaseInsensitive) == 0) ||
            (key == QLatin1String("phone") && normalisedPhone(account.phone) == normalisedPhone(value)))
            return &account;
    }
    return nullptr;
}

// The account named by the body's identifier key ("username", "email" or "phone", whichever
// comes first) whose password is the body's "password".
Account& BackendState::credentialAccount(const ordered_json& body)
{
    // ordered_json keeps the body's key order, so the first identifier key sent decides. The first
    // pass either returns or refuses.
    for (const auto& item : body.items()) {
        const QString key = QString::fromStdString(item.key());
        if (key != QLatin1String("username") && key != QLatin1String("email") && key != QLatin1String("phone"))
            continue;
        const QString value = textField(body, item.key().c_str());
        const QString password = textField(body, "password");
        // A verified match with the right password wins. An unverified match with the right
        // password gets 403. Anything else gets 401 naming the key that was used.
        if (Account* account = findAccount(key, value, true); account && passwordMatches(*account, password))
            return *account;
        if (Account* pending = findAccount(key, value, false); pending && passwordMatches(*pending, password))
            refuse(403, QStringLiteral("Account not verified"));
        refuse(401, QStringLiteral("Incorrect %1 or password").arg(key));
    }
    refuse(422, QStringLiteral("Field required: username, email or phone"));
}

// The public key of the request's stamp headers, after checking the stamp.
QString BackendState::verifiedHeaderStamp(const ReceivedRequest& request) const
{
    // The stamp comes in the headers PublicKey, MsgHex and SignatureHex, checked by the same rules
    // as body stamps.
    const QString publicKey = requiredHeader(request, "PublicKey");
    checkStamp(publicKey, requiredHeader(request, "MsgHex"), requiredHeader(request, "SignatureHex"),
               request.receivedAt);
    return publicKey;
}

void BackendState::requireAccountKey(const Account& account, const QString& publicKey) const
{
    if (publicKey != account.publicKey) refuse(401, QStringLiteral("invalid pubkey signature: ") + account.username);
}

SharedVaultRecord* BackendState::findVault(const QString& publicKey)
{
    const auto vault = std::find_if(vaults_.begin(), vaults_.end(),
                                    [&](const SharedVaultRecord& v) { return v.publicKey == publicKey; });
    return vault == vaults_.end() ? nullptr : &*vault;
}

SharedVaultRecord& BackendState::vaultOf(const QString& publicKey)
{
    SharedVaultRecord* vault = findVault(publicKey);
    if (!vault) refuse(404, QStringLiteral("Shared vault not found"));
    return *vault;
}

Membership* BackendState::activeMembership(SharedVaultRecord& vault, const QString& username)
{
    for (Membership& member : vault.members) {
        // An archived membership counts as no membership.
        if (member.username == username && !member.archived) return &member;
    }
    return nullptr;
}

bool BackendState::mayView(const Account& account, const Transaction& transaction)
{
    // The uploader may always view a file. Others may view only a shared file whose vault lists
    // them as active members.
    if (transaction.uploader == account.username) return true;
    SharedVaultRecord* vault = transaction.shared ? findVault(transaction.publicKey) : nullptr;
    return vault && activeMembership(*vault, account.username);
}

// The uploader, the vault's owner, and members of a vault whose members may delete.
bool BackendState::mayModify(const Account& account, const Transaction& transaction)
{
    if (transaction.uploader == account.username) return true;
    SharedVaultRecord* vault = transaction.shared ? findVault(transaction.publicKey) : nullptr;
    return vault && (vault->ownerUsername == account.username ||
                     (vault->canMembersDelete && activeMembership(*vault, account.username)));
}

// Refuses a username, e-mail or phone that a verified account other than self already has;
// empty texts are not checked.
void BackendState::checkUnique(const QString& username, const QString& email, const QString& phone, const Account* self)
{
    for (const Account& other : accounts_) {
        // The first conflict in account order decides which message is given; within one account,
        // username comes before e-mail and phone.
        if (!other.verified || &other == self) continue;
        if (!username.isEmpty() && other.username == username)
            refuse(409, QStringLiteral("Username already registered"));
        if (!email.isEmpty() && other.email.compare(email, Qt::CaseInsensitive) == 0)
            refuse(409, QStringLiteral("Email already registered"));
        if (!phone.isEmpty() && normalisedPhone(other.phone) == normalisedPhone(phone))
            refuse(409, QStringLiteral("Phone number already registered"));
    }
}

ordered_json BackendState::loginAnswer(const Account& account)
{
    // Each call adds a new token of 32 random bytes in hex and leaves earlier tokens in place.
    const QString token = randomHexToken(32);
    tokens_.insert(token, account.username);
    qint64 totalBytesPinned = 0;
    // Counts every stored upload by this account, shared-vault uploads included; an accepted
    // upload counts only after completeUpload.
    for (const Transaction& transaction : transactions_) {
        if (transaction.uploader == account.username) totalBytesPinned += transaction.fileSizeBytes;
    }
    return {
        {"id", account.id},
        {"guid", text(account.guid)},
        {"username", text(account.username)},
        {"email", text(account.email)},
        {"phone", text(account.phone)},
        {"twoFactor", account.twoFactor},
        {"totalBytesPinned", totalBytesPinned},
        {"token", text(token)},
    };
}

ordered_json BackendState::vaultJson(const SharedVaultRecord& vault, const QString& username) const
{
    QString encryptedMnemonic;
    ordered_json members = ordered_json::array();
    for (const Membership& member : vault.members) {
        // The mnemonic is the asking user's own, empty if that user is not a member. The username
        // list leaves out archived members, but an archived user still gets its own mnemonic.
        if (member.username == username) encryptedMnemonic = member.encryptedMnemonic;
        if (!member.archived) members.push_back(text(member.username));
    }
    return {
        {"publicKey", text(vault.publicKey)},
        {"ownerUsername", text(vault.ownerUsername)},
        {"encryptedName", text(vault.encryptedName)},
        {"encryptedMnemonic", text(encryptedMnemonic)},
        {"canMembersUpload", vault.canMembersUpload},
        {"canMembersDelete", vault.canMembersDelete},
        {"memberUsernames", members},
    };
}

QString BackendState::sendSms(const QString& phone)
{
    const QString code = randomDigits(6);
    // lastCodes_ keeps the latest code per normalised phone so tests can read it whichever flow
    // sent it.
    lastCodes_.insert(normalisedPhone(phone), code);
    qInfo().noquote() << "SMS to" << phone << "- verification code" << code;
    if (onSmsSent) onSmsSent(phone, code);
    return code;
}

// The account of the body's "phone_number", once its "six_digit_code" is the pending code,
// which it uses up.
Account& BackendState::accountForSmsCode(const ReceivedRequest& request, QMap<QString, QString>& pending, bool verified)
{
    const ordered_json body = bodyObject(request);
    const QString phone = textField(body, "phone_number");
    const auto found = pending.find(normalisedPhone(phone));
    // A wrong code refuses and keeps the pending code. A right one is erased before the account
    // lookup, so a 404 still uses it up.
    if (found == pending.end() || *found != withoutWhitespace(textField(body, "six_digit_code")))
        refuse(400, QStringLiteral("Invalid verification code"));
    pending.erase(found);
    Account* account = findAccount(QStringLiteral("phone"), phone, verified);
    if (!account) refuse(404, QStringLiteral("No account for this phone number"));
    return *account;
}

void BackendState::pin(const Transaction& transaction, const QByteArray& bytes)
{
    // Equal bytes give an equal cid, so a second upload of the same content overwrites the pin
    // with the same bytes.
    pins_.insert(transaction.cid, bytes);
    transactions_.push_back(transaction);
}

void BackendState::unpinUnreferenced(const QString& cid)
{
    if (std::none_of(transactions_.begin(), transactions_.end(), [&](const Transaction& t) { return t.cid == cid; }))
        pins_.remove(cid);
}

// ----- for tests -----

QString BackendState::lastSmsCode(const QString& phoneOrUsername) const
{
    for (const Account& account : accounts_) {
        // A username is tried first; if none matches, the text is taken as a phone number.
        if (account.username == phoneOrUsername) return lastCodes_.value(normalisedPhone(account.phone));
    }
    return lastCodes_.value(normalisedPhone(phoneOrUsername));
}

std::optional<Account> BackendState::account(const QString& username) const
{
    for (const Account& account : accounts_) {
        if (account.username == username) return account;
    }
    return std::nullopt;
}

ordered_json BackendState::createAccount(const AccountSeed& seed)
{
    // Refusal is declared in an unnamed namespace, so callers elsewhere could not catch it by
    // type; a conflict is turned into std::invalid_argument.
    try {
        checkUnique(seed.username, seed.email, seed.phone, nullptr);
    } catch (const Refusal& refusal) {
        throw std::invalid_argument(refusal.detail.toStdString());
    }
    // The seeded account is verified at once, and the answer includes a fresh token.
    return loginAnswer(addAccount(seed, true));
}

Account& BackendState::addAccount(const AccountSeed& seed, bool verified)
{
    Account account;
    // Ids count up from nextAccountId_. The salt is 16 random bytes, made through the hex token
    // and decoded back.
    account.id = nextAccountId_++;
    account.guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    account.username = seed.username;
    account.email = seed.email;
    account.phone = seed.phone;
    account.publicKey = seed.publicKey;
    account.twoFactor = seed.twoFactor;
    account.verified = verified;
    account.passwordSalt = QByteArray::fromHex(randomHexToken(16).toLatin1());
    account.passwordHash = passwordDigest(account.passwordSalt, seed.password);
    accounts_.push_back(account);
    return accounts_.back();
}

// Stores and pins an upload directly, skipping the request checks and the onUploadAccepted step.
// Its reqId is recorded, so a later upload with the same id gets 409.
QString BackendState::addUpload(const QString& username, const UploadSeed& seed)
{
    const auto owner = account(username);
    if (!owner) throw std::invalid_argument("no account " + username.toStdString());
    Transaction transaction;
    transaction.reqId = seed.reqId;
    transaction.hash = seed.hash;
    transaction.salt = seed.salt;
    transaction.encryptedFilepath = seed.encryptedFilepath;
    transaction.cid = contentIdentifierOf(seed.bytes);
    transaction.fileSizeBytes = seed.bytes.size();
    transaction.requestedAt = seed.requestedAt.value_or(clock_.now().microsSinceEpoch / 1000);
    transaction.publicKey = seed.publicKey.isEmpty() ? owner->publicKey : seed.publicKey;
    transaction.uploader = username;
    // The upload counts as shared exactly when its key differs from the owner's current key.
    transaction.shared = transaction.publicKey != owner->publicKey;
    acceptedReqIds_.insert(transaction.reqId);
    pin(transaction, seed.bytes);
    return transaction.cid;
}

std::optional<QByteArray> BackendState::pinnedBytes(const QString& cid) const
{
    const auto bytes = pins_.constFind(cid);
    if (bytes == pins_.constEnd()) return std::nullopt;
    return *bytes;
}

// Returns a copy, so later changes to the backend do not show in it.
std::optional<SharedVaultRecord> BackendState::sharedVault(const QString& publicKey) const
{
    for (const SharedVaultRecord& vault : vaults_) {
        if (vault.publicKey == publicKey) return vault;
    }
    return std::nullopt;
}

} // namespace vandrel::backend
