#include "platform/store/box_engine.h"
#include "platform/store/box_error.h"
#include "support/await_task.h"
#include "support/file_contents.h"
#include "support/file_mode.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/planted_files.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

using namespace vandrel;
using vandrel::test::awaitTask;

Q_DECLARE_METATYPE(vandrel::BoxValue)
#ifdef Q_OS_UNIX
Q_DECLARE_METATYPE(vandrel::test::Planted)
#endif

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

} // namespace

class BoxTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QTemporaryDir elsewhere_; // the user's files that planted links lead to
    std::unique_ptr<BoxEngine> engine_;
    // The engine's time, which names the copies of damaged files.
    QDateTime now_;
    // The console lines of the test, for the lines the engine must (or must not) print.
    std::optional<test::LogCapture> console_;
    const QStringList& console() const { return console_->lines(); }

    QString path(const QString& file) const { return dir_.filePath(file); }
    QStringList filesInDirectory() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    std::shared_ptr<Box> open(const QString& name = QStringLiteral("box")) { return awaitTask(engine_->openBox(name)); }
    std::shared_ptr<Box> reopen(const std::shared_ptr<Box>& box)
    {
        awaitTask(box->close());
        return open(box->name());
    }

    // Opens `damaged` as the store file: a copy of it lies beside it (owner-only), told of
    // once; the store holds the text keys `kept`, and the file exactly the frames `left`, which
    // a second open reads back the same, without recovering anything.
    void checkRecovery(const QByteArray& damaged, const QByteArray& left, const QStringList& kept)
    {
        writeFile(path("box.hive"), damaged);
        const QString copy = path("box.hive.damaged-20261216T083000Z");
        std::shared_ptr<Box> box = open();
        QCOMPARE(console().count(QStringLiteral("Recovering corrupted box.")), 1);
        QCOMPARE(test::contentsOf(copy), damaged);
#ifdef Q_OS_UNIX
        QCOMPARE(test::fileMode(copy), mode_t(0600));
#endif
        QCOMPARE(engine_->takeDamage(), (QList<BoxDamage>{{QStringLiteral("box"), copy}}));
        QCOMPARE(engine_->takeDamage(), QList<BoxDamage>{});

        QStringList keys;
        for (const BoxKey& key : box->keys()) keys << key.toText();
        QCOMPARE(keys, kept);
        QCOMPARE(test::contentsOf(path("box.hive")), left);

        const auto entries = box->entries();
        console_->clear();
        box = reopen(box);
        QCOMPARE(box->entries(), entries);
        QVERIFY(!console().contains(QStringLiteral("Recovering corrupted box.")));
        QVERIFY(engine_->takeDamage().isEmpty());
        // New frames go at the end of what was kept.
        awaitTask(box->put(QStringLiteral("d"), 4));
        QCOMPARE(test::contentsOf(path("box.hive")), left + put(QStringLiteral("d"), 4));
    }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        for (const QFileInfo& entry :
             QDir(dir_.path()).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        now_ = QDateTime(QDate(2026, 12, 16), QTime(8, 30), Qt::UTC);
        engine_ = std::make_unique<BoxEngine>();
        engine_->init(dir_.path());
        engine_->setClock([this] { return now_; });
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

    // Many frames, their keys in any order: at the open, later frames win, deletes remove, and
    // every entry replaced or removed counts as dead; a compaction right after the open then keeps
    // exactly the frames that won. Steps are "key=value" puts and "-key" deletes; a key "#n" is
    // the integer n.
    void theOpenBuildsTheIndexFromEveryFrame_data()
    {
        QTest::addColumn<QStringList>("steps");
        const auto keyOf = [](int i) { return QStringLiteral("key%1").arg(i, 4, 10, QLatin1Char('0')); };
        QStringList ascending, descending, outOfOrder, lastReplaced, churn;
        for (int i = 0; i < 300; ++i) {
            ascending << keyOf(i) + QStringLiteral("=a%1").arg(i);
            descending << keyOf(299 - i) + QStringLiteral("=d%1").arg(i);
            outOfOrder << keyOf(i * 7 % 300) + QStringLiteral("=o%1").arg(i);
            // The newest key, above all others, is put again at once.
            lastReplaced << keyOf(i) + QStringLiteral("=first") << keyOf(i) + QStringLiteral("=second");
            churn << keyOf(i) + QStringLiteral("=c%1").arg(i);
            if (i % 3 == 0) churn << QStringLiteral("-") + keyOf(i / 2);
            if (i % 5 == 0) churn << keyOf(i / 4) + QStringLiteral("=again%1").arg(i);
        }
        QTest::newRow("ascending keys") << ascending;
        QTest::newRow("descending keys") << descending;
        QTest::newRow("keys out of order") << outOfOrder;
        QTest::newRow("the highest key put twice") << lastReplaced;
        QTest::newRow("keys replaced and deleted all along") << churn;
        // Integer keys list before every text, whichever comes first in the file.
        QTest::newRow("integer and text keys mixed") << QStringList{
            QStringLiteral("b=1"),  QStringLiteral("#7=2"), QStringLiteral("a=3"),  QStringLiteral("#2=4"),
            QStringLiteral("#7=5"), QStringLiteral("-a"),   QStringLiteral("#9=6"), QStringLiteral("-#2"),
            QStringLiteral("#2=7"), QStringLiteral("c=8"),  QStringLiteral("#0=9"), QStringLiteral("-#9")};
        // Keys and values of several UTF-8 lengths, long ones sharing their first eight units;
        // by UTF-16 code units the emoji (D83D DE00) comes before U+FF5E.
        QTest::newRow("multi-byte texts") << QStringList{
            QStringLiteral("café=crème brûlée"), QStringLiteral("～=wave"),
            QStringLiteral("😀=smile 😀"),         QStringLiteral("long key 中=中文 text past eight bytes"),
            QStringLiteral("long key a=ascii"),  QStringLiteral("-café"),
            QStringLiteral("～=wave again"),     QStringLiteral("café=﻿kept mark"),
            QStringLiteral("long key=shorter")};
    }
    void theOpenBuildsTheIndexFromEveryFrame()
    {
        QFETCH(QStringList, steps);
        QByteArray file;
        // Integer keys ascending, then texts ordered by UTF-16 code units, as the store lists.
        QMap<quint32, QString> expectedInts;
        QMap<QString, QString> expectedTexts;
        QMap<QString, qint64> lastFrames; // where the frame that put each live key starts, by step key
        int dead = 0;
        for (const QString& step : steps) {
            const bool deletes = step.startsWith(QLatin1Char('-'));
            const QString name = step.mid(deletes ? 1 : 0).section(QLatin1Char('='), 0, 0);
            const bool isInt = name.startsWith(QLatin1Char('#'));
            const BoxKey key = isInt ? BoxKey(name.mid(1).toUInt()) : BoxKey(name);
            const bool present = isInt ? expectedInts.contains(key.toInt()) : expectedTexts.contains(name);
            dead += int(present);
            if (deletes) {
                file += encodeFrame(Frame{key, std::nullopt});
                if (isInt)
                    expectedInts.remove(key.toInt());
                else
                    expectedTexts.remove(name);
                lastFrames.remove(name);
                continue;
            }
            const QString value = step.section(QLatin1Char('='), 1);
            lastFrames.insert(name, file.size());
            file += encodeFrame(Frame{key, BoxValue(value)});
            if (isInt)
                expectedInts.insert(key.toInt(), value);
            else
                expectedTexts.insert(name, value);
        }
        writeFile(path("box.hive"), file);
        QList<BoxKey> keys;
        QList<BoxValue> values;
        for (auto it = expectedInts.cbegin(); it != expectedInts.cend(); ++it) {
            keys << BoxKey(it.key());
            values << it.value();
        }
        for (auto it = expectedTexts.cbegin(); it != expectedTexts.cend(); ++it) {
            keys << BoxKey(it.key());
            values << it.value();
        }

        auto box = open();
        QCOMPARE(box->keys(), keys);
        QCOMPARE(box->values(), values);
        QCOMPARE(box->deletedCount(), dead);
        QVERIFY(!console().contains(QStringLiteral("Recovering corrupted box.")));

        // The compaction copies each live entry's frame from where the open found it, in file
        // order: a wrong offset or length left by a replacement shows in the bytes.
        awaitTask(box->compact());
        QList<qint64> starts = lastFrames.values();
        std::sort(starts.begin(), starts.end());
        QByteArray compacted;
        for (const qint64 start : starts)
            compacted += file.mid(start, qFromLittleEndian<quint32>(file.constData() + start));
        QCOMPARE(test::contentsOf(path("box.hive")), compacted);
        box = reopen(box);
        QCOMPARE(box->keys(), keys);
        QCOMPARE(box->values(), values);
        QCOMPARE(box->deletedCount(), 0);
    }

    // Three frames with one damaged in each way: the file is copied aside whole before anything
    // is cut, and every frame that still checks stays, those behind the damage too.
    void damageIsCopiedAsideAndEveryGoodFrameKept_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QStringList>("kept");
        const QByteArray a = put(QStringLiteral("a"), 1), b = put(QStringLiteral("b"), QStringLiteral("two")),
                         c = put(QStringLiteral("c"), QStringList{QStringLiteral("three")});
        const QByteArray all = a + b + c;
        QByteArray middleFlipped = all;
        middleFlipped[a.size() + 7] = char(middleFlipped[a.size() + 7] ^ 0x40);
        QVERIFY(a.size() < all.size() / 2 && a.size() + b.size() > all.size() / 2);
        QTest::newRow("last frame lacks its last byte") << all.chopped(1) << a + b << QStringList{"a", "b"};
        QTest::newRow("flipped byte in the middle frame") << middleFlipped << a + c << QStringList{"a", "c"};
        QTest::newRow("garbage at the head")
            << QByteArray::fromHex("9307") + "GARBAGE" + QByteArray::fromHex("00ff10") + all << all
            << QStringList{"a", "b", "c"};
        QTest::newRow("cut in half") << all.left(all.size() / 2) << a << QStringList{"a"};
        QTest::newRow("not a store at all")
            << QByteArray("{\"accounts\": [\"alice\", \"bob\"]}\n") << QByteArray() << QStringList{};
    }
    void damageIsCopiedAsideAndEveryGoodFrameKept()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QByteArray, left);
        QFETCH(QStringList, kept);
        checkRecovery(damaged, left, kept);
    }

    void aFlipOfAnyBitOfTheFirstFrameLosesThatFrameOnly()
    {
        const QByteArray first = put(QStringLiteral("alice"), QStringLiteral("sealed"));
        const QByteArray rest = put(QStringLiteral("bob"), QStringLiteral("other phrase")) +
                                put(QStringLiteral("!username"), QStringList{"alice", "bob"});
        for (int bit = 0; bit < first.size() * 8; ++bit) {
            QByteArray damaged = first + rest;
            damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
            checkRecovery(damaged, rest, {"!username", "bob"});
            if (QTest::currentTestFailed()) QFAIL(qPrintable(QStringLiteral("with bit %1 flipped").arg(bit)));
            cleanup();
            init();
        }
    }

    void anEmptyFileIsAnEmptyStoreNotDamage()
    {
        writeFile(path("box.hive"), QByteArray());
        auto box = open();
        QCOMPARE(box->length(), 0);
        QCOMPARE(filesInDirectory(), (QStringList{"box.hive", "box.lock"}));
        QVERIFY(engine_->takeDamage().isEmpty());
        QVERIFY(!console().contains(QStringLiteral("Recovering corrupted box.")));
    }

    void theNewestThreeCopiesAreKept()
    {
        const QByteArray damaged = put(QStringLiteral("a"), 1) + QByteArray("\x01\x02\x03");
        const QList<QDateTime> times{now_, now_.addSecs(3600), now_.addDays(1), now_.addDays(1), now_.addDays(2)};
        for (const QDateTime& time : times) {
            now_ = time;
            writeFile(path("box.hive"), damaged);
            auto box = open();
            awaitTask(box->close());
        }
        QCOMPARE(filesInDirectory(),
                 (QStringList{"box.hive", "box.hive.damaged-20261217T083000Z", "box.hive.damaged-20261217T083000Z-2",
                              "box.hive.damaged-20261218T083000Z"}));
        // Copies of another store are its own.
        writeFile(path("other.hive"), damaged);
        open(QStringLiteral("other"));
        QCOMPARE(filesInDirectory().filter(QStringLiteral(".damaged-")).size(), 4);
    }

