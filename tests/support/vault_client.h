#pragma once

// What the client-side tests share: the local backend at the addresses the client uses,
// accounts with real phrases, and a clock the tests and the backend move together.

#include "models/user.h"
#include "platform/clock.h"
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

} // namespace vandrel::test
