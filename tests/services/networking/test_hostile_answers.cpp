// Every call of the client that reads JSON from the backend, against answers a broken proxy or
// a hostile server could send: each must fail with one of the client's own kinds (or, for a
// list, leave out what does not decode), never crash, never hold an endless body, log in
// bounded lines and leave the account as it was.
#include "services/file_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/answer_limits.h"
#include "services/networking/api_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/multi_page_form_provider.h"
#include "support/client_fixture.h"
#include "support/log_capture.h"
#include "support/nested_json.h"
#include "support/store_override.h"
#include "support/table_shard.h"
#include "utils/bytes.h"
#include "utils/crypto.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;

namespace {

const QString kPassword = QStringLiteral("Password1!");
constexpr qint64 kDownloadLimit = 1 << 20;

struct HostileSession : ClientSession {
    QTemporaryDir storeDir;
    QTemporaryDir temporaryDir;

    ApiService& api() { return container->read(apiServiceProvider); }
    UserAuthNotifier& auth() { return container->read(userAuthProvider); }
    MnemonicService& mnemonics() { return container->read(mnemonicServiceProvider); }
};

// What a call does with the JSON of a good answer.
enum class Shape {
    Login,  // decodes it into the unlocked account
    Record, // decodes a map into a record
    Map,    // takes any map
    List,   // decodes each element of a list, leaving out those that do not decode
    Upload, // takes any map, and reads no refusal's body (its reason phrase is the message)
};

struct Call {
    const char* name;
    const char* path;
    Shape shape;
    // Puts the account and the forms where the call starts from (may be null).
    void (*prepare)(HostileSession&);
    // How many records the call decoded.
    QCoro::Task<qsizetype> (*run)(HostileSession&);
};

// The answers: a fixed body, a body made for the shape of the call, or one over the limit.
enum class Kind { Body, WrongKind, MissingKeys, WrongTypes, Endless, Announced, EndlessHead, ClosedInHead };
struct Answer {
    const char* name;
    Kind kind;
    int status = 200;
    QByteArray body{};
    // Only the upload's own transport is put to it: Qt's client reads a header block for as long
    // as it goes on, and sends a request once more when its connection closes in the headers.
    bool uploadOnly = false;
};

const QList<Answer>& answers()
{
    static const QList<Answer> all{
        {"lists 10,000 deep", Kind::Body, 200, nestedJson(10'000, false)},
        {"lists 100,000 deep", Kind::Body, 200, nestedJson(100'000, false)},
        {"maps 10,000 deep", Kind::Body, 200, nestedJson(10'000, true)},
        {"maps 100,000 deep", Kind::Body, 200, nestedJson(100'000, true)},
        {"a number out of range", Kind::Body, 200, R"({"fileSizeBytes": 1e400})"},
        {"invalid UTF-8", Kind::Body, 200, "[\xc3\x28]"},
        {"a refusal 100,000 deep", Kind::Body, 400, nestedJson(100'000, false)},
        {"a refusal with a number out of range", Kind::Body, 400, R"({"detail": 1e400})"},
        {"a list for a map, or a map for a list", Kind::WrongKind},
        {"missing keys", Kind::MissingKeys},
        {"wrong types", Kind::WrongTypes},
        // Each left-out entry costs an exception, so the reader's own test holds the two-million
        // list and this one is long enough to show a call that goes over it entry by entry.
        {"200,000 empty maps", Kind::Body, 200, "[" + QByteArray("{},").repeated(199'999) + "{}]"},
        {"an endless body", Kind::Endless, 200, "{\"a\": 1},"},
        {"a length announced over the limit", Kind::Announced},
        {"an endless header block", Kind::EndlessHead, 200, {}, true},
        {"a connection closed in the headers", Kind::ClosedInHead, 200, {}, true},
    };
    return all;
}

QByteArray bodyFor(const Answer& answer, Shape shape)
{
    const bool list = shape == Shape::List;
    switch (answer.kind) {
    case Kind::WrongKind:
        return list ? "{}" : "[]";
    case Kind::MissingKeys:
        return list ? "[{}]" : "{}";
    case Kind::WrongTypes: {
        const QByteArray map = R"({"reqId": 1, "hash": [], "username": 1, "token": {}, "publicKey": 1,)"
                               R"( "encryptedMnemonic": 1, "encryptedFilepath": 1, "runtimeType": 1})";
        return list ? "[" + map + "]" : map;
    }
    default:
        return answer.body;
    }
}

// How the call must end: "decoded N", or the kind of failure (with its message for an APIException).
QString expectedOutcome(const Answer& answer, Shape shape)
{
    const QString unreadable = QStringLiteral("APIException: ") + kUnreadableAnswerMessage;
    switch (answer.kind) {
    case Kind::EndlessHead:
        return QStringLiteral("HttpClientException");
    case Kind::ClosedInHead:
        return QStringLiteral("APIException: Problem with Internet Connection");
    case Kind::Endless:
    case Kind::Announced:
        return shape == Shape::Upload ? QStringLiteral("HttpClientException")
                                      : QStringLiteral("APIException: ") + kUnexpectedFailureMessage;
    case Kind::WrongKind:
        return shape == Shape::Login ? unreadable : QStringLiteral("TypeError");
    case Kind::MissingKeys:
    case Kind::WrongTypes:
        if (shape == Shape::Login) return unreadable;
        if (shape == Shape::Record) return QStringLiteral("TypeError");
        return QStringLiteral("decoded 0");
    case Kind::Body:
        break;
    }
    if (answer.status != 200 && shape == Shape::Upload) return QStringLiteral("APIException: Bad Request");
    if (shape == Shape::Login) return unreadable;
    if (answer.body.startsWith("[{}"))
        return shape == Shape::List ? QStringLiteral("decoded 0") : QStringLiteral("TypeError");
    return QStringLiteral("FormatError");
}

// ----- the calls ----------------------------------------------------------------------------

void lockAccount(HostileSession& s)
{
    s.auth().setState(User::locked({s.user.username()}));
}

void lockWithCachedPhrase(HostileSession& s)
{
    awaitTask(s.mnemonics().cacheUserAndMnemonic(s.user.username(), kPassword, s.user.dek()));
    lockAccount(s);
}

void awaitLoginCode(HostileSession& s)
{
    lockAccount(s);
    s.container->read(multiPageFormProvider)
        .set(Sms2faForm({.phoneNumber = s.user.phone(), .password = kPassword, .mnemonic = s.user.dek()}));
}

void awaitRegistrationCode(HostileSession& s)
{
    s.auth().setState(User::loggedOut());
    s.container->read(multiPageFormProvider)
        .set(IncompleteRegister({.phone = s.user.phone(), .password = kPassword, .mnemonic = s.user.dek()}));
}

QCoro::Task<qsizetype> runUnlock(HostileSession& s)
{
    co_await s.auth().unlock(kPassword, s.user.username());
    co_return 0;
}

QCoro::Task<qsizetype> runLoginCode(HostileSession& s)
{
    co_await s.auth().submitLogin2FACode(QStringLiteral("123456"));
    co_return 0;
}

QCoro::Task<qsizetype> runRegistrationCode(HostileSession& s)
{
    co_await s.auth().submitRegister2FACode(QStringLiteral("123456"));
    co_return 0;
}

QCoro::Task<qsizetype> runPhraseReplacement(HostileSession& s)
{
    co_await s.auth().replacePhrase(kPassword, std::nullopt, std::nullopt, s.user.username());
    co_return 0;
}

QCoro::Task<qsizetype> runTransactionByReqId(HostileSession& s)
{
    co_await s.api().getTransactionByReqId(QStringLiteral("8c0a5e1e-3b44-4d1e-9a55-0b5f4f3c2a11"));
    co_return 0;
}

QCoro::Task<qsizetype> runUpload(HostileSession& s)
{
    const QString path = s.temporaryDir.filePath(QStringLiteral("note.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("note") != 4) throw FileSystemError(path);
    file.close();
    // Named: GCC 12 destroys an aggregate made inside a co_await expression twice.
    const ContentDigest content{bytesSha256("note"), 4};
    co_await s.api().encryptAndUploadFile(QStringLiteral("DoubleHash"), path, s.user.dek(),
                                          QStringLiteral("8c0a5e1e-3b44-4d1e-9a55-0b5f4f3c2a12"),
                                          QStringLiteral("Salt"), QStringLiteral("SingleHash"), content);
    co_return 0;
}

QCoro::Task<qsizetype> runAppStore(HostileSession& s)
{
    co_await s.api().getAppStoreData();
    co_return 0;
}

QCoro::Task<qsizetype> runPostVault(HostileSession& s)
{
    // Named: GCC 12 destroys a record built from a temporary inside a co_await twice when the
    // awaited task fails.
    const SharedVault vault({.mnemonic = Bip39Service().generateMnemonic(), .name = "Team"});
    co_await s.api().postSharedVault(vault);
    co_return 0;
}

QCoro::Task<qsizetype> runImportVault(HostileSession& s)
{
    const QString phrase = Bip39Service().generateMnemonic();
    const SignedTimestamp stamp = co_await s.mnemonics().generateSignatureForMnemonic(phrase, true);
    co_await s.api().importSharedVault(stamp, phrase);
    co_return 0;
}

QCoro::Task<qsizetype> runSharedVaults(HostileSession& s)
{
    const QList<SharedVault> vaults = co_await s.api().getAllUsersSharedVaults();
    co_return vaults.size();
}

QCoro::Task<qsizetype> runVaultFiles(HostileSession& s)
{
    const QList<UploadedFile> files =
        co_await s.api().getFilesBelongingToSharedVault(Bip39Service().generateMnemonic());
    co_return files.size();
}

QCoro::Task<qsizetype> runPageOfUploads(HostileSession& s)
{
    IpfsFileNotifier& files = s.container->read(ipfsFileProvider);
    co_await files.fetchFromBackend(true);
    co_return files.state().requireValue().size();
}

const QList<Call>& calls()
{
    static const QList<Call> all{
        {"unlock", "/user/login", Shape::Login, lockWithCachedPhrase, runUnlock},
        {"login code", "/user/login/verify_sms", Shape::Login, awaitLoginCode, runLoginCode},
        {"registration code", "/user/register/verify_sms", Shape::Login, awaitRegistrationCode, runRegistrationCode},
        {"phrase replacement", "/user/change_pubkey", Shape::Login, lockAccount, runPhraseReplacement},
        {"transaction by request id", "/transaction/reqid", Shape::Record, nullptr, runTransactionByReqId},
        {"upload", "/transaction/upload", Shape::Upload, nullptr, runUpload},
        {"app store", "/lookup", Shape::Map, nullptr, runAppStore},
        {"posting a vault", "/vault/share", Shape::Record, nullptr, runPostVault},
        {"importing a vault", "/vault/share/user", Shape::Record, nullptr, runImportVault},
        {"shared vaults", "/vault/share/memberships", Shape::List, nullptr, runSharedVaults},
        {"a vault's files", "/vault/share/files", Shape::List, nullptr, runVaultFiles},
        {"page of uploads", "/transaction/all", Shape::List, nullptr, runPageOfUploads},
    };
    return all;
}

QString outcomeOf(QCoro::Task<qsizetype> task)
{
    try {
        return QStringLiteral("decoded %1").arg(awaitTask(std::move(task)));
    } catch (const APIException& e) {
        return QStringLiteral("APIException: ") + e.userMessage().value_or(QStringLiteral("(none)"));
    } catch (const FormatError&) {
        return QStringLiteral("FormatError");
    } catch (const TypeError&) {
        return QStringLiteral("TypeError");
    } catch (const HttpClientException&) {
        return QStringLiteral("HttpClientException");
    } catch (const Exception& e) {
        return QStringLiteral("another of the client's failures: ") + e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("a foreign failure: ") + QString::fromUtf8(e.what());
    }
}

} // namespace

class HostileAnswersTest : public QObject, public HostileSession {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(startBackend()); }

    void init()
    {
        if (QByteArray(QTest::currentTestFunction()) != "everyReadingCallFailsSafely" && !isFirstShard())
            QSKIP("run by the first of the programs that share the table");
    }
    void cleanup() { endTest(); }

    void everyReadingCallFailsSafely_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        qsizetype row = 0;
        for (qsizetype a = 0; a < answers().size(); ++a)
            for (qsizetype c = 0; c < calls().size(); ++c)
                if ((!answers()[a].uploadOnly || calls()[c].shape == Shape::Upload) && rowInThisShard(row++))
                    QTest::addRow("%s, %s", calls()[c].name, answers()[a].name)
                        << int(c) << int(a) << expectedOutcome(answers()[a], calls()[c].shape);
    }
    void everyReadingCallFailsSafely()
    {
        QFETCH(int, call);
        QFETCH(int, answer);
        QFETCH(QString, expected);
        const Call& c = calls()[call];
        const Answer& a = answers()[answer];
        const QString temporary = temporaryDir.path();
        startTest({storeIn(storeDir.path()), getTemporaryDirectoryProvider.overrideWith([temporary](Reader) {
                       return GetTemporaryDirectory([temporary]() -> QCoro::Task<QString> { co_return temporary; });
                   }),
                   // Small enough that an endless body is cut off at once; large enough for the
                   // page of two million maps, which must decode quietly.
                   answerLimitsProvider.overrideWith([](Reader) {
                       return AnswerLimits{
                           .jsonBytes = 8 << 20, .webSocketMessageBytes = 1 << 16, .downloadBytes = 1 << 20};
                   })});
        container->read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
        if (a.kind == Kind::Endless)
            backend.answerEndlesslyNext(c.path, {a.status, {}, "application/json", a.body});
        else if (a.kind == Kind::Announced)
            backend.answerEndlesslyNext(c.path, {a.status, {}, "application/json", {}}, qint64(1) << 30);
        else if (a.kind == Kind::EndlessHead)
            backend.answerWithEndlessHeadNext(c.path);
        else if (a.kind == Kind::ClosedInHead)
            backend.answerRawThenCloseNext(c.path, "HTTP/1.1 200 OK\r\nContent-Type: applica");
        else
            backend.answerNext(c.path, {a.status, {}, "application/json; charset=utf-8", bodyFor(a, c.shape)});

        if (c.prepare) c.prepare(*this);
        const User before = auth().state();
        LogCapture log;
        const QString outcome = outcomeOf(c.run(*this));

        QCOMPARE(outcome, expected);
        QCOMPARE(backend.requestsTo(c.path).size(), 1);
        QCOMPARE(auth().state(), before);
        qsizetype leavingOut = 0;
        for (const QString& line : log.lines()) {
            QVERIFY2(line.size() < 1000, qPrintable(line.left(1000)));
            if (line.startsWith(QStringLiteral("Leaving out"))) ++leavingOut;
        }
        QCOMPARE(leavingOut, qsizetype(expected == QLatin1String("decoded 0") && c.shape == Shape::List ? 1 : 0));
    }

    // The compiled-in limits hold the largest real answers: a vault of 100,000 files whose paths
    // are as long as Windows allows, listed whole; one such file's result; the largest upload.
    void compiledInLimitsHoldTheLargestRealAnswers()
    {
        startTest({storeIn(storeDir.path())});
        const QString path = u'/' + QString(254, u'n');
        backend.state().addUpload(user.username(), {.reqId = QStringLiteral("8c0a5e1e-3b44-4d1e-9a55-0b5f4f3c2a13"),
                                                    .hash = toBase58(random16Bytes() + random16Bytes()),
                                                    .salt = toBase58(random16Bytes()),
                                                    .encryptedFilepath = encryptString(user.dek(), path),
                                                    .bytes = "x"});
        const QList<Json> page = awaitTask(api().getUserVaultUploads(user.token(), 0, true));
        QCOMPARE(page.size(), 1);
        const qint64 listed = jsonText(page.first()).toUtf8().size() + 1; // and its comma
        const AnswerLimits& limits = kAnswerLimits();
        QVERIFY2(100'000 * listed < limits.jsonBytes, qPrintable(QString::number(listed)));
        QVERIFY(listed + 20 < limits.webSocketMessageBytes); // a result adds "shared"
        QVERIFY(kMaxUploadBytes + 64 < limits.downloadBytes);
    }

    // The gateway's answers are bytes, held to a limit of their own; its error pages are not read.
    void downloadsAreHeldToTheirLimit_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<qint64>>("endless");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exactly the limit") << 200 << QByteArray(kDownloadLimit, 'x') << std::optional<qint64>()
                                           << QStringLiteral("%1 bytes").arg(kDownloadLimit);
        QTest::newRow("one byte more") << 200 << QByteArray(kDownloadLimit + 1, 'x') << std::optional<qint64>()
                                       << QStringLiteral("HttpClientException");
        QTest::newRow("an endless body") << 200 << QByteArray("bytes") << std::optional<qint64>(-1)
                                         << QStringLiteral("HttpClientException");
        QTest::newRow("a length announced over the limit")
            << 200 << QByteArray() << std::optional<qint64>(1 << 30) << QStringLiteral("HttpClientException");
        QTest::newRow("an error page 100,000 deep")
            << 404 << nestedJson(100'000, true) << std::optional<qint64>()
            << QStringLiteral("APIException: Download failed: the storage gateway answered with status 404");
    }
    void downloadsAreHeldToTheirLimit()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<qint64>, endless);
        QFETCH(QString, expected);
        startTest({answerLimitsProvider.overrideWith([](Reader) {
            return AnswerLimits{
                .jsonBytes = 1 << 20, .webSocketMessageBytes = 1 << 16, .downloadBytes = kDownloadLimit};
        })});
        const BackendAnswer answer{status, {}, "application/octet-stream", body};
        if (endless)
            backend.answerEndlesslyNext(QStringLiteral("/ipfs"), answer,
                                        *endless < 0 ? std::nullopt : std::optional<qint64>(*endless));
        else
            backend.answerNext(QStringLiteral("/ipfs"), answer);
        QString outcome;
        try {
            outcome =
                QStringLiteral("%1 bytes").arg(awaitTask(api().downloadFile(QStringLiteral("bafkreicid"))).size());
        } catch (const APIException& e) {
            outcome = QStringLiteral("APIException: ") + e.userMessage().value_or(QString());
        } catch (const HttpClientException&) {
            outcome = QStringLiteral("HttpClientException");
        }
        QCOMPARE(outcome, expected);
    }
};

QTEST_GUILESS_MAIN(HostileAnswersTest)
#include "test_hostile_answers.moc"
