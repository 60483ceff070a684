#include "platform/store/box_engine.h"
#include "platform/store/box_error.h"
#include "support/await_task.h"
#include "support/file_contents.h"
#include "support/file_mode.h"
#include "support/log_capture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace vandrel;
using vandrel::test::awaitTask;

Q_DECLARE_METATYPE(vandrel::BoxValue)

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray put(const QString& key, const BoxValue& value)
{
    return encodeFrame(Frame{key, value});
}

// A frame whose key type byte is 2, under a checksum that holds.
QByteArray undecodableFrame()
{
    QByteArray frame = put(QStringLiteral("x"), 1);
    frame[4] = 0x02;
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(frame.constData()), uInt(frame.size() - 4)));
    qToLittleEndian(crc, frame.data() + frame.size() - 4);
    return frame;
}

template <typename Exception>
QString failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

#ifdef Q_OS_UNIX
// Makes every write past `bytes` in any file of this process fail, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};
#endif

} // namespace

class BoxTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<BoxEngine> engine_;
    // The console lines of the test, for the lines the engine must (or must not) print.
    std::optional<test::LogCapture> console_;
    const QStringList& console() const { return console_->lines(); }

    QString path(const QString& file) const { return dir_.filePath(file); }
    std::shared_ptr<Box> open(const QString& name = QStringLiteral("box")) { return awaitTask(engine_->openBox(name)); }
    std::shared_ptr<Box> reopen(const std::shared_ptr<Box>& box)
    {
        awaitTask(box->close());
        return open(box->name());
    }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files)) QFile::remove(path(name));
        engine_ = std::make_unique<BoxEngine>();
        engine_->init(dir_.path());
        console_.emplace();
    }
    void cleanup()
    {
        console_.reset();
        engine_.reset();
    }

    void putAndDeleteAppendTheKnownFrames()
    {
        auto box = open();
        awaitTask(box->put(QStringLiteral("k"), QStringLiteral("v")));
        QCOMPARE(test::contentsOf(path("box.hive")).toHex(' '),
                 QByteArray("11 00 00 00 01 01 6b 04 01 00 00 00 76 b0 8a 12 2b"));
        awaitTask(box->deleteKey(QStringLiteral("k")));
        QCOMPARE(test::contentsOf(path("box.hive")).mid(17).toHex(' '), QByteArray("0b 00 00 00 01 01 6b 22 68 d2 5d"));
        QCOMPARE(box->length(), 0);
        QCOMPARE(box->deletedCount(), 1);

        box = reopen(box);
        QCOMPARE(box->length(), 0);
        QCOMPARE(box->deletedCount(), 1);
    }

    void deletingAbsentKeysWritesNothing()
    {
        auto box = open();
        awaitTask(box->put(QStringLiteral("a"), 1));
        const QByteArray before = test::contentsOf(path("box.hive"));
        awaitTask(box->deleteKey(QStringLiteral("zz")));
        awaitTask(box->deleteAll({QStringLiteral("x"), QStringLiteral("y")}));
        QCOMPARE(test::contentsOf(path("box.hive")), before);
        QCOMPARE(box->deletedCount(), 0);
    }

    void putAllWritesOneFramePerPairInOrder()
    {
        auto box = open();
        awaitTask(box->putAll({{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}}));
        QCOMPARE(test::contentsOf(path("box.hive")), put(QStringLiteral("b"), 1) + put(QStringLiteral("a"), 2));
    }

    void laterFramesOverrideAndKeysListInStoreOrder()
    {
        const QString emoji = QStringLiteral("\U0001F600"); // UTF-16 D83D DE00
        const QString tilde = QStringLiteral("\uFF5E");     // one unit, above D83D
        writeFile(path("box.hive"), put(QStringLiteral("b"), 1) + encodeFrame(Frame{BoxKey(7u), BoxValue(true)}) +
                                        put(QStringLiteral("a"), 2) + put(QStringLiteral("b"), 3) + put(tilde, 4) +
                                        put(emoji, 5) + encodeFrame(Frame{QStringLiteral("a"), std::nullopt}) +
                                        encodeFrame(Frame{BoxKey(2u), BoxValue()}));
        auto box = open();
        QCOMPARE(box->keys(), (QList<BoxKey>{BoxKey(2u), BoxKey(7u), QStringLiteral("b"), emoji, tilde}));
        QCOMPARE(box->values(), (QList<BoxValue>{BoxValue(), true, 3, 5, 4}));
        QCOMPARE(box->get(QStringLiteral("b")), BoxValue(3));
        QCOMPARE(box->get(QStringLiteral("a")), BoxValue());
        // "b" replaced once and "a" removed once; the delete frame itself does not count.
        QCOMPARE(box->deletedCount(), 2);
        QVERIFY(!console().contains(QStringLiteral("Recovering corrupted box.")));
    }

    void damagedTailIsCutOff_data()
    {
        QTest::addColumn<int>("damagedFrame");
        QTest::addColumn<bool>("dropLastByte");
        QTest::newRow("last frame lacks its last byte") << 2 << true;
        QTest::newRow("flipped byte in the first of three") << 0 << false;
        QTest::newRow("flipped byte in the middle frame") << 1 << false;
    }
    void damagedTailIsCutOff()
    {
        QFETCH(int, damagedFrame);
        QFETCH(bool, dropLastByte);
        const QList<QByteArray> frames{put(QStringLiteral("a"), 1), put(QStringLiteral("b"), 2),
                                       put(QStringLiteral("c"), 3)};
        QByteArray file = frames.join();
        qint64 damageAt = 0;
        for (int i = 0; i < damagedFrame; ++i) damageAt += frames[i].size();
        if (dropLastByte)
            file.chop(1);
        else
            file[damageAt + 8] = char(file[damageAt + 8] ^ 0x40);
        writeFile(path("box.hive"), file);

        auto box = open();
        QCOMPARE(box->length(), damagedFrame);
        QCOMPARE(console().count(QStringLiteral("Recovering corrupted box.")), 1);
        QCOMPARE(test::contentsOf(path("box.hive")), file.left(damageAt));

        console_->clear();
        box = reopen(box);
        QCOMPARE(box->length(), damagedFrame);
        QVERIFY(!console().contains(QStringLiteral("Recovering corrupted box.")));
        // New frames go where the damage was.
        awaitTask(box->put(QStringLiteral("d"), 4));
        QCOMPARE(test::contentsOf(path("box.hive")), file.left(damageAt) + put(QStringLiteral("d"), 4));
    }

    void undecodableFrameFailsTheOpenAndCutsNothing()
    {
        const QByteArray file = put(QStringLiteral("a"), 1) + undecodableFrame() + put(QStringLiteral("c"), 3);
        writeFile(path("box.hive"), file);

        for (int attempt = 0; attempt < 2; ++attempt) { // the failed open released its lock
            QCOMPARE(failureOf<FormatError>([&] { open(); }),
                     QStringLiteral("Unsupported key type. Frame might be corrupted."));
            QVERIFY(!engine_->isBoxOpen(QStringLiteral("box")));
        }
        QCOMPARE(test::contentsOf(path("box.hive")), file);
        QVERIFY(!console().contains(QStringLiteral("Recovering corrupted box.")));
        QVERIFY(!QFile::exists(path("box.lock")));
    }

    void storeFileWinsOverACompactionFile()
    {
        writeFile(path("box.hive"), put(QStringLiteral("from"), QStringLiteral("store")));
        writeFile(path("box.hivec"), put(QStringLiteral("from"), QStringLiteral("compaction")));
        auto box = open();
        QCOMPARE(box->get(QStringLiteral("from")), BoxValue(QStringLiteral("store")));
        QVERIFY(!QFile::exists(path("box.hivec")));
        QVERIFY(!console().contains(QStringLiteral("Restoring compacted file.")));
    }

    void loneCompactionFileBecomesTheStoreFile()
    {
        const QByteArray compacted = put(QStringLiteral("from"), QStringLiteral("compaction"));
        writeFile(path("box.hivec"), compacted);
        auto box = open();
        QCOMPARE(box->get(QStringLiteral("from")), BoxValue(QStringLiteral("compaction")));
        QCOMPARE(console().count(QStringLiteral("Restoring compacted file.")), 1);
        QVERIFY(!QFile::exists(path("box.hivec")));
        QCOMPARE(test::contentsOf(path("box.hive")), compacted);
    }

    void compactionStartsWhenEnoughIsDead_data()
    {
        QTest::addColumn<int>("liveKeys");
        QTest::addColumn<int>("replacements");
        QTest::addColumn<bool>("compacted");
        QTest::newRow("one key, 60 replacements") << 1 << 60 << false;
        QTest::newRow("one key, 61 replacements") << 1 << 61 << true;
        QTest::newRow("61 dead of 500 live: ratio too low") << 500 << 61 << false;
        QTest::newRow("61 dead of 400 live") << 400 << 61 << true;
    }
    void compactionStartsWhenEnoughIsDead()
    {
        QFETCH(int, liveKeys);
        QFETCH(int, replacements);
        QFETCH(bool, compacted);
        auto box = open();
        QList<std::pair<BoxKey, BoxValue>> all;
        for (int i = 0; i < liveKeys; ++i) all.append({QStringLiteral("key%1").arg(i), i});
        awaitTask(box->putAll(all));
        for (int i = 1; i <= replacements; ++i)
            awaitTask(box->put(QStringLiteral("key0"), QStringLiteral("value %1").arg(i)));

        const QByteArray lastFrame = put(QStringLiteral("key0"), QStringLiteral("value %1").arg(replacements));
        if (compacted) {
            QCOMPARE(box->deletedCount(), 0);
            QVERIFY(test::contentsOf(path("box.hive")).endsWith(lastFrame));
            qint64 liveBytes = 0;
            for (const auto& [key, value] : box->entries()) liveBytes += encodeFrame(Frame{key, value}).size();
            QCOMPARE(QFileInfo(path("box.hive")).size(), liveBytes);
        } else {
            QCOMPARE(box->deletedCount(), replacements);
        }
        box = reopen(box);
        QCOMPARE(box->get(QStringLiteral("key0")), BoxValue(QStringLiteral("value %1").arg(replacements)));
        QCOMPARE(box->length(), liveKeys);
    }

    void compactionWhenNothingIsLeftEmptiesTheFile()
    {
        auto box = open();
        QList<BoxKey> keys;
        for (int i = 0; i < 61; ++i) {
            keys.append(QStringLiteral("key%1").arg(i));
            awaitTask(box->put(keys.last(), i));
        }
        awaitTask(box->deleteAll(keys));
        QCOMPARE(QFileInfo(path("box.hive")).size(), 0);
        QCOMPARE(box->deletedCount(), 0);
    }

    // Many writes with compactions between them: the file must always give back exactly the
    // contents in memory, which fails if a compaction copies a frame from a wrong offset.
    void compactionsKeepEveryLiveValue()
    {
        auto box = open();
        QRandomGenerator random(20240611);
        std::map<QString, BoxValue> model;
        int compactions = 0;
        for (int i = 0; i < 3000; ++i) {
            const QString key = QStringLiteral("key%1").arg(random.bounded(25));
            const int before = box->deletedCount();
            if (random.bounded(5) == 0) {
                awaitTask(box->deleteKey(key));
                model.erase(key);
            } else {
                const BoxValue value = random.bounded(2) ? BoxValue(QString(random.bounded(300), QLatin1Char('x')))
                                                         : BoxValue(BoxMap{{QStringLiteral("i"), i}});
                awaitTask(box->put(key, value));
                model[key] = value;
            }
            if (box->deletedCount() < before) ++compactions;
        }
        QVERIFY(compactions > 10);
        box = reopen(box);
        QCOMPARE(box->length(), int(model.size()));
        for (const auto& [key, value] : model) QCOMPARE(box->get(key), value);
    }

    void compactOfAShortFileFailsAndChangesNothing()
    {
        auto box = open();
        for (int i = 0; i < 10; ++i) awaitTask(box->put(QStringLiteral("key%1").arg(i % 4), i));
        QFile file(path("box.hive"));
        QVERIFY(file.resize(file.size() - 3)); // someone else cut the file
        const QByteArray shortened = test::contentsOf(path("box.hive"));
        const int dead = box->deletedCount();

        QCOMPARE(failureOf<BoxError>([&] { awaitTask(box->compact()); }),
                 QStringLiteral("Could not compact box: Unexpected EOF."));
        QCOMPARE(test::contentsOf(path("box.hive")), shortened);
        QCOMPARE(box->deletedCount(), dead);
        QVERIFY(!QFile::exists(path("box.hivec")));

        // No automatic compaction until the store is opened again.
        for (int i = 0; i < 70; ++i) awaitTask(box->put(QStringLiteral("key0"), i));
        QCOMPARE(box->deletedCount(), dead + 70);
    }

    void refusedAppendIsUndone_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("spareBytes");
        QTest::newRow("put of a new key") << QStringLiteral("new") << 0;
        QTest::newRow("put over a key") << QStringLiteral("replace") << 0;
        QTest::newRow("delete") << QStringLiteral("delete") << 0;
        QTest::newRow("several frames, part written") << QStringLiteral("several") << 20;
    }
    void refusedAppendIsUndone()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs RLIMIT_FSIZE");
