// Home: the loading, error, empty and list states, the cards of the strip by account and
// connectivity, the welcome panel's width rules, paging at the end only when unlocked, and a
// refresh by a pull at the top or by F5 / Ctrl+R.
#include "views/screens/home/home_page.h"

#include "platform/connectivity_monitor.h"
#include "platform/register_prompt.h"
#include "support/file_records.h"
#include "support/overlays.h"
#include "views/components/file_list/file_list_item.h"
#include "views/screens/home/empty_home.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;

// Registers User with Qt's meta-type system so that QTest data columns can carry it through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(vandrel::User)

namespace {

// Builds count uploaded files keyed by request ids r0, r1, and so on; for count 3 the keys are r0,
// r1 and r2, with paths /docs/file0.txt to /docs/file2.txt. A count of zero or less gives an empty
// map.
IpfsFileMap manyFiles(int count)
{
    IpfsFileMap files;
    for (int i = 0; i < count; ++i) {
        const QString reqId = QStringLiteral("r%1").arg(i);
        files.insert(reqId, uploadedFile(reqId, QStringLiteral("/docs/file%1.txt").arg(i)));
    }
    return files;
}

// A scene is usable in two steps: the constructor signs the user in, and show then builds the
// page. home stays null until show is called, so visible, list lookups and row checks must come
// after it.
struct HomeScene {
    // The options go through withBackend before the fixture is built, so every scene runs on the
    // shared program session and the test backend inside it.
    explicit HomeScene(const User& user, ScreenOptions options = {}) : f(withBackend(std::move(options)))
    {
        // The navigator is parented to the window, which owns and deletes it; the scene keeps no
        // pointer to it.
        new RecordingNavigator(f.window.get());
        f.auth().setState(user);
    }
    static ScreenOptions withBackend(ScreenOptions options)
    {
        // Replaces any session the caller gave with the program-wide one.
        options.session = &programSession();
        return options;
    }
    HomePage* show(const AsyncValue<IpfsFileMap>& files)
    {
        // The file state is set before the page exists, so the page's first build already sees it.
        f.read()(ipfsFileProvider).setState(files);
        home = f.add(new HomePage(f.read()));
        // Runs pending events so the page has laid out and reacted to the state before the test
        // inspects it.
        settle();
        return home;
    }
    // The key must name a child of the page. isVisibleTo(home) asks whether the widget would show
    // if the page is shown, so it does not depend on the window being mapped.
    bool visible(const char* key) { return home->findChild<QWidget*>(key)->isVisibleTo(home); }
    TestBackend& backend() { return f.session->backend; }
    // The pages of the account's uploads the local backend was asked for.
    qsizetype pageRequests() { return backend().requestsTo("/transaction/all").size(); }

    ScreenFixture f;
    HomePage* home = nullptr;
};

} // namespace

class HomePageTest : public QObject {
    Q_OBJECT
private slots:
    // Creates the shared session once before any test, so each scene's withBackend finds it ready.
    void initTestCase() { programSession(); }

