/*
 * Puts the analytics client into provider entries: initialisation is started without waiting, the
 * client and then an observer bound to it appear as loading states that follow it, and events and
 * page views are sent only on phones. Page views go through the observer's client, so they are
 * dropped until it is ready.
 */
#include "services/analytics_service.h"

#include "platform/fire_and_forget.h"

namespace vandrel {

const FutureProvider<bool> firebaseInitializationProvider{[](Reader read) -> QCoro::Task<bool> {
    fireAndForget(read(analyticsProvider).initialize(), "Analytics initialisation");
    co_return true;
}};

const DerivedProvider<AsyncValue<AnalyticsClient*>> firebaseAnalyticsProvider{[](Watch& watch) {
    // The client is read through the watch's reader, not watched, so this entry follows only the
    // initialisation entry.
    return watch(firebaseInitializationProvider).state().whenData([&watch](const bool&) {
        return &watch.reader()(analyticsProvider);
    });
}};

const DerivedProvider<AsyncValue<std::shared_ptr<AnalyticsObserver>>> firebaseAnalyticsObserverProvider{
    [](Watch& watch) {
        return watch(firebaseAnalyticsProvider).whenData([](AnalyticsClient* const& client) {
            return std::make_shared<AnalyticsObserver>(*client);
        });
    }};

QCoro::Task<> logAnalyticsEvent(Reader read, QString name)
{
    if (!isPhone(read(platformProvider))) co_return;
    // Awaited, so a failure of the client reaches the caller, unlike logPageView's.
    co_await read(analyticsProvider).logEvent(name);
}

AnalyticsClient* availableAnalytics(Reader read)
{
    const AsyncValue<std::shared_ptr<AnalyticsObserver>> observer = read(firebaseAnalyticsObserverProvider);
    const std::shared_ptr<AnalyticsObserver>* ready = observer.valueOrNull();
    // Null while any of the entries before it is still loading or has failed.
    return ready ? &(*ready)->client() : nullptr;
}

bool logPageView(Reader read, const QString& name)
{
    if (!isPhone(read(platformProvider))) return false;
    if (AnalyticsClient* client = availableAnalytics(read))
        fireAndForget(client->logEvent(QString(name).remove(u'/')), "Analytics");
    return true;
}

} // namespace vandrel
