#pragma once

#include "constants.h"
#include "platform/clock.h"
#include "platform/provider.h"
#include "support/client_fixture.h"
#include "support/store_override.h"
#include "support/test_backend.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace vandrel::test {

// The local backend of one test program, with the client's addresses pointed at it. The
// addresses are read once per process, so make this before anything reads them.
class BackendFixture {
public:
    BackendFixture() : backend(&clock)
    {
        if (!backend.listen(0)) qFatal("The local backend could not listen");
        pointClientAt(backend);
        if (kBaseURL() != backend.baseUrl()) qFatal("The client's addresses were read before the backend started");
    }

    // Overrides for a client on this device: the shared clock and a store in its own folder.
    std::vector<Override> clientOverrides(const QString& storeDirectory)
    {
        return {clockProvider.overrideWith([this](Reader) { return std::make_unique<ClockRef>(clock); }),
                storeIn(storeDirectory)};
    }

    FakeClock clock;
    TestBackend backend;
};

// The one local backend of a test program, made on first use: call it from initTestCase, before
// anything reads the client's addresses.
inline BackendFixture& programBackend()
{
    static BackendFixture fixture;
    return fixture;
}

} // namespace vandrel::test
