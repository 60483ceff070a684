// The upload action and the create button: the review prompt at 6 and 12 records, the offline
// and out-of-date stops, a failed version lookup asked again, files handed over one by one with
// 2 s pauses (on the fixture's clock, also after the last), a refused or unreadable file that
// lets the others go on, the shared vault's error,
// a destination that holds for the whole choice, and the register prompt of the create button.
#include "views/components/upload_action.h"

#include "platform/clock.h"
#include "platform/register_prompt.h"
#include "platform/review_prompt.h"
#include "platform/url_launcher.h"
#include "services/networking/connectivity_service.h"
#include "state/app_version_providers.h"
#include "state/shared_vault_notifier.h"
#include "support/file_records.h"
#include "support/overlays.h"
#include "views/components/screen_scaffold.h"
#include "views/components/speed_dial_create_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;
using namespace std::chrono_literals;

// Registers User as a Qt metatype so the create-button data rows can carry it through
// QTest::addColumn<User> and QFETCH.
Q_DECLARE_METATYPE(vandrel::User)

namespace {

// A logged-out user on a page: every chosen file ends in the (recorded) register prompt,
// which is how the pipeline shows that it took the file.
struct UploadScene {
    using Lookup = std::function<QCoro::Task<bool>(Reader)>;
    // Delegates to the lookup-taking constructor with a lookup that answers the fixed outdated
    // flag at once, without waiting on the fixture's clock.
    explicit UploadScene(Platform platform = Platform::Linux, bool outdated = false)
        : UploadScene(platform, [outdated](Reader) -> QCoro::Task<bool> { co_return outdated; })
    {}
    // Each platform prompt is replaced by a recording fake, so the tests can count register
    // prompts, review requests and opened links. The version lookup is replaced by the given
    // coroutine, which may delay or throw.
    UploadScene(Platform platform, Lookup lookup)
        : f({.platform = platform,
             .overrides = {
                 registerPromptProvider.overrideWith(
                     [](Reader) { return std::make_unique<RecordingRegisterPrompt>(); }),
                 reviewPromptProvider.overrideWith([](Reader) { return std::make_unique<RecordingReviewPrompt>(); }),
                 urlLauncherProvider.overrideWith([](Reader) { return std::make_unique<RecordingUrlLauncher>(); }),
                 isAppOutdated.overrideWith(std::move(lookup))}})
    {
        // The navigator is parented to the fixture's window, which owns it. Tests call setLocation
        // on it to choose the page, and so the destination, the action works from.
        navigator = new RecordingNavigator(f.window.get());
        screen = f.add(new QWidget);
        // Logged out, so each file that gets through the checks ends in a register prompt instead
        // of a real upload.
        f.auth().setState(User::loggedOut());
        // An empty record map counts zero records, which is below the review threshold of 6, so
        // scenes that do not set records see no review request.
        f.read()(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
    }
    // A file of the given size in the fixture's folder.
    QString file(const QString& name, qint64 size = 10)
    {
        // QFile::resize grows the new file to size bytes. If the file cannot be created, qFatal
        // aborts the whole run rather than letting a test go on without its file.
        const QString path = f.dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || !out.resize(size)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The reference dynamic_cast holds because the constructor overrode this provider with a
    // RecordingRegisterPrompt; another type would throw std::bad_cast.
    QStringList prompts() { return dynamic_cast<RecordingRegisterPrompt&>(f.read()(registerPromptProvider)).bodies; }
    int reviews() { return dynamic_cast<RecordingReviewPrompt&>(f.read()(reviewPromptProvider)).requests; }
    // Starts the action; done tells when it has ended.
    void start()
    {
        // A fresh flag on each start. A second start in the same scene, as in the failed-lookup
        // test, must not read the first run's already-true flag.
        done = std::make_shared<bool>(false);
        // The coroutine takes read, screen and done by value, so the shared flag stays alive for
        // as long as the action runs, whatever the test does meanwhile.
        auto run = [](Reader read, QWidget* screen, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await decidePressAction(read, screen);
            *done = true;
        };
        // Started without being awaited. settle() then lets the action run as far as it can before
        // the test looks; any pause still waiting on the fake clock stays pending.
        fireAndForget(run(f.read(), screen, done));
        settle();
    }

    ScreenFixture f;
    RecordingNavigator* navigator;
    QWidget* screen;
    std::shared_ptr<bool> done;
};

} // namespace

class UploadActionTest : public QObject {
    Q_OBJECT
private slots:
    void theReviewIsAskedForAt6And12Records_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("reviews");
        // Only the counts 6 and 12 ask for a review. The neighbours 5, 7 and 13 ask for none.
        for (const auto& [records, reviews] : QList<std::pair<int, int>>{{5, 0}, {6, 1}, {7, 0}, {12, 1}, {13, 0}})
            QTest::addRow("%d records", records) << records << reviews;
    }
    void theReviewIsAskedForAt6And12Records()
    {
        QFETCH(int, records);
        QFETCH(int, reviews);
        UploadScene s;
        IpfsFileMap files;
        // The key of each record is its number, so the map holds exactly `records` entries; every
        // record points at the same path "/f".
        for (int i = 0; i < records; ++i) files.insert(QString::number(i), failedUpload(QString::number(i), "/f"));
        s.f.read()(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(files));
        s.f.files().setNextFiles({s.file("a.txt")});
        s.start();
        // Checked straight after start, before the file's pause has passed, so the review request
        // comes before the upload finishes.
        QCOMPARE(s.reviews(), reviews);
        // The upload goes on either way.
        QTRY_VERIFY(*s.done);
        QCOMPARE(s.prompts().size(), 1);
    }

