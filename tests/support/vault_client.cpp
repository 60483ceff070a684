/*
 * Connects the client-side tests to the local backend. listenAsClientBackend starts the server and
 * exports its three addresses as environment variables. createTestAccount writes an account with a
 * fresh phrase and its derived key straight into the backend's state, and keeps the returned
 * bearer token. LoopbackVault runs one backend per program on its fake clock, so the client and
 * the backend judge stamps by the same time. It builds a container per test with alice signed in,
 * and finish tears each test down before the next one starts.
 */
#include "support/vault_client.h"

#include "services/bip39_service.h"
#include "services/networking/web_socket_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/user_auth_notifier.h"
#include "support/await_task.h"
#include "utils/crypto.h"

#include <QTest>
#include <QtGlobal>

namespace vandrel::test {

void listenAsClientBackend(TestBackend& backend)
{
    // A backend that cannot listen ends the whole program through qFatal. The addresses are
    // exported only after listen() succeeds, so they carry the port that was actually taken when
    // port 0 asks for a free one.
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
    // The counter is shared by every call in the process, so each account gets its own phone
    // number: ++accounts padded to 7 digits gives "+15550000001" for the first call and
    // "+15550000002" for the second.
    static int accounts = 0;
    TestAccount account;
    account.username = username;
    account.mnemonic = Bip39Service().generateMnemonic();
    account.publicKey = getKeyPairFromMnemonic(account.mnemonic).address;
    const QString phone = QStringLiteral("+1555%1").arg(++accounts, 7, 10, QLatin1Char('0'));
    // The e-mail and password are built from the username, so distinct usernames also give
    // distinct e-mails.
    const auto answer = backend.state().createAccount({username, username + QStringLiteral("@example.org"), phone,
                                                       QStringLiteral("pw-") + username, account.publicKey, 0});
    account.token = QString::fromStdString(answer["token"].get<std::string>());
    return account;
}

void LoopbackVault::start()
{
    backend = std::make_unique<TestBackend>(&clock);
    listenAsClientBackend(*backend);
    alice = createTestAccount(*backend, QStringLiteral("alice"));
}

std::unique_ptr<ProviderContainer> LoopbackVault::makeContainer(std::vector<Override> overrides)
{
    // ClockRef lets the container own a clock object while every read still goes to the vault's
    // single FakeClock.
    overrides.push_back(clockProvider.overrideWith([this](Reader) { return std::make_unique<ClockRef>(clock); }));
    auto container = std::make_unique<ProviderContainer>(std::move(overrides));
    Reader read = container->reader();
    // Setting the auth and file state directly skips login, so each test starts signed in as alice
    // with an empty file map.
    read(userAuthProvider).setState(User(alice.unlocked()));
    read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
    return container;
}

void LoopbackVault::finish(std::unique_ptr<ProviderContainer>& container)
{
    // The disconnect is awaited before the container, and with it the WebSocket service, is
    // destroyed. QTRY_COMPARE then spins the event loop until the backend has seen the socket
    // close, so the next test starts with no open sockets and no faults left over.
    awaitTask(container->read(wsProvider).disconnect());
    container.reset();
    backend->clearFaults();
    QTRY_COMPARE(backend->webSocketCount(), 0);
}

} // namespace vandrel::test
