#pragma once

#include <QString>

namespace vandrel {

// ----- addresses (compiled in; a build with VANDREL_DEV_OVERRIDES also reads VANDREL_BASE_URL,
// VANDREL_STORAGE_GATEWAY_URL and VANDREL_APP_STORE_LOOKUP_URL once, at first use) -----
const QString& kBaseURL();
const QString& kStorageGatewayURL();
const QString& kTermsURL();
const QString& kPrivacyURL();
const QString& kFaqURL();
const QString& kHomePageURL();
const QString& kIpfsIntroURL();
const QString& kSupportMailAddress();
const QString& kAppStoreLookupURL();
const QString& kAppStoreBundleId();
// Eight lower-case letters whose MD5 is the IV of legacy cached phrases: never change it,
// or phrases cached by earlier versions no longer open.
const QString& kCachedMnemonicLabel();

// ----- limits on answers (compiled in) -----
// The most the client reads of one answer: far above the largest real one, so that a broken
// proxy or a hostile server cannot make it hold gigabytes. A longer answer is cut off while it
// arrives.
struct AnswerLimits {
    qint64 jsonBytes;             // an answer of the backend's API, a refusal included
    qint64 webSocketMessageBytes; // one WebSocket message
    qint64 downloadBytes;         // one encrypted file from the storage gateway
};
const AnswerLimits& kAnswerLimits();

// ----- backend endpoints -----
struct Endpoints {
    QString login;
    QString loginVerifySms;
    QString register_;
    QString registerVerifySms;
    QString requestPasswordReset;
    QString changePubkey;
    QString editUserEmail;
    QString editUserPhone;
    QString userSettings;
    QString uploadFile;
    QString userVaultUploads;
    QString transactionByReqId; // callers append "/" and the request id
    QString transactionEditNickname;
    QString unpinFile; // callers append "/" and the content identifier
    QString shareVault;
    QString shareVaultMemberships;
    QString shareVaultUser;
    QString shareVaultFiles;
    QString websocket;
};
// Every endpoint of a backend at `base`.
Endpoints endpointsFor(const QString& base);
// The endpoints of the backend the client talks to: endpointsFor(kBaseURL()).
const Endpoints& kEndpoints();

// The storage gateway's address of an encrypted file.
QString ipfsUrlFor(const QString& cid);
QString ipfsUrlFor(const QString& gateway, const QString& cid);

} // namespace vandrel
