/*
 * Computes the installed version and whether the app store lists a newer one, each as a future
 * entry. isAppOutdated runs storeHasNewerVersion. isAppOutdatedAskingAgain reruns that lookup, or
 * the container's override of it, only when the kept outcome is a failure. It writes loading, then
 * data or error, into the same entry before awaiting it.
 */
#include "state/app_version_providers.h"

#include "build_config.h"
#include "models/record_support.h"
#include "services/networking/api_service.h"
#include "utils/exceptions.h"

#include <QCoreApplication>

namespace vandrel {

namespace {

QCoro::Task<bool> storeHasNewerVersion(Reader read)
{
    // Windows answers false before any request is made, so it never reaches the store.
    if (read(platformProvider) == Platform::Windows) co_return false;
    try {
        const Json answer = co_await read(apiServiceProvider).getAppStoreData();
        const auto results = answer.find("results");
        if (results == answer.end() || !results->is_array())
            throw TypeError(QStringLiteral("The app store's answer has no \"results\" list"));
        // An empty results list counts as current, not as a failure.
        if (results->empty()) co_return false;
        const QString storeVersion = JsonFields(results->front(), u"App store result").text("version");
        const PackageInfo installed = co_await read(packageInfoPackageProvider).future();
        co_return getExtendedVersionNumber(installed.version) < getExtendedVersionNumber(storeVersion);
    } catch (const APIException&) {
        co_return false;
    }
}

} // namespace

const FutureProvider<PackageInfo> packageInfoPackageProvider{[](Reader) -> QCoro::Task<PackageInfo> {
    const QString declared = QCoreApplication::applicationVersion();
    co_return PackageInfo{declared.isEmpty() ? QStringLiteral(VANDREL_CFG_APP_VERSION) : declared};
}};

const FutureProvider<bool> isAppOutdated{storeHasNewerVersion};

QCoro::Task<bool> isAppOutdatedAskingAgain(Reader read)
{
    FutureValue<bool>& kept = read(isAppOutdated);
    if (kept.state().hasError()) {
        // The lookup the entry was made with: a test's stand-in where one is given.
        using Lookup = FutureProvider<bool>::Factory;
        const Lookup* given = read.container().overrideFor<Lookup>(&isAppOutdated);
        const Lookup lookup = given ? *given : Lookup(storeHasNewerVersion);
        kept.setState(AsyncValue<bool>::loading());
        try {
            const bool outdated = co_await lookup(read);
            kept.setState(AsyncValue<bool>::data(outdated));
        } catch (...) {
            kept.setState(AsyncValue<bool>::error(std::current_exception()));
        }
    }
    // When the state held no error this just awaits the kept future; after a retry it yields the
    // new value or rethrows its failure.
    co_return co_await kept.future();
}

} // namespace vandrel
