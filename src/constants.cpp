/*
 * Builds the client's fixed addresses, answer limits and backend endpoints, each as a
 * function-local static that is made at its first call and then returned by reference for the rest
 * of the run. Three addresses pass through configured, which in a development-override build lets
 * a non-empty environment variable win; the others come only from build_config.h macros.
 * kEndpoints derives every endpoint from kBaseURL, so the endpoints always follow the base address
 * as it was read at its first use.
 */
#include "constants.h"

#include "build_config.h"

namespace vandrel {

namespace {

// A compiled-in address; a development build lets the environment replace it.
QString configured(const char* compiledIn, [[maybe_unused]] const char* environmentName)
{
#ifdef VANDREL_DEV_OVERRIDES
    // Outside such builds environmentName goes unused, hence [[maybe_unused]]. A variable that is
    // set but empty counts as unset, so the compiled-in value is used.
    const QString fromEnvironment = qEnvironmentVariable(environmentName);
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
#endif
    // The compiled-in value is read as UTF-8.
    return QString::fromUtf8(compiledIn);
}

} // namespace

const QString& kBaseURL()
{
    // The environment is read once, at the first call; changing the variable later does not change
    // the returned value.
    static const QString value = configured(VANDREL_CFG_BASE_URL, "VANDREL_BASE_URL");
    return value;
}

const QString& kStorageGatewayURL()
{
    static const QString value = configured(VANDREL_CFG_STORAGE_GATEWAY_URL, "VANDREL_STORAGE_GATEWAY_URL");
    return value;
}

const QString& kAppStoreLookupURL()
{
    static const QString value = configured(VANDREL_CFG_APP_STORE_LOOKUP_URL, "VANDREL_APP_STORE_LOOKUP_URL");
    return value;
}

// Unlike the three addresses above, these values have no environment override. QStringLiteral
// needs each macro to expand to a string literal, and the #undef keeps the helper out of the rest
// of the file.
#define VANDREL_COMPILED_IN(name, macro)                                                                               \
    const QString& name()                                                                                              \
    {                                                                                                                  \
        static const QString value = QStringLiteral(macro);                                                            \
        return value;                                                                                                  \
    }
VANDREL_COMPILED_IN(kTermsURL, VANDREL_CFG_TERMS_URL)
VANDREL_COMPILED_IN(kPrivacyURL, VANDREL_CFG_PRIVACY_URL)
VANDREL_COMPILED_IN(kFaqURL, VANDREL_CFG_FAQ_URL)
VANDREL_COMPILED_IN(kHomePageURL, VANDREL_CFG_HOME_PAGE_URL)
VANDREL_COMPILED_IN(kIpfsIntroURL, VANDREL_CFG_IPFS_INTRO_URL)
VANDREL_COMPILED_IN(kSupportMailAddress, VANDREL_CFG_SUPPORT_MAIL_ADDRESS)
VANDREL_COMPILED_IN(kAppStoreBundleId, VANDREL_CFG_BUNDLE_ID)
VANDREL_COMPILED_IN(kCachedMnemonicLabel, VANDREL_CFG_CACHED_MNEMONIC_LABEL)
#undef VANDREL_COMPILED_IN

const AnswerLimits& kAnswerLimits()
{
    // Designated initializers must follow the field order of AnswerLimits: jsonBytes, then
    // webSocketMessageBytes, then downloadBytes.
    static const AnswerLimits limits{.jsonBytes = VANDREL_CFG_MAX_JSON_ANSWER_BYTES,
                                     .webSocketMessageBytes = VANDREL_CFG_MAX_WEBSOCKET_MESSAGE_BYTES,
                                     .downloadBytes = VANDREL_CFG_MAX_DOWNLOAD_BYTES};
    return limits;
}

Endpoints endpointsFor(const QString& base)
{
    // All four share-vault endpoints extend this one prefix.
    const QString shareVault = base + QStringLiteral("/vault/share");
    QString socketBase = base;
    if (const qsizetype at = socketBase.indexOf(QStringLiteral("http")); at >= 0)
        socketBase.replace(at, 4, QStringLiteral("ws"));
    return Endpoints{
        .login = base + QStringLiteral("/user/login"),
        .loginVerifySms = base + QStringLiteral("/user/login/verify_sms"),
        .register_ = base + QStringLiteral("/user/register"),
        .registerVerifySms = base + QStringLiteral("/user/register/verify_sms"),
        .requestPasswordReset = base + QStringLiteral("/user/request_password_reset"),
        .changePubkey = base + QStringLiteral("/user/change_pubkey"),
        .editUserEmail = base + QStringLiteral("/user/edit/email"),
        .editUserPhone = base + QStringLiteral("/user/edit/phone"),
        .userSettings = base + QStringLiteral("/user/settings"),
        .uploadFile = base + QStringLiteral("/transaction/upload"),
        .userVaultUploads = base + QStringLiteral("/transaction/all"),
        .transactionByReqId = base + QStringLiteral("/transaction/reqid"),
        .transactionEditNickname = base + QStringLiteral("/transaction/edit_nickname"),
        .unpinFile = base + QStringLiteral("/transaction/unpin"),
        .shareVault = shareVault,
        .shareVaultMemberships = shareVault + QStringLiteral("/memberships"),
        .shareVaultUser = shareVault + QStringLiteral("/user"),
        .shareVaultFiles = shareVault + QStringLiteral("/files"),
        .websocket = socketBase + QStringLiteral("/socket/tx_update"),
    };
}

const Endpoints& kEndpoints()
{
    // Built from kBaseURL on the first call, so it carries any development override of the base
    // address.
    static const Endpoints built = endpointsFor(kBaseURL());
    return built;
}

QString ipfsUrlFor(const QString& gateway, const QString& cid)
{
    // The parts are joined as given: a gateway ending in "/" yields a doubled slash, and cid is
    // not escaped.
    return gateway + QStringLiteral("/ipfs/") + cid;
}

QString ipfsUrlFor(const QString& cid)
{
    return ipfsUrlFor(kStorageGatewayURL(), cid);
}

} // namespace vandrel
