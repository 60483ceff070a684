#include "utils/platform_checks.h"

#include "build_config.h"
#include "models/record_support.h"
#include "services/networking/api_service.h"
#include "utils/exceptions.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace vandrel {

namespace {

qint64 decimalPiece(const QString& piece)
{
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    bool parsed = false;
    const qint64 value = decimal.match(piece).hasMatch() ? piece.toLongLong(&parsed, 10) : 0;
    if (!parsed) throw FormatError(QStringLiteral("Not a decimal integer: \"%1\"").arg(piece));
    return value;
}

QCoro::Task<bool> storeHasNewerVersion(Reader read)
{
    if (read(platformProvider) == Platform::Windows) co_return false;
    try {
        const Json answer = co_await read(apiServiceProvider).getAppStoreData();
        const auto results = answer.find("results");
        if (results == answer.end() || !results->is_array())
            throw TypeError(QStringLiteral("The app store's answer has no \"results\" list"));
        if (results->empty()) co_return false;
        const QString storeVersion = JsonFields(results->front(), u"App store result").text("version");
        const PackageInfo installed = co_await read(packageInfoPackageProvider).future();
        co_return getExtendedVersionNumber(installed.version) < getExtendedVersionNumber(storeVersion);
    } catch (const APIException&) {
        co_return false;
    }
}

} // namespace

bool isDesktop(Platform platform)
{
    return platform == Platform::MacOS || platform == Platform::Linux || platform == Platform::Windows;
}

const FutureProvider<PackageInfo> packageInfoPackageProvider{[](Reader) -> QCoro::Task<PackageInfo> {
    const QString declared = QCoreApplication::applicationVersion();
    co_return PackageInfo{declared.isEmpty() ? QStringLiteral(VANDREL_CFG_APP_VERSION) : declared};
}};

qint64 getExtendedVersionNumber(const QString& version)
{
    const QStringList pieces = version.split(u'.');
    if (pieces.size() < 3) throw RangeError(QStringLiteral("A version needs three numbers: \"%1\"").arg(version));
    static constexpr qint64 kPlaces[] = {10000, 100, 1};
    qint64 total = 0;
    for (int i = 0; i < 3; ++i) {
        qint64 place = 0;
        if (__builtin_mul_overflow(decimalPiece(pieces[i]), kPlaces[i], &place) ||
            __builtin_add_overflow(total, place, &total))
            throw FormatError(QStringLiteral("Version number too large: \"%1\"").arg(version));
    }
    return total;
}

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
    co_return co_await kept.future();
}

} // namespace vandrel