#ifdef Q_OS_UNIX
    void aCopyThatCannotBeMadeLeavesTheFileAsItIs()
    {
        const QByteArray damaged = put(QStringLiteral("a"), 1) + put(QStringLiteral("b"), 2).chopped(2);
        writeFile(path("box.hive"), damaged);
        QString failure;
        {
            test::FileSizeLimit limit(damaged.size() - 1);
            failure = failureOf<BoxError>([&] { open(); });
        }
        QVERIFY2(failure.startsWith(QStringLiteral(
                     "The box \"box\" is damaged and no copy of it could be kept, so it was left as it is: "
                     "Could not write")),
                 qPrintable(failure));
        QCOMPARE(test::contentsOf(path("box.hive")), damaged);
        QCOMPARE(filesInDirectory(), QStringList{"box.hive"});
        QVERIFY(engine_->takeDamage().isEmpty());
    }

    void theCopyIsNeverWrittenThroughALink()
    {
        const test::PlantedFile planted(test::Planted::link, path("box.hive.damaged-20261216T083000Z"),
                                        elsewhere_.filePath(QStringLiteral("notes.txt")));
        QVERIFY(planted.planted());
        const QByteArray damaged = put(QStringLiteral("a"), 1) + QByteArray("\xff\xff");
        writeFile(path("box.hive"), damaged);
        open();
        QVERIFY(planted.targetUntouched());
        QVERIFY(planted.inPlace());
        QCOMPARE(test::contentsOf(path("box.hive.damaged-20261216T083000Z-2")), damaged);
        QCOMPARE(engine_->takeDamage(), (QList<BoxDamage>{
                                            { QStringLiteral("box"),
                                              path("box.hive.damaged-20261216T083000Z-2") }}));
    }

    // Whatever lies at one of the store's file names when it is not a plain file of its own is
    // refused, with the thing itself, and what a link leads to, left as they were.
    void plantedFilesAreRefusedUntouched_data()
    {
        QTest::addColumn<test::Planted>("planted");
        QTest::addColumn<QString>("file");
        for (const test::Planted planted : {test::Planted::link, test::Planted::danglingLink, test::Planted::folder,
                                            test::Planted::fifo, test::Planted::hardLink})
            for (const char* file : {"box.hive", "box.lock", "box.hivec"})
                QTest::addRow("%s at %s", test::plantedName(planted), file) << planted << QString::fromLatin1(file);
    }
    void plantedFilesAreRefusedUntouched()
    {
        QFETCH(test::Planted, planted);
        QFETCH(QString, file);
        const QString target = elsewhere_.filePath(QStringLiteral("notes.txt"));
        QFile::remove(target);
        const test::PlantedFile plant(planted, path(file), target);
        QVERIFY(plant.planted());
        const QStringList before = filesInDirectory();

        for (int attempt = 0; attempt < 2; ++attempt) {
            QCOMPARE(failureOf<BoxFileRefusedError>([&] { open(); }),
                     QStringLiteral("\"%1\" is %2, not a store file; it was left as it is, unread.")
                         .arg(path(file), test::plantedKind(planted)));
            QVERIFY(!engine_->isBoxOpen(QStringLiteral("box")));
        }
        QCOMPARE(failureOf<BoxFileRefusedError>([&] { awaitTask(engine_->openIfOnDisk(QStringLiteral("box"))); }),
                 QStringLiteral("\"%1\" is %2, not a store file; it was left as it is, unread.")
                     .arg(path(file), test::plantedKind(planted)));
        QVERIFY(plant.targetUntouched());
        QVERIFY(plant.inPlace());
        QCOMPARE(filesInDirectory(), before);
    }
#endif

    void openIfOnDiskCreatesNothingForAStoreWithoutFiles()
    {
        QCOMPARE(awaitTask(engine_->openIfOnDisk(QStringLiteral("box"))), std::shared_ptr<Box>());
        QVERIFY(filesInDirectory().isEmpty());
        writeFile(path("box.hivec"), put(QStringLiteral("k"), 1));
        auto box = awaitTask(engine_->openIfOnDisk(QStringLiteral("Box")));
        QVERIFY(box && box->isOpen());
        QCOMPARE(box->get(QStringLiteral("k")), BoxValue(1));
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
            test::FileSizeLimit limit(before.size() + spareBytes);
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
