/*
 * Tests the endpoint table built from a base URL, the conversion from http to ws, that the cached
 * constants match what endpointsFor gives for kBaseURL(), gateway addresses for a cid, and the
 * shape of the cached phrase label. The last case checks that the environment values set in
 * initTestCase are used only when VANDREL_DEV_OVERRIDES is defined, and are read only once.
 * initTestCase must therefore run before any address is read, or the cached values would come from
 * elsewhere.
 */
#include "constants.h"

#include "build_config.h"

#include <QRegularExpression>
#include <QTest>

using namespace vandrel;

class ConstantsTest : public QObject {
    Q_OBJECT
private slots:
    // Before any address is first used: they read the environment once, at first use.
    void initTestCase()
    {
        // The three ports are distinct markers that environmentOverridesOnlyInADevelopmentBuild
        // compares as text; no request is sent to them.
        qputenv("VANDREL_BASE_URL", "http://127.0.0.1:9");
        qputenv("VANDREL_STORAGE_GATEWAY_URL", "http://127.0.0.1:10");
        qputenv("VANDREL_APP_STORE_LOOKUP_URL", "http://127.0.0.1:11");
    }

    void endpointsOfABase()
    {
        // Each endpoint is the base followed by a fixed path. The base has no trailing slash, so
        // the expected values carry exactly one slash.
        const Endpoints e = endpointsFor(QStringLiteral("https://api.host.test"));
        QCOMPARE(e.login, QStringLiteral("https://api.host.test/user/login"));
        QCOMPARE(e.loginVerifySms, QStringLiteral("https://api.host.test/user/login/verify_sms"));
        QCOMPARE(e.register_, QStringLiteral("https://api.host.test/user/register"));
        QCOMPARE(e.registerVerifySms, QStringLiteral("https://api.host.test/user/register/verify_sms"));
        QCOMPARE(e.requestPasswordReset, QStringLiteral("https://api.host.test/user/request_password_reset"));
        QCOMPARE(e.changePubkey, QStringLiteral("https://api.host.test/user/change_pubkey"));
        QCOMPARE(e.editUserEmail, QStringLiteral("https://api.host.test/user/edit/email"));
        QCOMPARE(e.editUserPhone, QStringLiteral("https://api.host.test/user/edit/phone"));
        QCOMPARE(e.userSettings, QStringLiteral("https://api.host.test/user/settings"));
        QCOMPARE(e.uploadFile, QStringLiteral("https://api.host.test/transaction/upload"));
        QCOMPARE(e.userVaultUploads, QStringLiteral("https://api.host.test/transaction/all"));
        QCOMPARE(e.transactionByReqId, QStringLiteral("https://api.host.test/transaction/reqid"));
        QCOMPARE(e.transactionEditNickname, QStringLiteral("https://api.host.test/transaction/edit_nickname"));
        QCOMPARE(e.unpinFile, QStringLiteral("https://api.host.test/transaction/unpin"));
        QCOMPARE(e.shareVault, QStringLiteral("https://api.host.test/vault/share"));
        QCOMPARE(e.shareVaultMemberships, QStringLiteral("https://api.host.test/vault/share/memberships"));
        QCOMPARE(e.shareVaultUser, QStringLiteral("https://api.host.test/vault/share/user"));
        QCOMPARE(e.shareVaultFiles, QStringLiteral("https://api.host.test/vault/share/files"));
        QCOMPARE(e.websocket, QStringLiteral("wss://api.host.test/socket/tx_update"));
    }

    void websocketSchemeReplacesOnlyTheFirstHttp_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("socket");
        // The host itself contains "http", so only the leading scheme may be replaced: https
        // becomes wss and http becomes ws.
        QTest::newRow("https") << "https://http.host.test"
                               << "wss://http.host.test/socket/tx_update";
        QTest::newRow("http, loopback") << "http://127.0.0.1:8080"
                                        << "ws://127.0.0.1:8080/socket/tx_update";
    }
    void websocketSchemeReplacesOnlyTheFirstHttp()
    {
        QFETCH(QString, base);
        QFETCH(QString, socket);
        QCOMPARE(endpointsFor(base).websocket, socket);
    }

    void constantsAreBuiltFromTheBase()
    {
        // Three sampled fields, the first, the WebSocket one and the last, check that kEndpoints
        // is derived from kBaseURL.
        QCOMPARE(kEndpoints().login, endpointsFor(kBaseURL()).login);
        QCOMPARE(kEndpoints().websocket, endpointsFor(kBaseURL()).websocket);
        QCOMPARE(kEndpoints().shareVaultFiles, endpointsFor(kBaseURL()).shareVaultFiles);
    }

    void gatewayAddressOfACid()
    {
        // The cid is appended without escaping, so a space and a slash pass through unchanged.
        QCOMPARE(ipfsUrlFor(QStringLiteral("https://gw.test"), QStringLiteral("QmX y/z")),
                 QStringLiteral("https://gw.test/ipfs/QmX y/z"));
        // The one-argument form uses kStorageGatewayURL() as its base.
        QCOMPARE(ipfsUrlFor(QStringLiteral("bafy")), kStorageGatewayURL() + QStringLiteral("/ipfs/bafy"));
    }

    void cachedPhraseLabelIsEightLowerCaseLetters()
    {
        // \z anchors at the true end, so a trailing newline fails, which $ would let through.
        QVERIFY(QRegularExpression(QStringLiteral("^[a-z]{8}\\z")).match(kCachedMnemonicLabel()).hasMatch());
    }

    void environmentOverridesOnlyInADevelopmentBuild()
    {
#ifdef VANDREL_DEV_OVERRIDES
        QCOMPARE(kBaseURL(), QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(kStorageGatewayURL(), QStringLiteral("http://127.0.0.1:10"));
        QCOMPARE(kAppStoreLookupURL(), QStringLiteral("http://127.0.0.1:11"));
#else
        QCOMPARE(kBaseURL(), QStringLiteral(VANDREL_CFG_BASE_URL));
        QCOMPARE(kStorageGatewayURL(), QStringLiteral(VANDREL_CFG_STORAGE_GATEWAY_URL));
        QCOMPARE(kAppStoreLookupURL(), QStringLiteral(VANDREL_CFG_APP_STORE_LOOKUP_URL));
#endif
        const QString first = kBaseURL();
        // The value is cached at first read, so changing the environment afterwards does not
        // change kBaseURL().
        qputenv("VANDREL_BASE_URL", "http://elsewhere.test");
        QCOMPARE(kBaseURL(), first); // read once
        // In both build kinds the terms address must equal the build-configured value.
        QCOMPARE(kTermsURL(), QStringLiteral(VANDREL_CFG_TERMS_URL));
    }
};

QTEST_GUILESS_MAIN(ConstantsTest)
#include "test_constants.moc"
