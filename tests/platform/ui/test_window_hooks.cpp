/*
 * Drives the window-backed dialog hooks against a ScreenFixture whose window carries a
 * RecordingNavigator. Each test builds a hook from windowDialogs(), opens it, and then checks the
 * overlay or sheet it put on the window. The register prompt tests run the awaited show() inside a
 * QCoro task and watch a flag that is set only after the await returns.
 */
#include "support/screen_fixture.h"

#include "platform/ui/desktop_file_picker.h"
#include "platform/ui/window_hooks.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/modals/window_dialogs.h"

#include <QAbstractButton>
#include <QLabel>

using namespace vandrel;
using namespace vandrel::test;

namespace {
// Searches every descendant label, not only direct children, so nested layouts inside a route or
// sheet still match.
QStringList labelTexts(QWidget* root)
{
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>()) texts << label->text();
    return texts;
}
} // namespace

class WindowHooksTest : public QObject {
    Q_OBJECT

private slots:
    void theRootScopeGetsTheWindowsHooks()
    {
        ProviderContainer c(windowHookOverrides(windowDialogs()));
        // dynamic_cast gives null when the provided object has another dynamic type, so each check
        // fails on a wrong binding.
        QVERIFY(dynamic_cast<WindowAlertPresenter*>(&c.read(alertPresenterProvider)));
        QVERIFY(dynamic_cast<WindowRegisterPrompt*>(&c.read(registerPromptProvider)));
        QVERIFY(dynamic_cast<DesktopFilePicker*>(&c.read(filePickerPackageProvider)));
    }

    // A service without a screen of its own: the alert opens on the window with the router.
    void anAlertWithoutAScreenOpensOnTheMainWindow_data()
    {
        // The origin is either a plain QObject, from which no window can be found, or a page that
        // lives in the fixture's window.
        QTest::addColumn<bool>("fromScreen");
        QTest::newRow("no screen") << false;
        QTest::newRow("from a screen") << true;
    }
    void anAlertWithoutAScreenOpensOnTheMainWindow()
    {
        QFETCH(bool, fromScreen);
        ScreenFixture f;
        new RecordingNavigator(f.window.get());
        QObject notAWidget;
        WindowAlertPresenter(windowDialogs())
            .showAlert(fromScreen ? static_cast<QObject*>(f.page()) : &notAWidget,
                       QStringLiteral("File Selection Unavailable"), QStringLiteral("No chooser"));
        // The alert is expected as the top overlay of the fixture's host.
        OverlayRoute* route = f.host->top();
        QVERIFY(route);
        QVERIFY(labelTexts(route).contains(QStringLiteral("File Selection Unavailable")));
        QVERIFY(labelTexts(route).contains(QStringLiteral("No chooser")));
        auto* ok = route->findChild<QAbstractButton*>(QStringLiteral("AlertOKButton"));
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        // Clicking OK must remove the route from the host, not only hide it.
        QVERIFY(f.host->routes().isEmpty());
    }

    void theRegisterPromptCompletesWhenItCloses()
    {
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        WindowRegisterPrompt prompt(windowDialogs());
        bool done = false;
        const QString body = QStringLiteral("Register to create your private key.");
        auto run = [&]() -> QCoro::Task<> {
            // A null origin: the prompt still has to find the window that carries the navigator.
            co_await prompt.show(nullptr, body);
            done = true;
        };
        // The task starts running at once and suspends at the await, so the sheet already exists
        // on the next line; `showing` keeps the task alive.
        QCoro::Task<> showing = run();
        QWidget* sheet = f.window->findChild<QWidget*>(QStringLiteral("RegisterModal"));
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(labelTexts(sheet).contains(QStringLiteral("Register to create your private key.")));
        QVERIFY(!done);
        QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("CreateAccountKey")), Qt::LeftButton);
        // Completion arrives through the event loop, which QTRY_VERIFY spins until done is set.
        QTRY_VERIFY(done);
        QCOMPARE(navigator->visited, QStringList{"/register"});
    }

    // The caller's wait ends also when the sheet goes without closing itself: its window
    // deleted, or deleted before the wait heard it close.
    void theRegisterPromptCompletesWhenItsSheetIsGone_data()
    {
        QTest::addColumn<bool>("deleteWindow");
        QTest::newRow("window deleted") << true;
        QTest::newRow("deleted before the loop runs") << false;
    }
    void theRegisterPromptCompletesWhenItsSheetIsGone()
    {
        QFETCH(bool, deleteWindow);
        // Heap-held so the first row can destroy the window while the wait is pending.
        auto f = std::make_unique<ScreenFixture>();
        new RecordingNavigator(f->window.get());
        WindowRegisterPrompt prompt(windowDialogs());
        bool done = false;
        auto run = [&]() -> QCoro::Task<> {
            // f->page() is evaluated before the suspension, so the reset below never leaves the
            // lambda using a null f.
            co_await prompt.show(f->page(), QStringLiteral("Register to store and share files."));
            done = true;
        };
        QCoro::Task<> showing = run();
        QVERIFY(f->host->top());
        if (deleteWindow) {
            f.reset();
        } else {
            f->host->top()->close();
            // Runs any pending deferred deletes now, so the route is gone before the loop that
            // would deliver its close runs.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QTRY_VERIFY(done);
    }
};

QTEST_MAIN(WindowHooksTest)
#include "test_window_hooks.moc"