    void offlineStopsBeforeTheChooser()
    {
        UploadScene s;
        // With connectivity false, the action ends inside start's settle, so done is already true
        // without any clock advance.
        s.f.read()(connectivityServiceProvider).setState(false);
        s.f.files().setNextFiles({s.file("a.txt")});
        s.start();
        QVERIFY(*s.done);
        QCOMPARE(openAlerts(s.f), QStringList{"No Internet: Please check your internet connection"});
        QVERIFY(s.f.host->top()->findChild<QWidget*>("NoConnectionAlertKey"));
        // The chooser never opened, so the check comes before any file is picked.
        QCOMPARE(s.f.files().openCount(), 0);
    }

    void anOutdatedDesktopBuildStopsWithItsNotice()
    {
        // Linux with the lookup answering outdated: the desktop case that the version check
        // applies to.
        UploadScene s(Platform::Linux, true);
        s.f.files().setNextFiles({s.file("a.txt")});
        s.start();
        QVERIFY(*s.done);
        QCOMPARE(openAlerts(s.f), QStringList{"App out of Date: Please update your App"});
        QCOMPARE(s.f.files().openCount(), 0);
        // UPDATE opens the home page and leaves the notice up.
        auto* update = s.f.host->top()->findChild<QAbstractButton*>("AlertUPDATEButton");
        QVERIFY(update);
        // The notice offers no cancel button, only UPDATE.
        QVERIFY(!s.f.host->top()->findChild<QAbstractButton*>("AlertCANCELButton"));
        update->click();
        settle();
        QCOMPARE(dynamic_cast<RecordingUrlLauncher&>(s.f.read()(urlLauncherProvider)).opened.size(), 1);
        QCOMPARE(openAlerts(s.f).size(), 1);
    }

    void phonesSkipTheVersionCheck()
    {
        // The lookup would report outdated, yet on Android the chooser opens and the file reaches
        // its prompt.
        UploadScene s(Platform::Android, true);
        s.f.files().setNextFiles({s.file("a.txt")});
        s.start();
        QVERIFY(*s.done);
        QCOMPARE(s.f.files().openCount(), 1);
        QCOMPARE(s.prompts().size(), 1);
    }

