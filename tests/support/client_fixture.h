#pragma once

// What the client's tests share: a container whose clock is the test's FakeClock (the one the
// local backend judges stamps by), the client's addresses pointed at the local backend, and
// verified accounts to unlock.

#include "constants.h"
#include "models/user.h"
#include "platform/clock.h"
#include "platform/provider.h"
#include "services/bip39_service.h"
#include "state/user_auth_notifier.h"
#include "support/settle.h"
#include "support/store_override.h"
#include "support/test_backend.h"
#include "utils/crypto.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace vandrel::test {

// Hands a container's clock entry a clock that the test owns.
class ClockRef final : public Clock {
public:
    explicit ClockRef(Clock& clock) : clock_(clock) {}
    UtcTime now() const override { return clock_.now(); }
    std::unique_ptr<OneShotTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        return clock_.singleShot(delay, std::move(callback));
    }

private:
    Clock& clock_;
};

// The client reads its addresses once, on first use: call this before anything reads them.
inline void pointClientAt(const TestBackend& backend)
{
    qputenv("VANDREL_BASE_URL", backend.baseUrl().toUtf8());
    qputenv("VANDREL_STORAGE_GATEWAY_URL", backend.gatewayUrl().toUtf8());
    qputenv("VANDREL_APP_STORE_LOOKUP_URL", backend.lookupUrl().toUtf8());
}

// The container's clock entry handing out the test's clock.
inline Override clockOverride(Clock& clock)
{
    return clockProvider.overrideWith([&clock](Reader) { return std::make_unique<ClockRef>(clock); });
}

// Overrides for a client on a device of its own: the test's clock and a store in its own folder.
inline std::vector<Override> clientOverrides(Clock& clock, const QString& storeDirectory)
{
    return {clockOverride(clock), storeIn(storeDirectory)};
}

inline std::unique_ptr<ProviderContainer> makeContainer(Clock& clock, std::vector<Override> overrides = {})
{
    overrides.push_back(clockOverride(clock));
    return std::make_unique<ProviderContainer>(std::move(overrides));
}

// A verified account of a fresh phrase on the backend, as the client holds it once unlocked.
inline UnlockedUserAuth createAccount(TestBackend& backend, QString phrase = Bip39Service().generateMnemonic())
{
    static int made = 0;
    ++made;
    const QString username = QStringLiteral("user%1").arg(made);
    const KeyPair keys = getKeyPairFromMnemonic(phrase);
    const auto login = backend.state().createAccount({
        .username = username,
        .email = username + QStringLiteral("@example.com"),
        .phone = QStringLiteral("+1555%1").arg(made, 7, 10, QLatin1Char('0')),
        .password = QStringLiteral("Password1!"),
        .publicKey = keys.address,
    });
    return UnlockedUserAuth({
        .dek = phrase,
        .publicKey = keys.address,
        .username = username,
        .token = QString::fromStdString(login["token"].get<std::string>()),
        .id = login["id"].get<qint64>(),
        .guid = QString::fromStdString(login["guid"].get<std::string>()),
        .email = QString::fromStdString(login["email"].get<std::string>()),
        .phone = QString::fromStdString(login["phone"].get<std::string>()),
    });
}

inline void unlock(ProviderContainer& container, const UnlockedUserAuth& user)
{
    container.read(userAuthProvider).setState(User(user));
}

// What a client test stands on: the local backend on loopback with the test clock it judges
// stamps by, a container on that clock, and an unlocked account. Tests derive from it, hold one,
// or share the program's (programSession); tests that build their own containers take only the
// backend, the clock and clientOverrides.
struct ClientSession {
    FakeClock clock;
    TestBackend backend{&clock};
    std::unique_ptr<ProviderContainer> container;
    UnlockedUserAuth user = UnlockedUserAuth({});

    // Once per test program, before anything reads the client's addresses: false when the
    // backend could not listen or the addresses were read before (they are read only once).
    bool startBackend()
    {
        if (!backend.listen()) return false;
        pointClientAt(backend);
        return kBaseURL() == backend.baseUrl();
    }
    // A backend with no faults left and nothing recorded, for the next test.
    void clearBackend()
    {
        backend.clearFaults();
        backend.clearRequests();
    }
    // Overrides for a client on a device of its own, on the session's clock.
    std::vector<Override> clientOverrides(const QString& storeDirectory)
    {
        return test::clientOverrides(clock, storeDirectory);
    }
    // Before each test: no faults left, nothing recorded, a new account unlocked in a new container.
    void startTest(std::vector<Override> overrides = {})
    {
        clearBackend();
        switchTo(createAccount(backend), std::move(overrides));
    }
    // After each test: the container goes once the work it gave the pool has come back.
    void endTest()
    {
        finishPoolWork();
        container.reset();
    }
    void switchTo(const UnlockedUserAuth& account, std::vector<Override> overrides = {})
    {
        endTest();
        container = makeContainer(clock, std::move(overrides));
        user = account;
        unlock(*container, user);
    }
};

// The one session of a test program whose helpers reach it from anywhere, its backend started
// on first use: call it from initTestCase, before anything reads the client's addresses.
inline ClientSession& programSession()
{
    static ClientSession session;
    static const bool started = session.startBackend();
    if (!started) qFatal("The local backend could not listen, or the client's addresses were read before it started");
    return session;
}

} // namespace vandrel::test

#include "support/await_task.h"

namespace vandrel::test {

// The message of the failure of kind E that the task ends with; a note when it ends otherwise.
template <typename E, typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const E& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("another failure: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("no failure");
}

template <typename E, typename T>
bool failsAs(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const E&) {
        return true;
    } catch (...) {}
    return false;
}

// The headers the client chose, in the order sent: what Qt's transport adds is left out.
inline QStringList clientHeaderNames(const ReceivedRequest& request)
{
    static const QList<QByteArray> transport{"host",       "connection",     "accept-encoding", "accept-language",
                                             "user-agent", "content-length", "mime-version"};
    QStringList names;
    for (const QByteArray& name : request.headerNames())
        if (!transport.contains(name.toLower())) names << QString::fromLatin1(name);
    return names;
}

} // namespace vandrel::test
