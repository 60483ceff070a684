#pragma once

#include "constants.h"
#include "platform/clock.h"
#include "platform/provider.h"
#include "platform/store/hive_package.h"
#include "support/test_backend.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace vandrel::test {

// Lets the container hold a clock that the test owns.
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

// The local backend of one test program, with the client's addresses pointed at it. The
// addresses are read once per process, so make this before anything reads them.
class BackendFixture {
public:
    BackendFixture() : backend(&clock)
    {
        if (!backend.listen(0)) qFatal("The local backend could not listen");
        qputenv("VANDREL_BASE_URL", backend.baseUrl().toUtf8());
        qputenv("VANDREL_STORAGE_GATEWAY_URL", backend.gatewayUrl().toUtf8());
        qputenv("VANDREL_APP_STORE_LOOKUP_URL", backend.lookupUrl().toUtf8());
        if (kBaseURL() != backend.baseUrl()) qFatal("The client's addresses were read before the backend started");
    }

    // Overrides for a client on this device: the shared clock and a store in its own folder.
    std::vector<Override> clientOverrides(const QString& storeDirectory)
    {
        return {clockProvider.overrideWith([this](Reader) { return std::make_unique<ClockRef>(clock); }),
                hivePackageProvider.overrideWith([storeDirectory](Reader) {
                    auto engine = std::make_unique<BoxEngine>();
                    engine->init(storeDirectory);
                    return engine;
                })};
    }

    FakeClock clock;
    TestBackend backend;
};

} // namespace vandrel::test
