// The folder of the decrypted copies and how a copy is written there, below the file pipeline:
// where the folder lies by default, and a write that fails half-way.
#include "platform/private_files.h"

#include "support/file_contents.h"
#include "support/file_mode.h"
#include "utils/exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace vandrel;

namespace {

// Sets an environment variable (or, with nullopt, unsets it) until the end of the scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<QString> value)
        : name_(name),
          saved_(qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(saved_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<QString>& value)
    {
        if (value)
            qputenv(name_, value->toLocal8Bit());
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QString> saved_;
};

} // namespace

class PrivateFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vandrel")); }

#ifdef Q_OS_LINUX
    // The session's runtime folder when it has a usable one, else the cache folder: never the
    // shared temporary directory, nor a folder Qt would make in it for a missing runtime folder.
    void theFolderIsTheUsersOwn_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("expected"); // under the test's runtime or cache folder
        QTest::newRow("a runtime folder") << "runtime"
                                          << "runtime/vandrel-copies";
        QTest::newRow("no runtime folder") << ""
                                           << "cache/Vandrel/vandrel-copies";
        QTest::newRow("a runtime folder that is not there") << "missing"
                                                            << "cache/Vandrel/vandrel-copies";
    }
    void theFolderIsTheUsersOwn()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, expected);
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("runtime")));
        QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const ScopedVariable runtimeDir("XDG_RUNTIME_DIR",
                                        runtime.isEmpty() ? std::nullopt : std::optional(home.filePath(runtime)));
        const ScopedVariable cacheDir("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")));
        // Without a runtime folder the test gives Qt none to fall back to either.
        const ScopedVariable tmpDir("TMPDIR", home.filePath(QStringLiteral("tmp")));
        const QString location = privateCopiesLocation();
        QCOMPARE(location, home.filePath(expected));
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("tmp"))));
    }
#endif

#ifdef Q_OS_UNIX
    // A write that fails half-way (here the process may not write files this large) leaves
    // neither the copy nor its partial file, and an earlier copy as it was.
    void aWriteThatFailsLeavesNothingPartial_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("a new copy") << false;
        QTest::newRow("over an earlier copy") << true;
    }
    void aWriteThatFailsLeavesNothingPartial()
    {
        QFETCH(bool, earlier);
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy"));
        if (earlier) {
            writePrivateFile(copy, "earlier");
            QCOMPARE(test::fileMode(copy), mode_t(0600));
        }
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString message;
        try {
            writePrivateFile(copy, QByteArray(100'000, 'x'));
        } catch (const FileSystemError& e) {
            message = e.message();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousSignal);

        QVERIFY2(message.startsWith(QStringLiteral("Cannot write ") + copy + QStringLiteral(": ")),
                 qPrintable(message));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 earlier ? QStringList{QStringLiteral("copy")} : QStringList());
        if (earlier) QCOMPARE(test::contentsOf(copy), QByteArray("earlier"));
    }
#endif

    void aPrivateFolderIsMadeOnceAndKept()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("a/b/copies"));
        ensurePrivateDirectory(folder);
        writePrivateFile(folder + QStringLiteral("/kept"), "kept");
        ensurePrivateDirectory(folder);
        QVERIFY(isPrivateFile(folder + QStringLiteral("/kept")));
        QCOMPARE(test::contentsOf(folder + QStringLiteral("/kept")), QByteArray("kept"));
#ifdef Q_OS_UNIX
        QCOMPARE(test::fileMode(folder), mode_t(0700));
#endif
    }
};

QTEST_GUILESS_MAIN(PrivateFilesTest)
#include "test_private_files.moc"