    // One page is walked through loading, error, empty data and one upload in progress, and each
    // state is checked for the widget it shows.
    void theListStateChoosesThePage()
    {
        HomeScene s(User::loggedOut());
        // While loading, neither the list nor the error label shows.
        s.show(AsyncValue<IpfsFileMap>::loading());
        QVERIFY(!s.home->findChild<QScrollArea*>("TxListKey")->isVisible());
        QVERIFY(!s.home->findChild<QLabel*>("HomeErrorKey")->isVisible());
        // The state changes after the page exists, so settle is needed each time to let the page
        // rebuild.
        s.f.read()(ipfsFileProvider)
            .setState(AsyncValue<IpfsFileMap>::error(std::make_exception_ptr(std::runtime_error("x"))));
        settle();
        QVERIFY(s.home->findChild<QLabel*>("HomeErrorKey")->isVisible());
        QCOMPARE(s.home->findChild<QLabel*>("HomeErrorKey")->text(), "Error fetching transactions");
        // An empty map selects the empty home panel, not an empty list.
        s.f.read()(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
        settle();
        QVERIFY(s.home->findChild<EmptyHome*>()->isVisible());
        // The first upload under way turns the page into the list, its row with a spinner.
        s.f.read()(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(fileMap({processingFile("p", "/a.txt")})));
        settle();
        QVERIFY(s.home->findChild<QScrollArea*>("TxListKey")->isVisible());
        // A valid item rect means row "p" was laid out in the list.
        QVERIFY(s.home->list()->itemRect("p").isValid());
    }

    // A logged-out user gets the create-account card, and only offline rows expect the no-internet
    // card. The what-is-IPFS card is expected in every row.
    void theCardsFollowTheAccountAndTheConnection_data()
    {
        QTest::addColumn<User>("user");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("noInternet");
        QTest::addColumn<bool>("account");
        QTest::newRow("logged out, online") << User::loggedOut() << true << false << true;
        QTest::newRow("logged out, offline") << User::loggedOut() << false << true << true;
        QTest::newRow("unlocked, online") << User(unlockedUser("ann")) << true << false << false;
        QTest::newRow("unlocked, offline") << User(unlockedUser("ann")) << false << true << false;
    }
    void theCardsFollowTheAccountAndTheConnection()
    {
        QFETCH(User, user);
        QFETCH(bool, online);
        QFETCH(bool, noInternet);
        QFETCH(bool, account);
        // Wifi stands for being online and None for being offline.
        const ConnectivityResult result = online ? ConnectivityResult::Wifi : ConnectivityResult::None;
        // The override swaps the connectivity provider for a fake monitor that reports the chosen
        // result.
        HomeScene s(user, {.platform = Platform::Windows,
                           .overrides = {connectivityPackageProvider.overrideWith(
                               [result](Reader) { return std::make_unique<FakeConnectivityMonitor>(result); })}});
        s.show(AsyncValue<IpfsFileMap>::data(manyFiles(1)));
        // QTRY_COMPARE polls until the card's visibility matches, so the connectivity result may
        // reach the page after its first layout.
        QTRY_COMPARE(s.visible("NoInternetCardKey"), noInternet);
        QCOMPARE(s.visible("CreateAccountCardKey"), account);
        QVERIFY(s.visible("WhatIsIpfsCardKey"));
        // Comparing x positions shows that the strip runs across the page, with the no-internet
        // card to the left.
        if (noInternet) // the no-internet card comes first
            QVERIFY(s.home->findChild<QWidget*>("NoInternetCardKey")->x() <
                    s.home->findChild<QWidget*>("WhatIsIpfsCardKey")->x());
    }

    // "Recent Files" stands one gap below the cards and one above the first row, however many
    // rows follow and whatever room the window leaves: its label keeps its own height, so the
    // text is where its box is.
    void theTitleSitsRightAboveTheFirstRow_data()
    {
        // The loops give 2 account states × 4 row counts × 3 window sizes = 24 data rows.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("unlocked");
        for (bool unlocked : {false, true})
            for (int rows : {1, 3, 12, 40})
                for (const QSize& window : {QSize(900, 700), QSize(1280, 860), QSize(1400, 900)})
                    QTest::addRow("%s, %d rows, %dx%d", unlocked ? "unlocked" : "logged out", rows, window.width(),
                                  window.height())
                        << rows << window << unlocked;
    }
    void theTitleSitsRightAboveTheFirstRow()
    {
        QFETCH(int, rows);
        QFETCH(QSize, window);
        QFETCH(bool, unlocked);
        HomeScene s(unlocked ? User(unlockedUser("walker")) : User::loggedOut(), {.size = window});
        s.show(AsyncValue<IpfsFileMap>::data(manyFiles(rows)));
        // The title is found by its text. If several labels match, the last one found is kept.
        QLabel* title = nullptr;
        for (QLabel* label : s.home->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Recent Files")) title = label;
        auto* list = s.home->findChild<FileListView*>();
        auto* strip = s.home->findChild<QWidget*>("HomeCardStrip");
        QVERIFY(title && list && strip);
        // A label stretched past its size hint would put its text away from its box, so the height
        // must equal the hint.
        QCOMPARE(title->height(), title->sizeHint().height());
        const QRect firstRow = list->visualRect(list->model()->index(0, 0));
        // The row, title and strip edges are all mapped into window coordinates so they can be
        // compared across different parents.
        const int rowTop = list->viewport()->mapTo(s.f.window.get(), firstRow.topLeft()).y();
        const int titleTop = title->mapTo(s.f.window.get(), QPoint(0, 0)).y();
        const int titleBottom = titleTop + title->height();
        const int stripBottom = strip->mapTo(s.f.window.get(), QPoint(0, strip->height())).y();
        // Both gaps must equal theme::kGap exactly.
        QCOMPARE(titleTop - stripBottom, theme::kGap);
        QCOMPARE(rowTop - titleBottom, theme::kGap);
    }

    // Clicking the create-account card must open one register prompt with the private-key body.
    void theAccountCardAsksToRegister()
    {
        HomeScene s(User::loggedOut());
        s.show(AsyncValue<IpfsFileMap>::data(manyFiles(1)));
        s.home->findChild<QAbstractButton*>("CreateAccountCardKey")->click();
        settle();
        QCOMPARE(openRegisterPrompts(s.f), QStringList{kRegisterPromptPrivateKeyBody});
    }

    // Width rules: the spotlight shows only at 500 or less, since it is shown at 500 and hidden at
    // 501. The welcome text is 15 px below 550 and 20 px from 550.
    void theWelcomePanelFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("spotlight");
        QTest::addColumn<int>("textSize");
        QTest::newRow("500") << 500 << true << 15;
        QTest::newRow("501") << 501 << false << 15;
        QTest::newRow("549") << 549 << false << 15;
        QTest::newRow("550") << 550 << false << 20;
    }
    void theWelcomePanelFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, spotlight);
        QFETCH(int, textSize);
        // The panel is built in its own fixture and not added with f.add, so the test deletes it
        // by hand at the end.
        ScreenFixture f;
        auto* empty = new EmptyHome(f.read());
        // The height is fixed at 700, so only the width varies.
        empty->resize(width, 700);
        empty->show();
        settle();
        QCOMPARE(empty->findChild<QWidget*>("EmptyHomeSpotlight")->isVisibleTo(empty), spotlight);
        QCOMPARE(empty->findChild<QLabel*>("EmptyHomeWelcomeText")->font().pixelSize(), textSize);
        delete empty;
    }

    void theWelcomePanelOffersLoginUnlessUnlocked_data()
    {
        QTest::addColumn<User>("user");
        QTest::addColumn<bool>("login");
        QTest::newRow("logged out") << User::loggedOut() << true;
        QTest::newRow("unlocked") << User(unlockedUser("ann")) << false;
    }
    // The login button is expected only when logged out, and the store-files button in both cases.
    void theWelcomePanelOffersLoginUnlessUnlocked()
    {
        QFETCH(User, user);
        QFETCH(bool, login);
        HomeScene s(user);
        // An empty map puts the welcome panel on the page.
        s.show(AsyncValue<IpfsFileMap>::data({}));
        QCOMPARE(s.visible("EmptyHomeLoginKey"), login);
        QVERIFY(s.visible("StoreFilesButtonKey"));
    }

    void theEndOfTheListLoadsMoreOnlyWhenUnlocked_data()
    {
        QTest::addColumn<User>("user");
        QTest::addColumn<bool>("loads");
        QTest::newRow("logged out") << User::loggedOut() << false;
        QTest::newRow("unlocked") << User(unlockedUser("ann")) << true;
    }
    void theEndOfTheListLoadsMoreOnlyWhenUnlocked()
    {
        QFETCH(User, user);
        QFETCH(bool, loads);
        HomeScene s(user);
        // Forty rows are enough to give the scroll bar some range, which the next check requires.
        s.show(AsyncValue<IpfsFileMap>::data(manyFiles(40)));
        // Clears the requests made while building, so pageRequests counts only the paging that
        // follows.
        s.backend().clearRequests();
        QScrollBar* bar = s.home->scrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // One step short of the end must not start paging. Only reaching the maximum does.
        bar->setValue(bar->maximum() - 1);
        QVERIFY(!s.home->isLoadingMore());
        bar->setValue(bar->maximum());
        QCOMPARE(s.home->isLoadingMore(), loads);
        // A failed page clears the flag.
        QTRY_VERIFY(!s.home->isLoadingMore());
        settle();
        // A logged-out user asks for nothing, and an unlocked user asks for exactly one page.
        QCOMPARE(s.pageRequests(), loads ? 1 : 0);
    }

    // A second ask while a page is on its way asks nothing more, and its indicator stays up
    // until that page has come.
    void anAskDuringAFetchKeepsItsIndicator_data()
    {
        // atTheEnd picks the path: scrolling to the end loads more, and F5 refreshes. Each path
        // has its own indicator.
        QTest::addColumn<bool>("atTheEnd");
        QTest::addColumn<QString>("indicator");
        QTest::newRow("the end of the list again") << true << "HomeLoadingMoreKey";
        QTest::newRow("F5 again") << false << "HomeRefreshIndicator";
    }
    void anAskDuringAFetchKeepsItsIndicator()
    {
        QFETCH(bool, atTheEnd);
        QFETCH(QString, indicator);
        HomeScene s(unlockedUser("ann"));
        s.show(AsyncValue<IpfsFileMap>::data(manyFiles(40)));
        s.backend().clearRequests();
        QScrollBar* bar = s.home->scrollArea()->verticalScrollBar();
        // F5 needs keyboard focus on the list. The scroll path steps back one before going to the
        // maximum, because setting a slider to its current value emits no change, so each ask
        // arrives at the end afresh.
        auto ask = [&] {
            if (!atTheEnd) {
                s.home->list()->setFocus();
                QTest::keyClick(s.home->list(), Qt::Key_F5);
                return;
            }
            bar->setValue(bar->maximum() - 1);
            bar->setValue(bar->maximum());
        };
        // Picks the busy flag that belongs to the chosen path.
        auto busy = [&] { return atTheEnd ? s.home->isLoadingMore() : s.home->isRefreshing(); };
        // Holds the next page request so that the first fetch stays in flight.
        s.backend().holdNext("/transaction/all");
        ask();
        // Waits until the request is really held, so the second ask falls in the middle of the
        // fetch.
        QTRY_COMPARE(s.backend().heldCount(), 1);
        ask();
        settle();
        QVERIFY(busy());
        QVERIFY(s.visible(qPrintable(indicator)));
        // Two asks have been made, but only one request reached the backend.
        QCOMPARE(s.pageRequests(), 1);
        // Releasing the held page must clear both the busy flag and its indicator.
        s.backend().releaseHeld();
        QTRY_VERIFY(!busy());
        QVERIFY(!s.visible(qPrintable(indicator)));
    }

    void aPullAtTheTopOrF5Refreshes()
    {
        HomeScene s(unlockedUser("ann"));
        s.show(AsyncValue<IpfsFileMap>::data(manyFiles(40)));
        s.backend().clearRequests();
        QWidget* surface = s.home->list()->viewport();
        // The drag starts 10 px below the top of the viewport and pulls 120 px down while the list
        // is scrolled to the top.
        const QPoint start(100, 10);
        QTest::mousePress(surface, Qt::LeftButton, {}, start);
        QTest::mouseMove(surface, start + QPoint(0, 120));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, start + QPoint(0, 120));
        // The refresh flag is already set when the release returns.
        QVERIFY(s.home->isRefreshing());
        QTRY_VERIFY(!s.home->isRefreshing());
        QCOMPARE(s.pageRequests(), 1);
        // Away from the top the same drag only scrolls.
        s.home->scrollArea()->verticalScrollBar()->setValue(200);
        QTest::mousePress(surface, Qt::LeftButton, {}, start + QPoint(0, 300));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, start + QPoint(0, 420));
        QVERIFY(!s.home->isRefreshing());
        settle();
        QCOMPARE(s.pageRequests(), 1);
        // asked holds the expected request count: 1 after the pull, then 2 after F5 and 3 after
        // Ctrl+R.
        int asked = 1;
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
            // Focus is set again before each key sequence, since the keys are sent to the list.
            s.home->list()->setFocus();
            QTest::keySequence(s.home->list(), keys);
            QVERIFY(s.home->isRefreshing());
            QTRY_VERIFY(!s.home->isRefreshing());
            QCOMPARE(s.pageRequests(), ++asked);
        }
    }
};

// QTEST_MAIN provides main. The moc include is needed because the test class with Q_OBJECT is
// defined in this source file.
QTEST_MAIN(HomePageTest)
#include "test_home_page.moc"
