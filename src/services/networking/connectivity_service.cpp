#include "services/networking/connectivity_service.h"

#include "platform/fire_and_forget.h"
#include "platform/host_platform.h"

#include <QPointer>

#include <functional>

namespace vandrel {

namespace {

// Hands `sink` the online flag: on Linux true, once; elsewhere the monitor's current answer,
// then one flag per change for as long as `owner` lives. A failed check ends it.
QCoro::Task<> followConnectivity(Reader read, QObject* owner, std::function<void(bool)> sink)
{
    if (read(platformProvider) == Platform::Linux) {
        sink(true);
        co_return;
    }
    ConnectivityMonitor& monitor = read(connectivityPackageProvider);
    QPointer<QObject> alive(owner);
    const ConnectivityResult current = co_await monitor.checkConnectivity();
    if (!alive) co_return;
    sink(isOnline(current));
    QObject::connect(&monitor, &ConnectivityMonitor::connectivityChanged, owner,
                     [sink](ConnectivityResult result) { sink(isOnline(result)); });
}

} // namespace

ConnectivityService::ConnectivityService(Reader read) : StateNotifier<bool>(true), read_(read)
{
    fireAndForget(followConnectivity(read_, this, [this](bool online) { setState(online); }), "Connectivity check");
}

ConnectivityStream::ConnectivityStream(Reader read) : StateNotifier<AsyncValue<bool>>(AsyncValue<bool>::loading())
{
    fireAndForget(run(read), "Connectivity stream");
}

QCoro::Task<> ConnectivityStream::run(Reader read)
{
    QPointer<ConnectivityStream> alive(this);
    try {
        co_await followConnectivity(read, this, [this](bool online) { setState(AsyncValue<bool>::data(online)); });
    } catch (...) {
        if (alive) setState(AsyncValue<bool>::error(std::current_exception()));
    }
}

} // namespace vandrel
