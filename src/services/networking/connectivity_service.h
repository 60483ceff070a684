#pragma once

#include "platform/async_value.h"
#include "platform/connectivity_monitor.h"
#include "platform/provider.h"

#include <QCoroTask>

namespace vandrel {

// Whether the platform reports any network connection at all (no server is asked). True
// until the monitor first answers, and always on Linux.
class ConnectivityService : public StateNotifier<bool> {
public:
    explicit ConnectivityService(Reader read);

private:
    Reader read_;
};

inline const NotifierProvider<ConnectivityService> connectivityServiceProvider{
    [](Reader read) { return std::make_unique<ConnectivityService>(read); }};

// The online flag as a stream for the screens: loading until the monitor first answers, then
// one flag per change; a failed check is its error state, after which nothing more comes.
class ConnectivityStream : public StateNotifier<AsyncValue<bool>> {
public:
    explicit ConnectivityStream(Reader read);

private:
    QCoro::Task<> run(Reader read);
};

// Lives while a screen watches it.
inline const AutoDisposeProvider<ConnectivityStream> streamConnectivityProvider{
    [](Reader read) { return std::make_unique<ConnectivityStream>(read); }};

} // namespace vandrel
