/*
 * Exercises the hive-backed storage service against stores kept in a temporary directory, checking
 * both what its calls return and what they leave in the underlying named boxes. Each test gets a
 * fresh directory and a new provider container, and restart() swaps the container for another over
 * the same directory, so later reads must come back from disk. Tests mix service calls with direct
 * box reads and writes through the package provider, which pins down the stored forms: the
 * "!username" list, "!anon" global settings, and "tmp_" keys. On Unix, a file size cap makes
 * writes fail so the test can check that saved accounts are left as they were.
 */
#include "platform/store/hive_package.h"
#include "services/hive_service.h"
#include "state/user_device_settings_provider.h"
#include "support/await_task.h"
#include "support/file_contents.h"
#include "support/file_size_limit.h"
#include "support/store_override.h"
#include "utils/exceptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;
using vandrel::test::awaitTask;

class HiveServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so it is destroyed first and the container lets go of its stores before
    // the temporary directory is removed.
    std::unique_ptr<ProviderContainer> c_;

    HiveService& hive() { return c_->read(hiveServiceProvider); }
    // Opens the named box through the same package the service uses and waits for it, so tests can
    // inspect or plant raw stored values.
    std::shared_ptr<Box> box(const QString& name) { return awaitTask(c_->read(hivePackageProvider).openBox(name)); }

    // A new process on the same device: the stores are read back from disk.
    void restart()
    {
        // Resetting before building the next container means the old one is gone before the new
        // one opens the same directory, so two containers never hold the same stores at once.
        c_.reset();
        // The override points every store at the test's directory instead of the real device
        // location.
        c_ = std::make_unique<ProviderContainer>(std::vector<Override>{test::storeIn(dir_->path())});
    }

