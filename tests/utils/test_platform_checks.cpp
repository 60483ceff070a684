// The desktop check, version numbers, and the app-store version check against the local
// backend's lookup.
#include "state/app_version_providers.h"
#include "utils/platform_checks.h"

#include "build_config.h"
#include "services/networking/api_service.h"
#include "support/client_fixture.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;

// Registers Platform with the meta-type system so it can be a QTest column and be read with
// QFETCH.
Q_DECLARE_METATYPE(vandrel::Platform)

namespace {

// Sends every request under a scheme no transport handles: a failure nobody expected.
class SchemeBreakingManager : public QNetworkAccessManager {
protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        // Only the URL scheme changes; operation, headers and body reach the base class as they
        // were, so the scheme alone makes the request fail.
        QNetworkRequest broken(request);
        QUrl url = request.url();
        url.setScheme(QStringLiteral("unsupported"));
        broken.setUrl(url);
        return QNetworkAccessManager::createRequest(op, broken, data);
    }
};

// Replaces the installed-package provider with a coroutine that at once returns the given version,
// captured by value so it stays valid after this call returns.
Override installedVersion(const QString& version)
{
    return packageInfoPackageProvider.overrideWith(
        [version](Reader) -> QCoro::Task<PackageInfo> { co_return PackageInfo{version}; });
}

// Replaces the platform provider, so each test picks its platform whatever machine it runs on.
Override runningOn(Platform platform)
{
    return platformProvider.overrideWith([platform](Reader) { return platform; });
}

} // namespace

class PlatformChecksTest : public QObject, public ClientSession {
    Q_OBJECT

    bool outdated() { return awaitTask(container->read(isAppOutdated).future()); }
    // Counts the requests the backend has recorded for /lookup, which shows whether isAppOutdated
    // asked the network or reused its answer.
    int lookups() { return int(backend.requestsTo("/lookup").size()); }

private slots:
    // The backend starts once for the whole run; if it fails, initTestCase fails and no test runs.
    void initTestCase() { QVERIFY(startBackend()); }
    void init()
    {
        startTest();
        // Every test starts with a store version of 1.0.0, set after startTest so a test's own
        // setAppStoreVersion can still change it.
        backend.state().setAppStoreVersion("1.0.0");
    }
    void cleanup() { endTest(); }

    void desktops_data()
    {
        QTest::addColumn<Platform>("platform");
        QTest::addColumn<bool>("desktop");
        // Only Windows, macOS and Linux count as desktops.
        QTest::newRow("Windows") << Platform::Windows << true;
        QTest::newRow("macOS") << Platform::MacOS << true;
        QTest::newRow("Linux") << Platform::Linux << true;
        QTest::newRow("Android") << Platform::Android << false;
        QTest::newRow("iOS") << Platform::IOS << false;
    }
    void desktops()
    {
        QFETCH(Platform, platform);
        QFETCH(bool, desktop);
        QCOMPARE(isDesktop(platform), desktop);
    }

