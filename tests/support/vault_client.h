#pragma once

// What the client-side tests share: the local backend at the addresses the client uses,
// accounts with real phrases, and a clock the tests and the backend move together.

#include "models/user.h"
#include "platform/clock.h"
#include "platform/provider.h"
#include "support/test_backend.h"

#include <QString>

#include <memory>

namespace vandrel::test {

// A clock a container can own that forwards to a clock the test keeps.
class ClockRef final : public Clock {
public:
    explicit ClockRef(Clock& target) : target_(target) {}
    UtcTime now() const override { return target_.now(); }
    std::unique_ptr<OneShotTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        return target_.singleShot(delay, std::move(callback));
    }

private:
    Clock& target_;
};

// Starts the backend and points the client's addresses (read once per process) at it: call
// once per test program, before anything reads an address.
void listenAsClientBackend(TestBackend& backend);

struct TestAccount {
    QString username;
    QString mnemonic;
    QString publicKey; // Base58 key of the phrase
    QString token;

    UnlockedUserAuth unlocked() const;
};

// A verified account with a fresh 12-word phrase; usernames must differ between calls.
TestAccount createTestAccount(TestBackend& backend, const QString& username);

// What a client test program shares: one backend on a clock the test moves (and the backend
// judges stamps by), with alice's account, and a container per test.
struct LoopbackVault {
    FakeClock clock{SystemClock().now()};
    std::unique_ptr<TestBackend> backend;
    TestAccount alice;

    // Once, in initTestCase.
    void start();
    // A container on `clock` with the overrides given, alice unlocked and an empty file list.
    std::unique_ptr<ProviderContainer> makeContainer(std::vector<Override> overrides = {});
    // Closes the WebSocket, drops the container and the backend's faults.
    void finish(std::unique_ptr<ProviderContainer>& container);
};

} // namespace vandrel::test
