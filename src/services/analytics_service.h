#pragma once

#include "platform/analytics_client.h"
#include "platform/host_platform.h"
#include "platform/provider.h"

namespace vandrel {

// Named page views and events go to the analytics client through this observer.
class AnalyticsObserver {
public:
    explicit AnalyticsObserver(AnalyticsClient& client) : client_(client) {}
    QCoro::Task<> logPageView(const QString& screenName) { return client_.logEvent(screenName); }
    AnalyticsClient& client() const { return client_; }

private:
    AnalyticsClient& client_;
};

inline const Provider<AnalyticsClient> analyticsProvider{
    [](Reader) -> std::unique_ptr<AnalyticsClient> { return std::make_unique<DesktopAnalyticsClient>(); }};

// Starts the platform's initialisation without waiting and yields true at once.
extern const FutureProvider<bool> firebaseInitializationProvider;
// Loading until the initialisation entry has its value, then the client.
extern const DerivedProvider<AsyncValue<AnalyticsClient*>> firebaseAnalyticsProvider;
// Loading until the client is there, then an observer bound to it.
extern const DerivedProvider<AsyncValue<std::shared_ptr<AnalyticsObserver>>> firebaseAnalyticsObserverProvider;
inline const Provider<AnalyticsObserver> analyticsObserverProvider{
    [](Reader read) { return std::make_unique<AnalyticsObserver>(read(analyticsProvider)); }};

// Sends a named event without parameters on Android and iOS; elsewhere completes at once.
QCoro::Task<> logAnalyticsEvent(Reader read, QString name);

// The analytics client once the initialisation has given it, or nothing.
AnalyticsClient* availableAnalytics(Reader read);

// A screen view on phones, sent once the client is there: false elsewhere; true on a phone,
// sent or not.
bool logPageView(Reader read, const QString& name);

} // namespace vandrel