#else
        QFETCH(QString, operation);
        QFETCH(int, spareBytes);
        auto box = open();
        awaitTask(box->putAll({{QStringLiteral("a"), QStringLiteral("first")}, {QStringLiteral("b"), 2}}));
        const QByteArray before = test::contentsOf(path("box.hive"));
        int events = 0;
        box->watch(this, [&](const BoxEvent&) { ++events; });

        QString failure;
        {
            FileSizeLimit limit(before.size() + spareBytes);
            failure = failureOf<BoxError>([&] {
                if (operation == QStringLiteral("new"))
                    awaitTask(box->put(QStringLiteral("c"), 3));
                else if (operation == QStringLiteral("replace"))
                    awaitTask(box->put(QStringLiteral("a"), QStringLiteral("second")));
                else if (operation == QStringLiteral("delete"))
                    awaitTask(box->deleteKey(QStringLiteral("a")));
                else
                    awaitTask(
                        box->putAll({{QStringLiteral("a"), QString(40, QLatin1Char('x'))}, {QStringLiteral("c"), 3}}));
            });
        }
        QVERIFY2(failure.startsWith(QStringLiteral("Could not write")), qPrintable(failure));
        QCOMPARE(box->get(QStringLiteral("a")), BoxValue(QStringLiteral("first")));
        QCOMPARE(box->get(QStringLiteral("b")), BoxValue(2));
        QVERIFY(!box->containsKey(QStringLiteral("c")));
        QCOMPARE(box->length(), 2);
        QCOMPARE(box->deletedCount(), 0);
        QCOMPARE(events, 0);
        QCOMPARE(test::contentsOf(path("box.hive")), before);

        // The store goes on from where the file stands.
        awaitTask(box->put(QStringLiteral("d"), 4));
        box = reopen(box);
        QCOMPARE(box->keys(), (QList<BoxKey>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
        QCOMPARE(box->get(QStringLiteral("a")), BoxValue(QStringLiteral("first")));
#endif
    }

    void keyOver255Utf8BytesIsRefusedBeforeAnythingChanges()
    {
        auto box = open();
        awaitTask(box->put(QStringLiteral("a"), 1));
        const QByteArray before = test::contentsOf(path("box.hive"));
        int events = 0;
        box->watch(this, [&](const BoxEvent&) { ++events; });
        const QString longKey(128, QChar(0x00E9)); // 256 bytes in UTF-8
        const QString message = failureOf<ArgumentError>([&] {
            awaitTask(box->putAll({{QStringLiteral("a"), 2}, {longKey, 3}}));
        });
        QCOMPARE(message, QStringLiteral("The key is 256 bytes long in UTF-8; a key may have at most 255."));
        QCOMPARE(box->get(QStringLiteral("a")), BoxValue(1));
        QCOMPARE(box->length(), 1);
        QCOMPARE(events, 0);
        QCOMPARE(test::contentsOf(path("box.hive")), before);
    }

    void everyKindSurvivesAReopen_data()
    {
        QTest::addColumn<BoxValue>("value");
        QTest::newRow("empty list of texts") << BoxValue(QStringList{});
        QTest::newRow("texts") << BoxValue(QStringList{QStringLiteral("x"), QStringLiteral("\U0001F600")});
        QTest::newRow("nested map") << BoxValue(BoxMap{
            {QStringLiteral("showToolTips"), true}, {QStringLiteral("inner"), BoxMap{{1, BoxList{BoxValue(), 2.5}}}}});
        QTest::newRow("bytes") << BoxValue(QByteArray("\x00\xff", 2));
        QTest::newRow("utc time") << BoxValue(QDateTime::fromMSecsSinceEpoch(1234567, Qt::UTC));
    }
    void everyKindSurvivesAReopen()
    {
        QFETCH(BoxValue, value);
        auto box = open();
        awaitTask(box->put(QStringLiteral("k"), value));
        box = reopen(box);
        QCOMPARE(box->get(QStringLiteral("k")), value);
        QCOMPARE(box->get(QStringLiteral("k")).kind(), value.kind());
    }

    void watchersHearEachChangeAfterIt()
    {
        auto box = open();
        QList<BoxEvent> ofA, ofAll;
        QList<BoxValue> seenInStore;
        box->watch(
            this,
            [&](const BoxEvent& e) {
                ofA.append(e);
                seenInStore.append(box->get(e.key));
            },
            BoxKey(QStringLiteral("a")));
        box->watch(this, [&](const BoxEvent& e) { ofAll.append(e); });
        awaitTask(box->put(QStringLiteral("a"), 1));
        awaitTask(box->put(QStringLiteral("b"), 2));
        awaitTask(box->deleteKey(QStringLiteral("a")));
        awaitTask(box->deleteKey(QStringLiteral("a"))); // absent: no change, no event

        QCOMPARE(ofA.size(), 2);
        QCOMPARE(ofA[0].value, BoxValue(1));
        QVERIFY(!ofA[0].deleted);
        QCOMPARE(ofA[1].value, BoxValue());
        QVERIFY(ofA[1].deleted);
        QCOMPARE(seenInStore, (QList<BoxValue>{1, BoxValue()}));
        QCOMPARE(ofAll.size(), 3);
        QCOMPARE(ofAll[1].key, BoxKey(QStringLiteral("b")));
    }

    void watchEndsWithItsContextAndWithTheStore()
    {
        auto box = open();
        int heard = 0;
        auto context = std::make_unique<QObject>();
        box->watch(context.get(), [&](const BoxEvent&) { ++heard; });
        awaitTask(box->put(QStringLiteral("a"), 1));
        context.reset();
        awaitTask(box->put(QStringLiteral("a"), 2));
        QCOMPARE(heard, 1);

        bool ended = false;
        connect(box.get(), &Box::closed, this, [&] { ended = true; });
        awaitTask(box->close());
        QVERIFY(ended);
    }

    void closedStoreRefusesEverything_data()
    {
        QTest::addColumn<int>("operation");
        for (int i = 0; i < 8; ++i) QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void closedStoreRefusesEverything()
    {
        QFETCH(int, operation);
        auto box = open();
        awaitTask(box->put(QStringLiteral("a"), 1));
        awaitTask(box->close());
        awaitTask(box->close()); // a second close does nothing
        const std::function<void()> operations[] = {
            [&] { box->get(QStringLiteral("a")); },
            [&] { awaitTask(box->put(QStringLiteral("a"), 2)); },
            [&] { awaitTask(box->deleteKey(QStringLiteral("a"))); },
            [&] { awaitTask(box->compact()); },
            [&] { box->watch(this, [](const BoxEvent&) {}); },
            [&] { box->keys(); },
            [&] { box->length(); },
            [&] { box->containsKey(QStringLiteral("a")); },
        };
        QCOMPARE(failureOf<StateError>(operations[operation]), QStringLiteral("Box has already been closed."));
    }

    void namesAreLowerCasedAndOneOpenStoreServesThem()
    {
        auto box = open(QStringLiteral("LocalSettings"));
        QCOMPARE(open(QStringLiteral("localsettings")).get(), box.get());
        QCOMPARE(box->name(), QStringLiteral("localsettings"));
        awaitTask(box->put(QStringLiteral("k"), 1));
        QVERIFY(QFile::exists(path("localsettings.hive")));
        QVERIFY(QFile::exists(path("localsettings.lock")));
        QCOMPARE(QFileInfo(path("localsettings.lock")).size(), 0);

        awaitTask(box->close());
        QVERIFY(!engine_->isBoxOpen(QStringLiteral("LocalSettings")));
        QVERIFY(!QFile::exists(path("localsettings.lock")));
        auto again = open(QStringLiteral("LOCALSETTINGS"));
        QVERIFY(again.get() != box.get());
        QCOMPARE(again->get(QStringLiteral("k")), BoxValue(1));
    }

#ifdef Q_OS_UNIX
    // With a umask that lets everyone read and write, a store, its lock and the file of a
    // compaction are still the owner's alone; one left readable by an earlier version is
    // tightened when opened.
    void storeFilesAreTheOwnersAlone()
    {
        using test::fileMode;
        const test::PermissiveUmask permissive;
        writeFile(path("earlier.hive"), put(QStringLiteral("k"), 1));
        QCOMPARE(fileMode(path("earlier.hive")), mode_t(0666));

        auto box = open();
        for (int i = 0; i <= 61; ++i) awaitTask(box->put(QStringLiteral("key"), i));
        QCOMPARE(box->deletedCount(), 0); // a compaction replaced the file
        QCOMPARE(fileMode(path("box.hive")), mode_t(0600));
        QCOMPARE(fileMode(path("box.lock")), mode_t(0600));
        auto earlier = open(QStringLiteral("earlier"));
        QCOMPARE(fileMode(path("earlier.hive")), mode_t(0600));
        QCOMPARE(earlier->get(QStringLiteral("k")), BoxValue(1));
    }
#endif

    void staleLockFileIsEmptiedAndTaken()
    {
        writeFile(path("box.lock"), "12345");
        auto box = open();
        QVERIFY(box->isOpen());
        QCOMPARE(QFileInfo(path("box.lock")).size(), 0);
    }

    void badNamesAndAMissingDirectoryAreRefused()
    {
        QCOMPARE(failureOf<ArgumentError>([&] { open(QStringLiteral("../escape")); }),
                 QStringLiteral("\"../escape\" is not a valid box name."));
        BoxEngine uninitialised;
        QCOMPARE(failureOf<StateError>([&] { awaitTask(uninitialised.openBox(QStringLiteral("box"))); }),
                 QStringLiteral("The store engine has not been given its directory."));
    }

    void directoryIsCreatedWithItsParents()
    {
        BoxEngine engine;
        engine.init(path("deep/er/stores"));
        auto box = awaitTask(engine.openBox(QStringLiteral("box")));
        awaitTask(box->put(QStringLiteral("k"), 1));
        QVERIFY(QFile::exists(path("deep/er/stores/box.hive")));
    }

    void deleteFromDiskRemovesTheStoreAndALeftCompactionFile()
    {
        auto box = open(QStringLiteral("ipfsFiles"));
        awaitTask(box->put(QStringLiteral("req"), QStringLiteral("old record")));
        // A compaction file that would otherwise bring the deleted records back on the next open.
        writeFile(path("ipfsfiles.hivec"), put(QStringLiteral("req"), QStringLiteral("old record")));
        awaitTask(box->deleteFromDisk());
        QVERIFY(!box->isOpen());
        QVERIFY(!QFile::exists(path("ipfsfiles.hive")));
        QVERIFY(!QFile::exists(path("ipfsfiles.hivec")));
        QVERIFY(!QFile::exists(path("ipfsfiles.lock")));
        QCOMPARE(open(QStringLiteral("ipfsFiles"))->length(), 0);
    }

    void engineDeletesStoresThatAreNotOpen()
    {
        writeFile(path("ipfsfiles.hive"), undecodableFrame());
        QVERIFY_THROWS_EXCEPTION(FormatError, open(QStringLiteral("ipfsFiles")));

        awaitTask(engine_->deleteBoxFromDisk(QStringLiteral("ipfsFiles")));
        awaitTask(engine_->deleteBoxFromDisk(QStringLiteral("ipfsFiles"))); // twice is fine
        QVERIFY(!QFile::exists(path("ipfsfiles.hive")));
        QVERIFY(!QFile::exists(path("ipfsfiles.lock")));
        QCOMPARE(open(QStringLiteral("ipfsFiles"))->length(), 0);
    }

    void engineDeletesAnOpenStoreThroughIt()
    {
        auto box = open();
        awaitTask(box->put(QStringLiteral("a"), 1));
        awaitTask(engine_->deleteBoxFromDisk(QStringLiteral("Box")));
        QVERIFY(!box->isOpen());
        QVERIFY(!engine_->isBoxOpen(QStringLiteral("box")));
        QVERIFY(!QFile::exists(path("box.hive")));
    }

    void destroyingTheEngineClosesItsStores()
    {
        auto box = open();
        engine_.reset();
        QVERIFY(!box->isOpen());
        QVERIFY(!QFile::exists(path("box.lock")));
    }
};

QTEST_GUILESS_MAIN(BoxTest)
#include "support/file_contents.h"
#include "test_box.moc"
