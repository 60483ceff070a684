/*
 * Tests the billing settings page: how pinned bytes become the usage message, when that message is
 * shown as the account changes, which links appear and what each one opens, and the ways of
 * stepping back. The helpers build an unlocked account with a chosen byte count, swap in a
 * recording URL launcher, and open the page for a given account state. They can also hand back the
 * recording navigator so a test can count the steps back.
 */
#include "support/mouse_drag.h"
#include "support/screen_fixture.h"

#include "platform/url_launcher.h"
#include "views/components/settings/icon_row.h"
#include "views/screens/settings/settings_billing_page.h"

#include <QLabel>
#include <QUrlQuery>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// Copies every field of alice's unlocked account and changes only totalBytesPinned, so a test
// varies the usage without touching anything else.
UnlockedUserAuth withBytes(qint64 bytes)
{
    const UnlockedUserAuth alice = unlockedUser("alice");
    return UnlockedUserAuth({.dek = alice.dek(),
                             .publicKey = alice.publicKey(),
                             .username = alice.username(),
                             .token = alice.token(),
                             .email = alice.email(),
                             .phone = alice.phone(),
                             .totalBytesPinned = bytes});
}

// With these options, urlLauncherProvider yields a RecordingUrlLauncher, so a test can read the
// URLs a tap tried to open instead of opening them.
ScreenOptions recordingLinks()
{
    return {.overrides = {
                urlLauncherProvider.overrideWith([](Reader) { return std::make_unique<RecordingUrlLauncher>(); })}};
}

// The static_cast holds only for a fixture built with recordingLinks() or another override that
// yields a RecordingUrlLauncher.
RecordingUrlLauncher& launcherOf(ScreenFixture& f)
{
    return static_cast<RecordingUrlLauncher&>(f.read()(urlLauncherProvider));
}

// The navigator is made before the account state is set and the page is built, so every navigation
// the page makes is recorded; the out-parameter is optional.
SettingsBillingPage* openBilling(ScreenFixture& f, const User& state, RecordingNavigator** navigator = nullptr)
{
    auto* recording = new RecordingNavigator(f.window.get());
    if (navigator) *navigator = recording;
    f.auth().setState(state);
    auto* page = f.add(new SettingsBillingPage(f.read()));
    settle();
    return page;
}

} // namespace

