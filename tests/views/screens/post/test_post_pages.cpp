// The upload success page (its first action by the last upload's status, "Don't Show Again"
// and OK, its page view) and the confirmation page's links.
#include "views/screens/post/post_pages.h"

#include "services/hive_service.h"
#include "support/file_records.h"
#include "support/screen_fixture.h"
#include "views/components/buttons/detail_action_button.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;

// Lets QTest data columns carry an optional IpfsFile, where an empty optional means there is no
// upload yet.
Q_DECLARE_METATYPE(std::optional<vandrel::IpfsFile>)

namespace {

// The constructor only adds a navigator, so tests can set providers first and then call open to
// build the page.
struct SuccessScene {
    explicit SuccessScene(ScreenOptions options = {}) : f(std::move(options))
    {
        navigator = new RecordingNavigator(f.window.get());
    }
    PostSuccessPage* open()
    {
        page = f.add(new PostSuccessPage(f.read()));
        settle();
        return page;
    }
    // The labels of the row of actions, from left to right.
    QStringList actions() const
    {
        // Keying by x makes values() come out from left to right. Each visible loading spinner
        // reads as "Loading...".
        QMap<int, QString> byLeft;
        for (auto* button : page->findChildren<DetailActionButton*>())
            if (button->isVisible()) byLeft.insert(button->x(), button->text());
        for (auto* loading : page->findChildren<CircleButtonLoading*>())
            if (loading->isVisible()) byLeft.insert(loading->x(), QStringLiteral("Loading..."));
        return byLeft.values();
    }
    // Reads the stored settings back through the hive service and waits for the task to finish.
    GlobalDeviceSettings storedSettings() { return awaitTask(f.read()(hiveServiceProvider).getGlobalDeviceSettings()); }

    ScreenFixture f;
    RecordingNavigator* navigator;
    PostSuccessPage* page = nullptr;
};

} // namespace

class PostPagesTest : public QObject {
    Q_OBJECT
private slots:
    // A stored upload or one being sent gives COMPARE first. One being hashed, a failed one or
    // none at all gives the loading spinner.
    void theFirstActionFollowsTheLastUpload_data()
    {
        QTest::addColumn<std::optional<IpfsFile>>("latest");
        QTest::addColumn<QString>("first");
        QTest::newRow("stored") << std::optional<IpfsFile>(uploadedFile("a", "/a.pdf")) << "COMPARE";
        QTest::newRow("being sent") << std::optional<IpfsFile>(uploadingFile("a", "/a.pdf")) << "COMPARE";
        QTest::newRow("being hashed") << std::optional<IpfsFile>(processingFile("a", "/a.pdf")) << "Loading...";
        QTest::newRow("failed") << std::optional<IpfsFile>(failedUpload("a", "/a.pdf")) << "Loading...";
        QTest::newRow("no upload yet") << std::optional<IpfsFile>() << "Loading...";
    }
    void theFirstActionFollowsTheLastUpload()
    {
        QFETCH(std::optional<IpfsFile>, latest);
        QFETCH(QString, first);
        SuccessScene s;
        // The last upload is set before open, so the page's first build uses it.
        s.f.read()(mostRecentIpfsFileProvider).set(latest);
        s.open();
        // The whole row is checked, so SEND and COPY must follow in every case.
        QCOMPARE(s.actions(), QStringList({first, "SEND", "COPY"}));
    }

    void theFirstActionChangesAsTheUploadGoesOn()
    {
        SuccessScene s;
        s.f.read()(mostRecentIpfsFileProvider).set(processingFile("a", "/a.pdf"));
        s.open();
        QCOMPARE(s.actions().first(), "Loading...");
        s.f.read()(mostRecentIpfsFileProvider).set(uploadedFile("a", "/a.pdf"));
        settle();
        QCOMPARE(s.actions(), QStringList({"COMPARE", "SEND", "COPY"}));
        // The clicks cover every DetailActionButton found, and none of them may navigate.
        for (auto* button : s.page->findChildren<DetailActionButton*>()) button->click(); // nothing yet
        settle();
        QVERIFY(s.navigator->visited.isEmpty());
    }

    void dontShowAgainSetsOnlyItsFlagAndGoesHome_data()
    {
        QTest::addColumn<bool>("firstOpen");
        QTest::newRow("first open") << true;
        QTest::newRow("opened before") << false;
    }
    // The first-open flag is seeded both ways. Don't Show Again must then set hideCreateSuccess,
    // leave isFirstOpen as it was, and navigate to "/".
    void dontShowAgainSetsOnlyItsFlagAndGoesHome()
    {
        QFETCH(bool, firstOpen);
        SuccessScene s;
        awaitTask(s.f.read()(hiveServiceProvider)
                      .writeGlobalDeviceSettings(GlobalDeviceSettings({.isFirstOpen = firstOpen})));
        s.open()->findChild<QAbstractButton*>("DontShowKey")->click();
        // Polls until the navigation to the home route is recorded.
        QTRY_COMPARE(s.navigator->visited, QStringList{"/"});
        settle();
        const GlobalDeviceSettings stored = s.storedSettings();
        QVERIFY(stored.hideCreateSuccess());
        QCOMPARE(stored.isFirstOpen(), firstOpen);
    }

    // OK navigates home without setting hideCreateSuccess.
    void okGoesHomeAndLeavesTheSettings()
    {
        SuccessScene s;
        s.open()->findChild<QAbstractButton*>("NextButtonKey")->click();
        settle();
        QCOMPARE(s.navigator->visited, QStringList{"/"});
        QVERIFY(!s.storedSettings().hideCreateSuccess());
    }

    // Once as it is built and once for each change of the last upload, not on every repaint.
    void thePageViewIsLoggedOnPhonesAsThePageIsBuilt()
    {
        // On Android, the page view is expected to be logged as the "landingPage" event.
        SuccessScene s({.platform = Platform::Android});
        s.open();
        // Forced and queued repaints must not log anything more.
        s.page->repaint();
        s.page->update();
        settle();
        QTRY_COMPARE(s.f.analytics().events, QStringList{"landingPage"});
        // A new last upload rebuilds the page and logs a second event.
        s.f.read()(mostRecentIpfsFileProvider).set(uploadedFile("a", "/a.pdf"));
        settle();
        QTRY_COMPARE(s.f.analytics().events, QStringList({"landingPage", "landingPage"}));
    }

    // The confirmation page must show its heading, go back once on its back button and open
    // "/tour" from Learn More.
    void theConfirmationPageLinksBackAndToTheTour()
    {
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        auto* page = f.add(new ConfirmationPage(f.read()));
        settle();
        QStringList texts;
        for (auto* label : page->findChildren<QLabel*>()) texts.append(label->text());
        QVERIFY(texts.contains("You're ready to send a secure file"));
        page->findChild<QAbstractButton*>("ConfirmationBackKey")->click();
        QCOMPARE(navigator->backs, 1);
        page->findChild<QAbstractButton*>("LearnMoreKey")->click();
        QCOMPARE(navigator->visited, QStringList{"/tour"});
        // Next-to-post leaves the recorded route and back counts unchanged.
        page->findChild<QAbstractButton*>("NextToPostKey")->click();
        settle();
        QCOMPARE(navigator->visited, QStringList{"/tour"});
        QCOMPARE(navigator->backs, 1);
    }
};

// QTEST_MAIN provides main, and the moc include builds the Q_OBJECT test class defined in this
// file.
QTEST_MAIN(PostPagesTest)
#include "test_post_pages.moc"
