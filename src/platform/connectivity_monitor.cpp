/*
 * Reports the connection kind from Qt's network information, and lets a fake monitor script
 * answers for tests. The Qt monitor reads reachability and transport medium each time it is asked
 * and emits again on either change. The fake monitor counts checks and can hold a check or fail
 * the next one.
 */
#include "platform/connectivity_monitor.h"

#include "utils/exceptions.h"

#include <QCoroSignal>
#include <QNetworkInformation>

namespace vandrel {

QtConnectivityMonitor::QtConnectivityMonitor()
{
    // Without a loadable backend no signal is connected, and current() answers Other.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) return;
    auto* information = QNetworkInformation::instance();
    // Both signals send a freshly read kind, so a change of medium while reachable is reported
    // too.
    const auto report = [this] { emit connectivityChanged(current()); };
    connect(information, &QNetworkInformation::reachabilityChanged, this, report);
    connect(information, &QNetworkInformation::transportMediumChanged, this, report);
}

QCoro::Task<ConnectivityResult> QtConnectivityMonitor::checkConnectivity()
{
    co_return current();
}

ConnectivityResult QtConnectivityMonitor::current() const
{
    const auto* information = QNetworkInformation::instance();
    if (!information) return ConnectivityResult::Other;
    // Disconnected wins over any medium; other reachability levels fall through to the medium.
    if (information->reachability() == QNetworkInformation::Reachability::Disconnected) return ConnectivityResult::None;
    switch (information->transportMedium()) {
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectivityResult::Wifi;
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectivityResult::Ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectivityResult::Mobile;
    default:
        return ConnectivityResult::Other;
    }
}

QCoro::Task<ConnectivityResult> FakeConnectivityMonitor::checkConnectivity()
{
    ++checks_;
    // A held check counts itself first, then waits for the next released signal emitted after this
    // point.
    if (held_) co_await qCoro(this, &FakeConnectivityMonitor::released);
    if (failure_) {
        // exchange clears the failure, so only the next check throws and the one after returns
        // current_.
        const QString message = *std::exchange(failure_, std::nullopt);
        throw PlatformException(message);
    }
    co_return current_;
}

} // namespace vandrel
