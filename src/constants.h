#pragma once

#include <QRgb>
#include <QString>

namespace vandrel {

// ----- colours (ARGB) -----
inline constexpr QRgb kBlackberryBackgroundColor = 0xFF3A373F;
inline constexpr QRgb kDarkBlackberryBackgroundColor = 0xFF2D2A32;
inline constexpr QRgb kBlackberryGreyBackgroundColor = kDarkBlackberryBackgroundColor;
inline constexpr QRgb kCanaryAccentColor = 0xFFFFC677;
inline constexpr QRgb kClementineAccentColor = 0xFFFF804D;
inline constexpr QRgb kEucalyptusAccentColor = 0xFFD5EBE3;
inline constexpr QRgb kMilitaryAccentColor = 0xFF6F9487;
inline constexpr QRgb kMintAccentColor = 0xFF65F4C0;
inline constexpr QRgb kMossAccentColor = 0xFF2AA87A;
inline constexpr QRgb kSeafoamAccentColor = 0xFF16DB93;
inline constexpr QRgb kSunsetAccentColor = 0xFFFF4D4D;
inline constexpr QRgb kStoneGreyColor = 0xFF6A6A6A;
inline constexpr QRgb kRiceTextColor = 0xFFD6D6D6;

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
