#include "services/analytics_service.h"

#include "platform/fire_and_forget.h"

namespace vandrel {

const FutureProvider<bool> firebaseInitializationProvider{[](Reader read) -> QCoro::Task<bool> {
    fireAndForget(read(analyticsProvider).initialize(), "Analytics initialisation");
    co_return true;
}};

const DerivedProvider<AsyncValue<AnalyticsClient*>> firebaseAnalyticsProvider{[](Watch& watch) {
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
    co_await read(analyticsProvider).logEvent(name);
}

} // namespace vandrel