    void filesGoOneByOneTwoSecondsApartAlsoAfterTheLast()
    {
        UploadScene s;
        s.f.files().setNextFiles({s.file("a.txt"), s.file("b.txt"), s.file("c.txt")});
        s.start();
        // For each file, 1999 ms after its hand-over the next file has not gone and the action has
        // not ended. The one further millisecond completes the 2 s pause. In the third round this
        // same pause comes after the last file, so done turns true only after three full pauses.
        for (int handed = 1; handed <= 3; ++handed) {
            QTRY_COMPARE(s.prompts().size(), handed);
            s.f.clock.advance(1999ms);
            settle();
            QCOMPARE(s.prompts().size(), handed);
            QVERIFY(!*s.done);
            s.f.clock.advance(1ms);
        }
        QTRY_VERIFY(*s.done);
    }

    void aTooLargeFileShowsItsErrorAndTheOthersGoOn()
    {
        UploadScene s;
        // The middle file is 100 000 001 bytes, which the action refuses with its size alert. The
        // smaller files on each side still go.
        s.f.files().setNextFiles({s.file("a.txt"), s.file("big.bin", 100'000'001), s.file("c.txt")});
        s.start();
        // Three rounds of settle and one pause each carry the action through all three turns.
        for (int i = 0; i < 3; ++i) {
            settle();
            s.f.clock.advance(kUploadPause);
        }
        QTRY_VERIFY(*s.done);
        // Two prompts, one each for a.txt and c.txt; the oversized file got none.
        QCOMPARE(s.prompts().size(), 2);
        QCOMPARE(openAlerts(s.f), QStringList{"Error: File too large, maximum of 100MB allowed."});
    }

    // A chosen file that is gone (deleted while the one before it went) or is no file at all
    // by its turn is named in an alert, and the files after it still go.
    void aFileThatCannotBeReadIsShownAndTheOthersGoOn_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("deleted meanwhile") << false;
        QTest::newRow("a folder by now") << true;
    }
    void aFileThatCannotBeReadIsShownAndTheOthersGoOn()
    {
        QFETCH(bool, folder);
        UploadScene s;
        const QString gone = s.file("b.txt");
        s.f.files().setNextFiles({s.file("a.txt"), gone, s.file("c.txt")});
        s.start();
        // b.txt is removed only after a.txt's prompt, while a.txt's pause is running, so it was
        // readable when chosen.
        QTRY_COMPARE(s.prompts().size(), 1);
        QVERIFY(QFile::remove(gone));
        // In the folder row, a directory takes the removed file's path, so the path exists but is
        // no file.
        if (folder) QVERIFY(QDir().mkdir(gone));
        for (int i = 0; i < 3; ++i) {
            s.f.clock.advance(kUploadPause);
            settle();
        }
        QTRY_VERIFY(*s.done);
        QCOMPARE(s.prompts().size(), 2);
        // The alert names the file by name and the missing path in full. It is the only alert, so
        // c.txt went without one.
        QCOMPARE(openAlerts(s.f), QStringList{"Error: Could not upload b.txt: Cannot find file " + gone});
    }