private slots:
    void init()
    {
        // A new directory per test keeps stores from leaking between tests; restart() then builds
        // the container over it.
        dir_ = std::make_unique<QTemporaryDir>();
        restart();
    }
    // Drops the container while dir_ still exists, so its stores close before the next init()
    // replaces the directory.
    void cleanup() { c_.reset(); }

    // Reading defaults also persists them: a user's settings as a map keyed by username, and the
    // global settings as JSON text under "!anon".
    void freshDeviceGivesDefaultsAndWritesThem()
    {
        QCOMPARE(awaitTask(hive().readUsernames()), QStringList());
        const UserDeviceSettings settings = awaitTask(hive().readUserDeviceSettings(QStringLiteral("alice")));
        QCOMPARE(settings, UserDeviceSettings());
        QCOMPARE(box(QStringLiteral("localSettings"))->get(QStringLiteral("alice")),
                 BoxValue(BoxMap{{QStringLiteral("showToolTips"), true},
                                 {QStringLiteral("biometrics"), QStringLiteral("off")}}));

        QCOMPARE(awaitTask(hive().getGlobalDeviceSettings()), GlobalDeviceSettings());
        QCOMPARE(box(QStringLiteral("localSettings"))->get(QStringLiteral("!anon")),
                 BoxValue(QStringLiteral("{\"isFirstOpen\":true,\"hideCreateSuccess\":false}")));
    }

    // Caching alice, bob, then alice again gives ["alice","bob"], so a repeat updates the phrase
    // without moving or duplicating the name.
    void usernameListKeepsOrderInBothForms()
    {
        awaitTask(hive().writeUsernameAndEncryptedMnemonic(QStringLiteral("alice"), QStringLiteral("enc-a")));
        awaitTask(hive().writeUsernameAndEncryptedMnemonic(QStringLiteral("bob"), QStringLiteral("enc-b")));
        awaitTask(hive().writeUsernameAndEncryptedMnemonic(QStringLiteral("alice"), QStringLiteral("enc-a2")));
        auto mnemonic = box(QStringLiteral("mnemonic"));
        // After writes, the list is stored as a string list.
        QCOMPARE(mnemonic->get(QStringLiteral("!username")),
                 BoxValue(QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
        QCOMPARE(awaitTask(hive().readEncryptedMnemonic(QStringLiteral("alice"))), QStringLiteral("enc-a2"));

        awaitTask(hive().deleteUsernameAndMnemonic(QStringLiteral("alice")));
        // After a delete, the list is stored as JSON text, and readUsernames reads both forms.
        QCOMPARE(mnemonic->get(QStringLiteral("!username")), BoxValue(QStringLiteral("[\"bob\"]")));
        QCOMPARE(awaitTask(hive().readUsernames()), QStringList{QStringLiteral("bob")});
        QCOMPARE(awaitTask(hive().readEncryptedMnemonic(QStringLiteral("alice"))), std::nullopt);

        // Confirms the delete and the remaining phrase were persisted, not only held in memory.
        restart();
        QCOMPARE(awaitTask(hive().readUsernames()), QStringList{QStringLiteral("bob")});
        QCOMPARE(awaitTask(hive().readEncryptedMnemonic(QStringLiteral("bob"))), QStringLiteral("enc-b"));
    }

#ifdef Q_OS_UNIX
    // The writes of the saved accounts are awaited and whole: when the disk refuses them (with
    // room for no frame, or for part of the change), the call fails and the saved accounts are
    // as they were, in memory and on disk.
    void refusedAccountWritesFailAndChangeNothing_data()
    {
        // The operation column selects which account write to attempt, and roomForOneFrame decides
        // whether the disk has room for exactly one frame or for nothing.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("roomForOneFrame");
        QTest::newRow("caching a new account") << QStringLiteral("cache new") << false;
        QTest::newRow("caching a new account, room for its phrase") << QStringLiteral("cache new") << true;
        QTest::newRow("caching a saved account again") << QStringLiteral("cache again") << false;
        QTest::newRow("removing a saved account") << QStringLiteral("remove") << false;
        QTest::newRow("removing a saved account, room for the list") << QStringLiteral("remove") << true;
    }
    void refusedAccountWritesFailAndChangeNothing()
    {
        QFETCH(QString, operation);
        QFETCH(bool, roomForOneFrame);
        // Carol's phrase is a 40-character string of 'c', used both for the write and to size the
        // spare room.
        const QString carolsPhrase(40, QLatin1Char('c'));
        // The first frame of the write: the phrase when caching, the shorter list when removing.
        const Frame first = operation == QStringLiteral("remove")
                                ? Frame{QStringLiteral("!username"), QStringLiteral("[\"bob\"]")}
                                : Frame{QStringLiteral("carol"), carolsPhrase};
        // With zero spare bytes the file cannot grow at all. Otherwise exactly the first frame
        // fits, so the write is refused part-way through.
        const qint64 spareBytes = roomForOneFrame ? encodeFrame(first).size() : 0;
        awaitTask(hive().writeUsernameAndEncryptedMnemonic(QStringLiteral("alice"), QStringLiteral("enc-a")));
        awaitTask(hive().writeUsernameAndEncryptedMnemonic(QStringLiteral("bob"), QStringLiteral("enc-b")));
        const QString store = dir_->filePath(QStringLiteral("mnemonic.hive"));
        const QByteArray before = test::contentsOf(store);
        QString failure;
        {
            // The limit lives only in this block, so it is lifted before the checks and the
            // restarts below.
            const test::FileSizeLimit full(before.size() + spareBytes);
            try {
                if (operation == QStringLiteral("cache new"))
                    awaitTask(hive().writeUsernameAndEncryptedMnemonic(QStringLiteral("carol"), carolsPhrase));
                else if (operation == QStringLiteral("cache again"))
                    awaitTask(
                        hive().writeUsernameAndEncryptedMnemonic(QStringLiteral("alice"), QStringLiteral("enc-a2")));
                else
                    awaitTask(hive().deleteUsernameAndMnemonic(QStringLiteral("alice")));
            } catch (const Exception& e) {
                failure = e.message();
            }
        }
        // The failure must surface as an Exception whose message begins "Could not write". A call
        // that silently succeeds leaves failure empty and fails here.
        QVERIFY2(failure.startsWith(QStringLiteral("Could not write")), qPrintable(failure));
        // The first pass checks the running container. The restart at the end of each pass makes
        // the second pass check what the disk holds. Both passes require the file bytes to equal
        // the earlier snapshot.
        for (int run = 0; run < 2; ++run) { // in memory, then read back from disk
            QCOMPARE(awaitTask(hive().readUsernames()), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
            QCOMPARE(awaitTask(hive().readEncryptedMnemonic(QStringLiteral("alice"))), QStringLiteral("enc-a"));
            QCOMPARE(awaitTask(hive().readEncryptedMnemonic(QStringLiteral("carol"))), std::nullopt);
            QCOMPARE(test::contentsOf(store), before);
            restart();
        }
    }
#endif

    // Start-up opens the stores that have a file, and creates none for those that have not.
    void openStoresOnDiskOpensOnlyThoseWithAFile()
    {
        // Writing to two boxes gives those two stores a file. The other three never get one.
        awaitTask(box(QStringLiteral("fullPaths"))->put(QStringLiteral("cid"), QStringLiteral("p")));
        awaitTask(box(QStringLiteral("mnemonic"))->put(QStringLiteral("!username"), QStringList{}));
        restart();
        // Runs on a fresh container, so any box found open was opened by this call and not by the
        // writes above.
        awaitTask(hive().openStoresOnDisk());
        const BoxEngine& engine = c_->read(hivePackageProvider);
        for (const char* name : {"mnemonic", "fullPaths"}) QVERIFY2(engine.isBoxOpen(QLatin1String(name)), name);
        for (const char* name : {"localSettings", "ipfsFiles", "user"})
            QVERIFY2(!engine.isBoxOpen(QLatin1String(name)), name);
        // Box names map to lowercase file names, each with a lock file, and no files appear for
        // the unopened stores.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"fullpaths.hive", "fullpaths.lock", "mnemonic.hive", "mnemonic.lock"}));
        // Opening intact stores leaves no damage notice.
        QCOMPARE(hive().takeDamageNotice(), QString());
    }

    void usernameJsonTextSkipsNonTexts()
    {
        // A JSON text list with a non-string entry: ["a",3,"b"] reads as a, b, with the number
        // dropped.
        awaitTask(box(QStringLiteral("mnemonic"))->put(QStringLiteral("!username"), QStringLiteral("[\"a\",3,\"b\"]")));
        QCOMPARE(awaitTask(hive().readUsernames()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // A stored integer is neither a list nor text, so reading the usernames throws TypeError.
        awaitTask(box(QStringLiteral("mnemonic"))->put(QStringLiteral("!username"), qint64(7)));
        QVERIFY_THROWS_EXCEPTION(TypeError, awaitTask(hive().readUsernames()));
    }

    void tentativePhraseLivesUnderItsOwnKey()
    {
        // A tentative phrase is stored under "tmp_" plus the username, apart from the saved
        // phrase.
        awaitTask(hive().writeTentativeMnemonic(QStringLiteral("alice"), QStringLiteral("enc-tmp")));
        QCOMPARE(box(QStringLiteral("mnemonic"))->get(QStringLiteral("tmp_alice")),
                 BoxValue(QStringLiteral("enc-tmp")));
        QCOMPARE(awaitTask(hive().readTentativeMnemonic(QStringLiteral("alice"))), QStringLiteral("enc-tmp"));
        QCOMPARE(awaitTask(hive().readEncryptedMnemonic(QStringLiteral("alice"))), std::nullopt);
        awaitTask(hive().deleteTentativeMnemonic(QStringLiteral("alice")));
        QCOMPARE(awaitTask(hive().readTentativeMnemonic(QStringLiteral("alice"))), std::nullopt);
    }

    // Rows map the stored "biometrics" name to a ToggleState. An unknown name or a missing field
    // reads as inActive.
    void storedSettingsAreReadLeniently_data()
    {
        QTest::addColumn<BoxValue>("stored");
        QTest::addColumn<int>("biometrics");
        QTest::newRow("on") << BoxValue(BoxMap{{QStringLiteral("showToolTips"), false},
                                               {QStringLiteral("biometrics"), QStringLiteral("on")}})
                            << int(ToggleState::on);
        QTest::newRow("unknown name") << BoxValue(BoxMap{{QStringLiteral("showToolTips"), true},
                                                         {QStringLiteral("biometrics"), QStringLiteral("maybe")}})
                                      << int(ToggleState::inActive);
        QTest::newRow("absent") << BoxValue(BoxMap{{QStringLiteral("showToolTips"), true}})
                                << int(ToggleState::inActive);
    }
    void storedSettingsAreReadLeniently()
    {
        QFETCH(BoxValue, stored);
        QFETCH(int, biometrics);
        awaitTask(box(QStringLiteral("localSettings"))->put(QStringLiteral("alice"), stored));
        QCOMPARE(int(awaitTask(hive().readUserDeviceSettings(QStringLiteral("alice"))).biometrics()), biometrics);
    }

    // Unlike biometrics, showToolTips has no fallback, so its absence makes the read throw
    // TypeError.
    void settingsWithoutShowToolTipsFail()
    {
        awaitTask(box(QStringLiteral("localSettings"))
                      ->put(QStringLiteral("alice"), BoxMap{{QStringLiteral("biometrics"), QStringLiteral("on")}}));
        QVERIFY_THROWS_EXCEPTION(TypeError, awaitTask(hive().readUserDeviceSettings(QStringLiteral("alice"))));
    }

    void toggleAndListenKeepTheEntryCurrent()
    {
        // Listening fills alice's provider entry, starting from the default settings written on
        // first read.
        awaitTask(listenToUserDeviceSettings(c_->reader(), QStringLiteral("alice")));
        auto& entry = c_->read(userDeviceSettingsProvider(QStringLiteral("alice")));
        QCOMPARE(entry.value(), UserDeviceSettings());
        awaitTask(hive().toggleBiometrics(ToggleState::on, QStringLiteral("alice")));
        // QTRY_COMPARE polls because the entry may update after the toggle task completes.
        QTRY_COMPARE(entry.value()->biometrics(), ToggleState::on);
        QVERIFY(entry.value()->showToolTips());
        // No listener was started for bob, so his entry stays empty.
        QCOMPARE(c_->read(userDeviceSettingsProvider(QStringLiteral("bob"))).value(), std::nullopt);
    }

    void globalSettingsRoundTrip()
    {
        const GlobalDeviceSettings hidden({.isFirstOpen = false, .hideCreateSuccess = true});
        awaitTask(hive().writeGlobalDeviceSettings(hidden));
        QCOMPARE(awaitTask(hive().getGlobalDeviceSettings()), hidden);
    }

    // Records are keyed by reqId. "b-req" is put first, but reads return them in key order, so
    // "a-req" comes first.
    void legacyFileRecordsAreReadInKeyOrderAndCleared()
    {
        const UploadedFile later({.reqId = QStringLiteral("b-req"), .cid = QStringLiteral("cid-b")});
        const UploadedFile earlier({.reqId = QStringLiteral("a-req"), .cid = QStringLiteral("cid-a")});
        auto files = box(QStringLiteral("ipfsFiles"));
        awaitTask(files->put(QStringLiteral("b-req"), BoxValue::fromJson(IpfsFile(later).toJson())));
        awaitTask(files->put(QStringLiteral("a-req"), BoxValue::fromJson(IpfsFile(earlier).toJson())));
        // Restarting makes the read come from the file rather than from the boxes this test just
        // wrote.
        restart();
        QCOMPARE(awaitTask(hive().getAllIpfsFiles()), (QList<IpfsFile>{IpfsFile(earlier), IpfsFile(later)}));

        // Becoming unlocked after an SMS code starts the clearing twice at once.
        awaitTask(hive().deleteAllIpfsFiles());
        // Clearing an already cleared store must not throw.
        awaitTask(hive().deleteAllIpfsFiles());
        // QTRY_VERIFY polls because the file's removal may finish after the clearing task has
        // returned.
        QTRY_VERIFY(!QFile::exists(dir_->filePath(QStringLiteral("ipfsfiles.hive"))));
        QCOMPARE(awaitTask(hive().getAllIpfsFiles()), QList<IpfsFile>());
    }

    void fullPathLookupNeverFails()
    {
        // An unknown id gives the empty record, not an error.
        QCOMPARE(awaitTask(hive().getFullPathById(QStringLiteral("missing"))), LocalDBFullpath({}));
        awaitTask(
            box(QStringLiteral("fullPaths"))
                ->put(QStringLiteral("cid1"), BoxMap{{QStringLiteral("cid"), QStringLiteral("cid1")},
                                                     {QStringLiteral("fullPath"), QStringLiteral("/docs/a.pdf")}}));
        QCOMPARE(awaitTask(hive().getFullPathById(QStringLiteral("cid1"))).fullPath(), QStringLiteral("/docs/a.pdf"));
        awaitTask(hive().deleteFullPath(QStringLiteral("cid1")));
        QCOMPARE(awaitTask(hive().getFullPathById(QStringLiteral("cid1"))), LocalDBFullpath({}));

        // Even a store that cannot be opened gives the empty record.
        c_.reset();
        // Built without the store override that points at the test directory.
        c_ = std::make_unique<ProviderContainer>();
        QCOMPARE(awaitTask(hive().getFullPathById(QStringLiteral("cid1"))), LocalDBFullpath({}));
    }

    void unawaitedPutIsVisibleAtOnce()
    {
        // The task is kept, not awaited, so the get below runs before the write has been waited
        // on.
        auto write = hive().writeTentativeMnemonic(QStringLiteral("bob"), QStringLiteral("enc"));
        // The value is already visible in the box, so put updates memory before its write
        // completes.
        QCOMPARE(box(QStringLiteral("mnemonic"))->get(QStringLiteral("tmp_bob")), BoxValue(QStringLiteral("enc")));
        // Waiting here lets the write finish before cleanup() destroys the container.
        awaitTask(std::move(write));
    }

    void deleteLoggedInUserRemovesTheCachedRecord()
    {
        // The logged-in user is cached under the "cachedUser" key of the "user" box.
        awaitTask(box(QStringLiteral("user"))->put(QStringLiteral("cachedUser"), QStringLiteral("{}")));
        awaitTask(hive().deleteLoggedInUser());
        // After deletion the key reads back as a null value.
        QVERIFY(box(QStringLiteral("user"))->get(QStringLiteral("cachedUser")).isNull());
    }
};

// Runs the tests with a non-GUI Qt application, which supplies the event loop that the tasks and
// QTRY checks rely on.
QTEST_GUILESS_MAIN(HiveServiceTest)
#include "test_hive_service.moc"
