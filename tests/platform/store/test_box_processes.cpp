// Two processes and one store: the lock between them, and a writer killed at random moments.
// The test program is also the child: it re-executes itself with --open or --write.

#include "platform/store/box_engine.h"
#include "platform/store/box_error.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#endif

using namespace vandrel;
using vandrel::test::awaitTask;

namespace {

const QString kBox = QStringLiteral("box");
constexpr int kKeys = 6;

// The code a writer that kills itself ends with on Windows, which no return of a child uses.
constexpr int kKilledItself = 9;

[[noreturn]] void dieNow()
{
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), kKilledItself);
#else
    std::raise(SIGKILL);
#endif
    std::abort();
}

// Whether the writer was killed, by the test or by itself, rather than returning. QProcess reports
// a kill as a crash exit, except that of a process ending itself with TerminateProcess on
// Windows: a normal exit with the code it gave.
bool wasKilled(const QProcess& child)
{
    return child.exitStatus() == QProcess::CrashExit || child.exitCode() == kKilledItself;
}

// The value of write number `seq`: large enough that a kill can land inside its frame.
BoxValue valueOf(int seq, int size)
{
    return BoxMap{{QStringLiteral("seq"), seq}, {QStringLiteral("data"), QByteArray(size, char('a' + seq % 26))}};
}

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Child: open the store, say whether that worked.
int openAndReport(const QString& directory)
{
    BoxEngine engine;
    engine.init(directory);
    try {
        awaitTask(engine.openBox(kBox));
        say("opened");
        return 0;
    } catch (const BoxError& e) {
        say(e.message().toUtf8());
        return 3;
    }
}

// Child: write until killed, saying "B <seq> P <key> <size>" or "B <seq> D <key>" before each
// write and "D <seq>" once it has completed. In the modes other than "random" the child kills
// itself at a step of its first compaction.
int writeUntilKilled(const QString& directory, quint32 seed, const QString& mode)
{
    BoxEngine engine;
    engine.init(directory);
    engine.setCompactionStepHook([&](CompactionStep step) {
        if (mode == QStringLiteral("written") && step == CompactionStep::CompactionFileWritten) dieNow();
        if (mode == QStringLiteral("removed") && step == CompactionStep::CompactionFileWritten) {
            // What a system without an atomic replace leaves between its two steps.
            QFile::remove(QDir(directory).filePath(QStringLiteral("box.hive")));
            dieNow();
        }
        if (mode == QStringLiteral("replaced") && step == CompactionStep::StoreFileReplaced) dieNow();
    });
    auto box = awaitTask(engine.openBox(kBox));
    QRandomGenerator random(seed);
    for (int seq = 0; seq < 100000; ++seq) {
        const QString key = QStringLiteral("key%1").arg(random.bounded(kKeys));
        if (random.bounded(5) == 0) {
            say(QStringLiteral("B %1 D %2").arg(seq).arg(key).toUtf8());
            awaitTask(box->deleteKey(key));
        } else {
            const int size = int(random.bounded(4) == 0 ? random.bounded(300000) : random.bounded(3000));
            say(QStringLiteral("B %1 P %2 %3").arg(seq).arg(key).arg(size).toUtf8());
            awaitTask(box->put(key, valueOf(seq, size)));
        }
        say(QStringLiteral("D %1").arg(seq).toUtf8());
    }
    return 0;
}

using Contents = std::map<QString, BoxValue>;

struct Operation {
    QString key;
    std::optional<BoxValue> value; // nullopt: a delete

    void applyTo(Contents& contents) const
    {
        if (value)
            contents[key] = *value;
        else
            contents.erase(key);
    }
};

// What the child said: the writes it completed, and the one under way when it died, if any.
struct Report {
    QList<Operation> completed;
    std::optional<Operation> underWay;
};

Report parseReport(const QList<QByteArray>& lines)
{
    Report report;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "B") {
            Operation op{QString::fromUtf8(words.value(3)), std::nullopt};
            if (words.value(2) == "P") op.value = valueOf(words.value(1).toInt(), words.value(4).toInt());
            report.underWay = op;
        } else if (words.value(0) == "D" && report.underWay) {
            report.completed.append(*report.underWay);
            report.underWay.reset();
        }
    }
    return report;
}

} // namespace

class BoxProcessTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString path(const QString& file) const { return dir_.filePath(file); }

    // Starts this program again with arguments. A start can fail for a moment on a loaded
    // machine (Wine's process creation above all), which says nothing of the store: it is tried
    // three times before the test gives up with the reason.
    static bool startChild(QProcess& child, const QStringList& arguments)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            child.start(QCoreApplication::applicationFilePath(), arguments);
            if (child.waitForStarted()) return true;
            qWarning().noquote() << "Starting a child failed:" << child.errorString();
        }
        return false;
    }

    QByteArray runOpener(int* exitCode)
    {
        QProcess child;
        if (!startChild(child, {QStringLiteral("--open"), dir_.path()})) return child.errorString().toUtf8();
        child.waitForFinished(-1);
        *exitCode = child.exitCode();
        return child.readAllStandardOutput().trimmed();
    }

    Contents contentsOfStore()
    {
        BoxEngine engine;
        engine.init(dir_.path());
        auto box = awaitTask(engine.openBox(kBox));
        Contents contents;
        for (const auto& [key, value] : box->entries()) contents[key.toText()] = value;
        return contents;
    }

    // Runs one writer to its death and checks the store it leaves: every completed write is there,
    // and the write under way either wholly is or wholly is not.
    void killOneWriter(Contents& expected, quint32 seed, const QString& mode, int killAfter)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY2(startChild(child, {QStringLiteral("--write"), dir_.path(), QString::number(seed), mode}),
                 qPrintable(child.errorString()));
        QList<QByteArray> lines;
        int completed = 0;
        // Until the writer ends, by the kill or by its own hand, however long a busy machine
        // makes its writes take.
        while (child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(100);
            while (child.canReadLine()) {
                lines.append(child.readLine().trimmed());
                if (lines.last().startsWith("D ") && ++completed == killAfter) child.kill();
            }
        }
        while (child.canReadLine()) lines.append(child.readLine().trimmed());
        QVERIFY2(wasKilled(child), qPrintable(QStringLiteral("the writer ended with %1").arg(child.exitCode())));

        if (mode == QStringLiteral("written")) {
            QVERIFY(QFile::exists(path("box.hive")) && QFile::exists(path("box.hivec")));
        } else if (mode == QStringLiteral("removed")) {
            QVERIFY(!QFile::exists(path("box.hive")) && QFile::exists(path("box.hivec")));
        } else if (mode == QStringLiteral("replaced")) {
            QVERIFY(QFile::exists(path("box.hive")) && !QFile::exists(path("box.hivec")));
        }

        const Report report = parseReport(lines);
        for (const Operation& op : report.completed) op.applyTo(expected);
        const Contents actual = contentsOfStore();
        QVERIFY(!QFile::exists(path("box.hivec")));
        if (actual == expected) return;
        QVERIFY2(report.underWay, qPrintable(QStringLiteral("a completed write is missing (seed %1)").arg(seed)));
        report.underWay->applyTo(expected);
        QVERIFY2(
            actual == expected,
            qPrintable(QStringLiteral("the store is neither before nor after the last write (seed %1)").arg(seed)));
    }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files)) QFile::remove(path(name));
    }

    void secondProcessCannotOpenAnOpenStore()
    {
        BoxEngine engine;
        engine.init(dir_.path());
        auto box = awaitTask(engine.openBox(kBox));
        awaitTask(box->put(QStringLiteral("k"), 1));

        int exitCode = -1;
        QCOMPARE(runOpener(&exitCode), QByteArray("The box \"box\" is open in another process."));
        QCOMPARE(exitCode, 3);
        QCOMPARE(box->get(QStringLiteral("k")), BoxValue(1)); // the refused open touched nothing

        awaitTask(box->close());
        QCOMPARE(runOpener(&exitCode), QByteArray("opened"));
        QCOMPARE(exitCode, 0);
    }

    void killedWriterLosesAtMostTheWriteUnderWay()
    {
        QRandomGenerator random(QRandomGenerator::global()->generate());
        Contents expected;
        for (int round = 0; round < 30; ++round) {
            const quint32 seed = random.generate();
            killOneWriter(expected, seed, QStringLiteral("random"), 1 + int(random.bounded(100)));
            if (QTest::currentTestFailed()) return;
        }
    }

    void writerKilledBetweenCompactionStepsLosesNothing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("compaction file written") << QStringLiteral("written");
        QTest::newRow("store file removed") << QStringLiteral("removed");
        QTest::newRow("compaction file renamed") << QStringLiteral("replaced");
    }
    void writerKilledBetweenCompactionStepsLosesNothing()
    {
        QFETCH(QString, mode);
        QRandomGenerator random(QRandomGenerator::global()->generate());
        Contents expected;
        for (int round = 0; round < 4; ++round) {
            killOneWriter(expected, random.generate(), mode, -1);
            if (QTest::currentTestFailed()) return;
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QStringLiteral("--open")) return openAndReport(args.value(2));
    if (args.value(1) == QStringLiteral("--write"))
        return writeUntilKilled(args.value(2), args.value(3).toUInt(), args.value(4));
    BoxProcessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_box_processes.moc"
