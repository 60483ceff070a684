#include "support/vault_client.h"

#include "services/bip39_service.h"
#include "utils/crypto.h"

#include <QtGlobal>

namespace vandrel::test {

void listenAsClientBackend(TestBackend& backend)
{
    if (!backend.listen()) qFatal("The local backend cannot listen");
    qputenv("VANDREL_BASE_URL", backend.baseUrl().toUtf8());
    qputenv("VANDREL_STORAGE_GATEWAY_URL", backend.gatewayUrl().toUtf8());
    qputenv("VANDREL_APP_STORE_LOOKUP_URL", backend.lookupUrl().toUtf8());
}

UnlockedUserAuth TestAccount::unlocked() const
{
    return UnlockedUserAuth({.dek = mnemonic, .publicKey = publicKey, .username = username, .token = token});
}

TestAccount createTestAccount(TestBackend& backend, const QString& username)
{
    static int accounts = 0;
    TestAccount account;
    account.username = username;
    account.mnemonic = Bip39Service().generateMnemonic();
    account.publicKey = getKeyPairFromMnemonic(account.mnemonic).address;
    const QString phone = QStringLiteral("+1555%1").arg(++accounts, 7, 10, QLatin1Char('0'));
    const auto answer = backend.state().createAccount({username, username + QStringLiteral("@example.org"), phone,
                                                       QStringLiteral("pw-") + username, account.publicKey, 0});
    account.token = QString::fromStdString(answer["token"].get<std::string>());
    return account;
}

} // namespace vandrel::test