    // A lookup that fails while the action waits for it lets the upload go, counting the
    // build as current, and the next action asks the store again instead of holding on to
    // the failure; its answer then counts.
    void aFailedVersionLookupLetsTheUploadGoAndIsAskedAgain()
    {
        // The counter is shared so it outlives the lambda copies. The first lookup waits 1 s on
        // the fake clock and then throws; every later lookup answers outdated.
        auto lookups = std::make_shared<int>(0);
        UploadScene s(Platform::Linux, [lookups](Reader read) -> QCoro::Task<bool> {
            if (++*lookups > 1) co_return true;
            co_await read(clockProvider).delay(1s); // the store takes its time, then fails
            throw FormatError(QStringLiteral("Not a decimal integer: \"x\""));
        });
        s.f.files().setNextFiles({s.file("a.txt")});
        s.start();
        // The action is parked on the lookup's delay, so no chooser has opened yet.
        QVERIFY(!*s.done);
        QCOMPARE(s.f.files().openCount(), 0);
        // Declares the warning the failure logs, so QTest expects it instead of printing it as
        // unexpected output.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The version lookup failed:"));
        // Ends the lookup's delay; the lookup then throws and the action goes on as if the build
        // were current.
        s.f.clock.advance(1s);
        QTRY_VERIFY(*s.done);
        QCOMPARE(*lookups, 1);
        QCOMPARE(s.f.files().openCount(), 1);
        QCOMPARE(s.prompts().size(), 1);
        QVERIFY(openAlerts(s.f).isEmpty());

        // Second action in the same scene: the lookup runs again (count 2) and answers outdated.
        // The notice shows and openCount stays 1, so the chooser did not open a second time.
        s.f.files().setNextFiles({s.file("b.txt")});
        s.start();
        QTRY_VERIFY(*s.done);
        QCOMPARE(*lookups, 2);
        QCOMPARE(openAlerts(s.f), QStringList{"App out of Date: Please update your App"});
        QCOMPARE(s.f.files().openCount(), 1);
    }

    void anUnknownSharedVaultStopsTheWholeChoiceOnce()
    {
        UploadScene s;
        // The route names a vault key that sharedVaultProvider does not hold.
        s.navigator->setLocation("/vaultFilesystem/missingKey", {"vaultFilesystem"});
        s.f.files().setNextFiles({s.file("a.txt"), s.file("b.txt")});
        s.start();
        QTRY_VERIFY(*s.done);
        QCOMPARE(openAlerts(s.f), QStringList{"Shared Vault Error: Shared Vault doesn't exist"});
        QVERIFY(s.f.host->top()->findChild<QWidget*>("CreateButtonSharedVaultErrorKey"));
        // Neither of the two files reached a prompt, and the vault alert appears once for the
        // whole choice, not once per file.
        QVERIFY(s.prompts().isEmpty());
    }

    void theDestinationHoldsForTheWholeChoice()
    {
        UploadScene s;
        // A known vault whose publicKey matches the route below.
        const SharedVault vault({.mnemonic = "phrase", .publicKey = "vaultKey", .name = "Team"});
        s.f.read()(sharedVaultProvider).setState(AsyncValue<QList<SharedVault>>::data({vault}));
        s.navigator->setLocation("/vaultFilesystem/vaultKey", {"vaultFilesystem"});
        s.f.files().setNextFiles({s.file("a.txt"), s.file("b.txt")});
        s.start();
        QTRY_COMPARE(s.prompts().size(), 1);
        // The user moves to another vault's screen, one this device does not know, meanwhile.
        s.navigator->setLocation("/vaultFilesystem/otherKey", {"vaultFilesystem"});
        s.f.clock.advance(kUploadPause);
        // The second file still goes after the move. The page was switched to an unknown vault,
        // yet no vault error follows.
        QTRY_COMPARE(s.prompts().size(), 2);
        s.f.clock.advance(kUploadPause);
        QTRY_VERIFY(*s.done);
        QVERIFY(openAlerts(s.f).isEmpty());
    }

    void theCreateButtonAsksANonUnlockedUserToRegister_data()
    {
        QTest::addColumn<User>("user");
        QTest::addColumn<QString>("entry");
        // Four rows: both entries, each with a logged-out user and with a locked user.
        for (const char* entry : {"AddFilesButtonKey", "CreateSharedVaultKey"}) {
            QTest::addRow("logged out, %s", entry) << User::loggedOut() << QString(entry);
            QTest::addRow("locked, %s", entry) << User::locked({"ann"}) << QString(entry);
        }
    }
    void theCreateButtonAsksANonUnlockedUserToRegister()
    {
        QFETCH(User, user);
        QFETCH(QString, entry);
        ScreenFixture f;
        f.auth().setState(user);
        auto* dial = f.add(new SpeedDialCreateButton(f.read()));
        QCOMPARE(dial->objectName(), "speedDialCreateKey");
        // The dial starts folded; one click opens its overlay.
        QVERIFY(!dial->isOpen());
        dial->click();
        QVERIFY(dial->isOpen());
        auto* button = dial->overlay()->findChild<QAbstractButton*>(entry);
        QVERIFY(button);
        button->click();
        settle();
        // Choosing an entry folds the dial before the prompt shows.
        QVERIFY(!dial->isOpen());
        QCOMPARE(openRegisterPrompts(f), QStringList{SpeedDialCreateButton::kRegisterBody});
        // The file chooser never opens for a user who is not unlocked.
        QCOMPARE(f.files().openCount(), 0);
    }