    void extendedVersionNumbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("number");
        // Pieces weigh 10000, 100 and 1: 1.2.3 gives 10000 + 200 + 3 = 10203.
        QTest::newRow("plain") << "1.2.3" << qint64(10203);
        // A minor of 100 adds 100 × 100 = 10000, so 1.100.0 and 2.0.0 both give 20000.
        QTest::newRow("minor of 100 overlaps the next place") << "1.100.0" << qint64(20000);
        QTest::newRow("next major") << "2.0.0" << qint64(20000);
        QTest::newRow("a fourth piece is ignored") << "1.2.3.4" << qint64(10203);
        QTest::newRow("even when it is not a number") << "1.2.3.beta" << qint64(10203);
    }
    void extendedVersionNumbers()
    {
        QFETCH(QString, version);
        QFETCH(qint64, number);
        QCOMPARE(getExtendedVersionNumber(version), number);
    }

    void malformedVersionNumbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("tooFewPieces");
        // Fewer than three pieces throw RangeError; any other malformed text throws FormatError.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("two pieces") << "1.2" << true;
        QTest::newRow("a letter") << "1.x.3" << false;
        // The third piece must be a plain number, unlike a fourth one.
        QTest::newRow("a suffix on the patch") << "1.2.3-beta" << false;
        QTest::newRow("blank piece") << "1..3" << false;
        QTest::newRow("beyond any integer") << "99999999999999999999.0.0" << false;
        // The major fits, but 922337203685478 × 10000 is 9223372036854780000, past the largest
        // 64-bit value, so the weighted sum overflows.
        QTest::newRow("too large to add up") << "922337203685478.0.0" << false;
    }
    void malformedVersionNumbers()
    {
        QFETCH(QString, version);
        QFETCH(bool, tooFewPieces);
        if (tooFewPieces)
            QVERIFY_THROWS_EXCEPTION(RangeError, getExtendedVersionNumber(version));
        else
            QVERIFY_THROWS_EXCEPTION(FormatError, getExtendedVersionNumber(version));
    }

    void installedVersionIsTheApplicationsOwn()
    {
        // With no application version set, the installed version is the build configuration's.
        QCOMPARE(awaitTask(container->read(packageInfoPackageProvider).future()).version,
                 QStringLiteral(VANDREL_CFG_APP_VERSION));
        QCoreApplication::setApplicationVersion("3.4.5");
        switchTo(user);
        // Read after switchTo(user), the provider sees the application version set just before.
        QCOMPARE(awaitTask(container->read(packageInfoPackageProvider).future()).version, "3.4.5");
        // Cleared again so later tests start with no application version.
        QCoreApplication::setApplicationVersion(QString());
    }

    void storeVersionAgainstTheInstalledOne_data()
    {
        QTest::addColumn<Platform>("platform");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("outdated");
        QTest::newRow("newer patch in the store") << Platform::Linux << "1.2.3"
                                                  << "1.2.4" << true;
        QTest::newRow("same version") << Platform::Linux << "1.2.3"
                                      << "1.2.3" << false;
        QTest::newRow("older in the store") << Platform::Linux << "1.2.3"
                                            << "1.2.2" << false;
        // Both versions weigh 20000, so they compare equal and the app counts as current.
        QTest::newRow("overlapping places") << Platform::MacOS << "1.100.0"
                                            << "2.0.0" << false;
        QTest::newRow("four pieces in the store") << Platform::MacOS << "1.2.3"
                                                  << "1.2.4.1" << true;
        // An empty store version gives false here, while a malformed version in the answer fails
        // the entry.
        QTest::newRow("no version in the store") << Platform::Linux << "1.2.3"
                                                 << "" << false;
    }
    void storeVersionAgainstTheInstalledOne()
    {
        QFETCH(Platform, platform);
        QFETCH(QString, installed);
        QFETCH(QString, store);
        QFETCH(bool, outdated);
        backend.state().setAppStoreVersion(store);
        switchTo(user, {runningOn(platform), installedVersion(installed)});
        QCOMPARE(this->outdated(), outdated);
        // Outside Windows each session asks the backend exactly once.
        QCOMPARE(lookups(), 1);
    }

    void windowsBuildIsNeverOutdated()
    {
        backend.state().setAppStoreVersion("9.9.9");
        switchTo(user, {runningOn(Platform::Windows), installedVersion("1.0.0")});
        // On Windows the answer is false even against a newer store version, and the backend is
        // never asked.
        QCOMPARE(outdated(), false);
        QCOMPARE(lookups(), 0);
    }

    void askedOnceARun()
    {
        backend.state().setAppStoreVersion("1.0.1");
        switchTo(user, {runningOn(Platform::Linux), installedVersion("1.0.0")});
        QCOMPARE(outdated(), true);
        // The store version drops after the first answer, yet the session keeps that answer and
        // asks no more.
        backend.state().setAppStoreVersion("1.0.0");
        QCOMPARE(outdated(), true);
        QCOMPARE(lookups(), 1);
    }

    // Backend and connection failures leave the application counted as current.
    void failedLookupCountsAsCurrent_data()
    {
        // The fault number picks how the lookup fails: 0 a 404 refusal, 1 a server error, 2 a
        // dropped connection, 3 a client whose every request fails.
        QTest::addColumn<int>("fault");
        QTest::newRow("refused") << 0;
        QTest::newRow("server crash") << 1;
        QTest::newRow("connection closed") << 2;
        QTest::newRow("a failure nobody expected") << 3;
    }
    void failedLookupCountsAsCurrent()
    {
        QFETCH(int, fault);
        // 9.9.9 would make the app outdated if the lookup succeeded, so false at the end shows the
        // failure was taken as current.
        backend.state().setAppStoreVersion("9.9.9");
        std::vector<Override> overrides{runningOn(Platform::Linux), installedVersion("1.0.0")};
        if (fault == 0) backend.answerNext("/lookup", BackendAnswer::refusal(404, "No such app"));
        if (fault == 1) backend.answerNext("/lookup", BackendAnswer::internalServerError());
        if (fault == 2) backend.closeConnectionNext("/lookup");
        // The client override goes into the list before switchTo so the session is built with it.
        if (fault == 3)
            overrides.push_back(
                httpClientProvider.overrideWith([](Reader) { return std::make_unique<SchemeBreakingManager>(); }));
        switchTo(user, overrides);
        if (fault == 3) {
            // First checks that the broken client surfaces as an APIException with the
            // unexpected-failure message, then switches again so the outdated check runs in a
            // fresh session with the same overrides.
            QCOMPARE(failureOf<APIException>(container->read(apiServiceProvider).getAppStoreData()),
                     kUnexpectedFailureMessage);
            switchTo(user, overrides);
        }
        QCOMPARE(outdated(), false);
    }

    void malformedAnswerIsTheEntrysFailure_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("no results") << QByteArray(R"({"resultCount": 0})");
        QTest::newRow("results not a list") << QByteArray(R"({"results": {"version": "2.0.0"}})");
        QTest::newRow("no version") << QByteArray(R"({"results": [{"bundleId": "b"}]})");
        QTest::newRow("version of two pieces") << QByteArray(R"({"results": [{"version": "2.0"}]})");
        QTest::newRow("not JSON") << QByteArray("<html>");
    }
    void malformedAnswerIsTheEntrysFailure()
    {
        QFETCH(QByteArray, answer);
        // Only the next /lookup gets this body, with status 200 and a JSON content type, so the
        // transfer succeeds and reading the body is what fails.
        backend.answerNext("/lookup", {200, {}, "application/json", answer});
        switchTo(user, {runningOn(Platform::Linux), installedVersion("1.0.0")});
        // Unlike a failed transfer, a malformed answer is not counted as current: the read throws
        // and the entry keeps the error.
        QVERIFY_THROWS_EXCEPTION(Exception, outdated());
        QVERIFY(container->read(isAppOutdated).state().hasError());
    }

    // One who acts on the answer has a failed lookup made again, and the entry then holds
    // the new answer; an answer that came is not asked again.
    void aFailedLookupIsAskedAgainByWhoActsOnIt()
    {
        backend.answerNext("/lookup", {200, {}, "application/json", QByteArray("<html>")});
        backend.state().setAppStoreVersion("1.0.1");
        switchTo(user, {runningOn(Platform::Linux), installedVersion("1.0.0")});
        QVERIFY_THROWS_EXCEPTION(Exception, outdated());
        QCOMPARE(lookups(), 1);
        // The failed lookup is repeated, now returning the backend's 1.0.1 against the installed
        // 1.0.0, so the answer is true and the count reaches 2.
        QCOMPARE(awaitTask(isAppOutdatedAskingAgain(container->reader())), true);
        QCOMPARE(lookups(), 2);
        // A plain read finds the stored answer without a third lookup.
        QCOMPARE(outdated(), true);
        QCOMPARE(awaitTask(isAppOutdatedAskingAgain(container->reader())), true);
        // Once an answer is held, asking again does not look up.
        QCOMPARE(lookups(), 2);
    }
};

QTEST_GUILESS_MAIN(PlatformChecksTest)
#include "test_platform_checks.moc"