class SettingsBillingPageTest : public QObject {
    Q_OBJECT
private slots:
    // Gigabytes here are 10^9 bytes, rounded to three decimals: 1,234,567,890 is 1.23456789, shown
    // as 1.235. 999,500,000 is 0.9995, which rounds up to 1.000. The quota stays "1 GB" even when
    // usage goes past it.
    void theUsageIsInDecimalGigabytesWithThreeDecimals_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("1,234,567,890") << qint64(1'234'567'890) << "1.235 GB of 1 GB";
        QTest::newRow("nothing") << qint64(0) << "0.000 GB of 1 GB";
        QTest::newRow("999,500,000 rounds up") << qint64(999'500'000) << "1.000 GB of 1 GB";
        QTest::newRow("over the quota") << qint64(12'345'678'901) << "12.346 GB of 1 GB";
    }
    void theUsageIsInDecimalGigabytesWithThreeDecimals()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, message);
        // The message is a static function of the account alone, so it is checked without building
        // a page.
        QCOMPARE(StorageTracking::maxStorageMessage(User(withBytes(bytes))), message);
    }

    // The message has no meaning for an account that is not unlocked, so asking for it throws
    // StateError.
    void theUsageNeedsAnUnlockedAccount()
    {
        QVERIFY_THROWS_EXCEPTION(StateError, StorageTracking::maxStorageMessage(User::loggedOut()));
    }

    void anUnlockedAccountSeesItsUsageAndItFollowsTheAccount()
    {
        ScreenFixture f;
        openBilling(f, User(withBytes(1'234'567'890)));
        auto* usage = f.window->findChild<StorageTracking*>(QStringLiteral("UserCountKey"));
        QVERIFY(usage && usage->isVisible());
        QCOMPARE(usage->message(), QStringLiteral("1.235 GB of 1 GB"));
        QCOMPARE(usage->usage()->text(), usage->message());

        f.auth().setState(User(withBytes(2'000'000)));
        // QTRY_COMPARE waits because the new count may reach the widget after setState returns;
        // 2,000,000 bytes is 0.002 GB.
        QTRY_COMPARE(usage->message(), QStringLiteral("0.002 GB of 1 GB"));
        f.auth().setState(User::locked({"alice"}));
        QTRY_VERIFY(!usage->isVisible());
    }

    // A logged-out user gets no usage widget at all, not a hidden one.
    void aLoggedOutUserSeesOnlyTheHeaderAndTheLinks()
    {
        ScreenFixture f;
        openBilling(f, User::loggedOut());
        QVERIFY(!f.window->findChild<StorageTracking*>());
        QVERIFY(f.window->findChild<QWidget*>(QStringLiteral("BillingBackKey")));
        QStringList titles;
        for (Links* link : f.window->findChildren<Links*>()) titles << link->title();
        // This order fixes the indexes used below: Support is 0, FAQ 1, Terms 2 and Privacy 3.
        QCOMPARE(titles, (QStringList{"Support", "FAQ", "Terms of Service", "Privacy Policy"}));
    }

    void eachLinkOpensItsAddress_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QUrl>("url");
        QTest::newRow("FAQ") << 1 << QUrl(kFaqURL());
        QTest::newRow("terms") << 2 << QUrl(kTermsURL());
        QTest::newRow("privacy") << 3 << QUrl(kPrivacyURL());
    }
    void eachLinkOpensItsAddress()
    {
        QFETCH(int, index);
        QFETCH(QUrl, url);
        ScreenFixture f(recordingLinks());
        openBilling(f, User::loggedOut());
        // The link is picked by its index in the order checked in
        // aLoggedOutUserSeesOnlyTheHeaderAndTheLinks.
        QTest::mouseClick(f.window->findChildren<Links*>().at(index), Qt::LeftButton);
        QCOMPARE(launcherOf(f).opened, QList<QUrl>{url});
    }

    // Support opens a mailto URL rather than a web page.
    void supportOpensAMailWithItsSubject()
    {
        ScreenFixture f(recordingLinks());
        openBilling(f, User::loggedOut());
        QTest::mouseClick(f.window->findChildren<Links*>().at(0), Qt::LeftButton);
        QCOMPARE(launcherOf(f).opened.size(), 1);
        const QUrl mail = launcherOf(f).opened.first();
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), kSupportMailAddress());
        const QString encoded = mail.toString(QUrl::FullyEncoded);
        // The check is made on the fully encoded string, where each space in the subject appears
        // as %20.
        QVERIFY2(encoded.endsWith(QStringLiteral("?subject=") + QString(kSupportMailSubject).replace(u' ', "%20")),
                 qPrintable(encoded));
    }

    void backGoesBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("backs");
        QTest::newRow("back button") << "button" << 1;
        QTest::newRow("fast rightward drag") << "fast" << 1;
        QTest::newRow("slow rightward drag") << "slow" << 0;
        QTest::newRow("fast leftward drag") << "left" << 0;
        QTest::newRow("Alt+Left") << "keys" << 1;
    }
    // Three of the drags cover the same 300 pixels, so speed and direction alone decide whether a
    // drag counts as a step back.
    void backGoesBack()
    {
        QFETCH(QString, how);
        QFETCH(int, backs);
        ScreenFixture f;
        RecordingNavigator* navigator = nullptr;
        auto* page = openBilling(f, User::loggedOut(), &navigator);
        // 300 pixels: in 0.5 s is 600 a second, in 3 s is 100 a second.
        const QPointF start(page->width() / 2.0 - 150, page->height() - 40.0);
        if (how == u"button") QTest::mouseClick(f.window->findChild<QWidget*>("BillingBackKey"), Qt::LeftButton);
        // The fixture's clock is passed so the drag's duration is measured on it.
        if (how == u"fast") dragAcross(page, start, start + QPointF(300, 0), 500, &f.clock);
        if (how == u"slow") dragAcross(page, start, start + QPointF(300, 0), 3000, &f.clock);
        if (how == u"left") dragAcross(page, start + QPointF(300, 0), start, 500, &f.clock);
        if (how == u"keys") {
            // Alt+Left reaches the page only while it has focus.
            page->setFocus();
            QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
        }
        settle(); // the step back comes once the gesture's event has been delivered
        QCOMPARE(navigator->backs, backs);
    }
};

QTEST_MAIN(SettingsBillingPageTest)
#include "test_settings_billing_page.moc"