    void theDialOpensUpwardsAndFoldsOnEscapeOrATapOutside()
    {
        ScreenFixture f;
        auto* dial = f.add(new SpeedDialCreateButton(f.read()));
        dial->click();
        // The overlay holds exactly two buttons: the two entries.
        const QList<QAbstractButton*> entries = dial->overlay()->findChildren<QAbstractButton*>();
        QCOMPARE(entries.size(), 2);
        auto* vault = dial->overlay()->findChild<QAbstractButton*>("CreateSharedVaultKey");
        auto* files = dial->overlay()->findChild<QAbstractButton*>("AddFilesButtonKey");
        QCOMPARE(vault->text(), "CREATE VAULT");
        QCOMPARE(files->text(), "ADD FILES");
        // The entries stack upwards. The vault entry is above the files entry, and the files entry
        // is above the dial's own top edge, measured in the coordinates of the overlay's parent.
        QVERIFY(vault->geometry().bottom() < files->geometry().top());
        QVERIFY(files->geometry().bottom() < dial->mapTo(dial->overlay()->parentWidget(), QPoint(0, 0)).y());
        // Escape sent to an entry folds the dial.
        QTest::keyClick(files, Qt::Key_Escape);
        QVERIFY(!dial->isOpen());
        dial->click();
        // The point (5, 5) on the overlay is away from both entries, so the click counts as a tap
        // outside.
        QTest::mouseClick(dial->overlay(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!dial->isOpen());
    }

    // While open, Tab goes round the entries and the button, never to the page under the
    // layer; Escape, or a choice and then its prompt, gives the focus back to the button.
    void theOpenDialKeepsTheFocus()
    {
        ScreenFixture f;
        f.auth().setState(User::loggedOut());
        auto* under = f.add(new QLineEdit);
        auto* dial = f.add(new SpeedDialCreateButton(f.read()));
        // Reports the focused widget's object name, or "none" when nothing has focus.
        auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"; };
        dial->setFocus(Qt::TabFocusReason);
        // Return on the focused dial opens it and puts the focus on the ADD FILES entry first.
        QTest::keyClick(dial, Qt::Key_Return);
        QVERIFY(dial->isOpen());
        QStringList visited{focused()};
        // Trace: Tab goes from ADD FILES to the dial, to CREATE VAULT, back to ADD FILES, then to
        // the dial. Backtab returns to ADD FILES. The cycle holds three stops and never reaches
        // the line edit.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(focused());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        visited.append(focused());
        QCOMPARE(visited, (QStringList{"AddFilesButtonKey", "speedDialCreateKey", "CreateSharedVaultKey",
                                       "AddFilesButtonKey", "speedDialCreateKey", "AddFilesButtonKey"}));
        QVERIFY(!under->hasFocus());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!dial->isOpen());
        QCOMPARE(QApplication::focusWidget(), dial);

        QTest::keyClick(dial, Qt::Key_Return);
        // Return on the vault entry chooses it. For this logged-out user that raises the register
        // prompt.
        QTest::keyClick(dial->overlay()->findChild<QAbstractButton*>("CreateSharedVaultKey"), Qt::Key_Return);
        settle();
        QCOMPARE(openRegisterPrompts(f), QStringList{SpeedDialCreateButton::kRegisterBody});
        closeOverlays(f);
        QCOMPARE(QApplication::focusWidget(), dial);
    }
};

QTEST_MAIN(UploadActionTest)
#include "test_upload_action.moc"
