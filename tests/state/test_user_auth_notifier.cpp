/*
 * Drives the account state through logged out, locked and unlocked against a test backend and an
 * on-disk store: restoring from cached accounts, registering with an SMS code, unlocking by
 * password, phrase or two-factor code, replacing the phrase, editing contact data and forgetting
 * saved accounts. Each test gets a new temporary directory and a new ProviderContainer over it,
 * while one backend session and one console capture serve the whole run, with the backend cleared
 * per test. Containers that may still have background work are retired rather than destroyed and
 * freed after a short wait at the end. Failures are checked both by exception and by an unchanged
 * state, form and store.
 */
#include "models/multi_page_forms.h"
#include "platform/alert_presenter.h"
#include "services/hive_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/multi_page_form_provider.h"
#include "state/shared_vault_notifier.h"
#include "state/user_auth_notifier.h"
#include "support/await_task.h"
#include "support/client_fixture.h"
#include "support/file_contents.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "utils/crypto.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace vandrel;
using vandrel::test::awaitTask;

namespace {
// One password for every cached account; it is also searched for in the console lines.
const QString kPassword = QStringLiteral("Secret#123");
const QString kPhone = QStringLiteral("+15551234567");
// By default this phrase is both cached and used to derive the backend's public key, so unlocking
// matches unless a test passes another backendPhrase.
const QString kPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
} // namespace

class UserAuthNotifierTest : public QObject {
    Q_OBJECT

    test::ClientSession session_;
    // Every console line of the program, to check that no secret reaches it.
    std::unique_ptr<test::LogCapture> console_;
    // Replaced in init and moved to retiredDirs_ in cleanup, so a retired container's store path
    // still exists.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ProviderContainer> c_;
    // Counts accounts over the whole run, giving each one a distinct username and phone.
    int accounts_ = 0;

    TestBackend& backend() { return session_.backend; }
    UserAuthNotifier& auth() { return c_->read(userAuthProvider); }
    MultiPageForms form() { return c_->read(multiPageFormProvider).value(); }
    // Becoming unlocked goes on in the background (shared vaults, the first page) after a test
    // has seen what it checks; a container whose services such work still uses is kept until
    // the end of the program instead of being destroyed under it.
    std::vector<std::unique_ptr<ProviderContainer>> retired_;
    // QTemporaryDir removes its directory when destroyed, so directories are kept as long as the
    // containers that may still use them.
    std::vector<std::unique_ptr<QTemporaryDir>> retiredDirs_;
    // The null check makes a second call, or a call after c_ was already moved, do nothing.
    void retire()
    {
        if (c_) retired_.push_back(std::move(c_));
    }
    // A new start of the client on the same device (callers have no background work running,
    // and the old client must let go of the store's lock).
    void restartClient()
    {
        // Destroying the old container before creating the new one means the two never hold the
        // same directory at once.
        c_.reset();
        c_ = std::make_unique<ProviderContainer>(session_.clientOverrides(dir_->path()));
    }

    // An account the backend knows, whose phrase is cached on this device.
    QString cachedAccount(int twoFactor = 0, const QString& phrase = kPhrase, const QString& backendPhrase = kPhrase)
    {
        // Usernames run user1, user2 and so on; the number is padded to four digits, so account 3
        // gets the phone +15550000003.
        const QString username = QStringLiteral("user%1").arg(++accounts_);
        // The backend's key comes from backendPhrase; a different phrase there makes the cached
        // phrase's key not match the account.
        backend().state().createAccount({.username = username,
                                         .email = username + QStringLiteral("@example.org"),
                                         .phone = QStringLiteral("+1555000%1").arg(accounts_, 4, 10, QLatin1Char('0')),
                                         .password = kPassword,
                                         .publicKey = getKeyPairFromMnemonic(backendPhrase).address,
                                         .twoFactor = twoFactor});
        // Caches the phrase encrypted with the password, so unlocking by password can find it on
        // this device.
        awaitTask(c_->read(mnemonicServiceProvider).cacheUserAndMnemonic(username, kPassword, phrase));
        return username;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(session_.startBackend());
        // Capturing starts after backend startup, so only lines from then on are checked.
        console_ = std::make_unique<test::LogCapture>();
    }
    void cleanup()
    {
        // The container is retired rather than destroyed, and its directory kept with it.
        retire();
        retiredDirs_.push_back(std::move(dir_));
    }
    void cleanupTestCase()
    {
        // Spins the event loop for 200 ms so retired containers' background work can run out
        // before they are destroyed.
        QTest::qWait(200);
        retired_.clear();
    }
    void init()
    {
        // New directory, then a client over it, then a cleared backend: each test starts with no
        // cached accounts.
        dir_ = std::make_unique<QTemporaryDir>();
        restartClient();
        session_.clearBackend();
    }

    void restoreWithoutAccountsRunsAnonymously()
    {
        // With no cached account, restoring logs out and the file list then loads; the second call
        // shows restoring again changes nothing.
        awaitTask(auth().updateBasedOnCacheState());
        QVERIFY(auth().isLoggedOut());
        QTRY_VERIFY(c_->read(ipfsFileProvider).state().hasValue());
        awaitTask(auth().updateBasedOnCacheState());
        QVERIFY(auth().isLoggedOut());
    }

    void restoreWithCachedAccountsIsLocked()
    {
        // "b" is written before "a"; the locked state lists them in that order, not sorted.
        awaitTask(
            c_->read(hiveServiceProvider).writeUsernameAndEncryptedMnemonic(QStringLiteral("b"), QStringLiteral("x")));
        awaitTask(
            c_->read(hiveServiceProvider).writeUsernameAndEncryptedMnemonic(QStringLiteral("a"), QStringLiteral("x")));
        // Restarting makes the state come only from what the store holds.
        restartClient();
        awaitTask(auth().updateBasedOnCacheState());
        QCOMPARE(auth().asLockedUserAuth().usernames(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        try {
            // Neither callback may run while locked; the StateError names the state it found.
            auth().executeLoggedInOrAnon<int>([] { return 0; }, [](const UnlockedUserAuth&) { return 1; });
            QFAIL("ran a callback while locked");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), QStringLiteral("User not logged in or logged out: User.locked(usernames: [b, a])"));
        }
    }

    void registrationVerifiedBySmsUnlocksAndCachesThePhrase()
    {
        // The first step holds phone and email; register_ reads them and leaves an
        // IncompleteRegister carrying a generated phrase.
        c_->read(multiPageFormProvider)
            .set(RegisterStep1({.phone = kPhone, .email = QStringLiteral("new@example.org")}));
        awaitTask(auth().register_(QStringLiteral("newbie"), kPassword));
        const IncompleteRegister pending = asIncompleteRegister(form());
        QCOMPARE(pending.phone(), kPhone);
        const QString phrase = pending.mnemonic();

        // The backend records the code it sent to the phone; submitting it unlocks with the
        // pending phrase.
        const QString code = backend().lastSmsCode(kPhone);
        QVERIFY(!code.isEmpty());
        QVERIFY(awaitTask(auth().submitRegister2FACode(code)));
        QCOMPARE(auth().asUnlockedUserAuth().username(), QStringLiteral("newbie"));
        QCOMPARE(auth().asUnlockedUserAuth().dek(), phrase);
        QCOMPARE(auth().asUnlockedUserAuth().publicKey(), getKeyPairFromMnemonic(phrase).address);

        HiveService& hive = c_->read(hiveServiceProvider);
        // Caching runs in the background, so QTRY polls until the encrypted phrase is stored and
        // the tentative one removed.
        QTRY_VERIFY(awaitTask(hive.readEncryptedMnemonic(QStringLiteral("newbie"))).has_value());
        QTRY_VERIFY(!awaitTask(hive.readTentativeMnemonic(QStringLiteral("newbie"))).has_value());
        QCOMPARE(
            awaitTask(c_->read(mnemonicServiceProvider).decryptMnemonicFromCache(QStringLiteral("newbie"), kPassword)),
            phrase);

        // Lock, then unlock with the password.
        awaitTask(auth().lock());
        QCOMPARE(auth().asLockedUserAuth().usernames(), QStringList{QStringLiteral("newbie")});
        // Unlocking by password uses the phrase cached at registration.
        QCOMPARE(awaitTask(auth().unlock(kPassword, QStringLiteral("newbie"))), LoginOutcome::unlocked);
        QVERIFY(auth().isUnlocked()); // before anything else ran
        QCOMPARE(auth().asUnlockedUserAuth().dek(), phrase);
    }

    void retriedRegistrationSignsWithTheSamePhrase()
    {
        c_->read(multiPageFormProvider)
            .set(RegisterStep1({.phone = QStringLiteral("+15557654321"), .email = QStringLiteral("r@example.org")}));
        // The first attempt never gets its SMS code.
        awaitTask(auth().register_(QStringLiteral("retry"), kPassword));
        // The client closes before the SMS code comes; the user registers again.
        restartClient();
        c_->read(multiPageFormProvider)
            .set(RegisterStep1({.phone = QStringLiteral("+15557654321"), .email = QStringLiteral("r@example.org")}));
        awaitTask(auth().register_(QStringLiteral("retry"), kPassword));
        const auto registrations = backend().requestsTo(QStringLiteral("/user/register"));
        QCOMPARE(registrations.size(), 2);
        // Both registrations sent the same public key, so the retry signed with the phrase of the
        // first attempt.
        QCOMPARE(QString::fromStdString(registrations[1].json()["public_key"].get<std::string>()),
                 QString::fromStdString(registrations[0].json()["public_key"].get<std::string>()));
    }

    void failedRegistrationLeavesTheFormForARetry()
    {
        const RegisterStep1 step1({.phone = QStringLiteral("+15550001111"), .email = QStringLiteral("f@example.org")});
        c_->read(multiPageFormProvider).set(step1);
        // A 409 refusal for the next registration only.
        backend().answerNext(QStringLiteral("/user/register"),
                             BackendAnswer::refusal(409, QStringLiteral("Username taken")));
        QVERIFY_THROWS_EXCEPTION(APIException, awaitTask(auth().register_(QStringLiteral("taken"), kPassword)));
        // The form is still step one, so the user can retry without entering phone and email
        // again.
        QCOMPARE(form(), MultiPageForms(step1));
    }

    void wrongPasswordNeverReachesTheBackend()
    {
        const QString user = cachedAccount();
        try {
            awaitTask(auth().unlock(QStringLiteral("Wrong#123"), user));
            QFAIL("unlocked with a wrong password");
        } catch (const APIException& e) {
            // A wrong password fails on the cached phrase with "Incorrect password".
            QCOMPARE(e.userMessage(), QStringLiteral("Incorrect password"));
        }
        // The password check happens on the device, so the backend saw no request.
        QVERIFY(backend().requests().isEmpty());
    }

    void unlockWithoutCachedPhraseAsksForIt()
    {
        // With nothing cached for the name, unlocking asks for the phrase and keeps username and
        // password in the form; no request is sent.
        QCOMPARE(awaitTask(auth().unlock(kPassword, QStringLiteral("stranger"))), LoginOutcome::needsPhrase);
        QCOMPARE(form(), MultiPageForms(
                             UnlockNeedingMnemonic({.username = QStringLiteral("stranger"), .password = kPassword})));
        QVERIFY(backend().requests().isEmpty());
    }

    void twoFactorLoginGoesThroughAnSmsCode()
    {
        // An account with two-factor on stops at needsSmsCode instead of unlocking.
        const QString user = cachedAccount(1);
        QCOMPARE(awaitTask(auth().unlock(kPassword, user)), LoginOutcome::needsSmsCode);
        const Sms2faForm sms = asSms2fa(form());
        // The SMS form carries phrase and password for the second step.
        QCOMPARE(sms.mnemonic(), kPhrase);
        QCOMPARE(sms.password(), kPassword);
        QVERIFY(!auth().isUnlocked());

        // A made-up code is expected to be refused with APIException.
        QVERIFY_THROWS_EXCEPTION(APIException, awaitTask(auth().submitLogin2FACode(QStringLiteral("000000"))));
        awaitTask(auth().submitLogin2FACode(backend().lastSmsCode(sms.phoneNumber())));
        QCOMPARE(auth().asUnlockedUserAuth().username(), user);
        QCOMPARE(auth().asUnlockedUserAuth().twoFactor(), 1);
    }

    // The phrase login only asks; what it answered takes effect when it is entered, so that an
    // answer nobody waits for any more changes nothing.
    void aPhraseLoginChangesNothingUntilEntered_data()
    {
        QTest::addColumn<int>("twoFactor");
        QTest::newRow("an account that unlocks") << 0;
        QTest::newRow("an account that asks for a code") << 1;
    }
    void aPhraseLoginChangesNothingUntilEntered()
    {
        QFETCH(int, twoFactor);
        const QString user = cachedAccount(twoFactor);
        // Restoring yields the locked state recorded as the baseline.
        awaitTask(auth().updateBasedOnCacheState());
        const User before = auth().state();
        const UnlockNeedingMnemonic login({.username = user, .password = kPassword});
        c_->read(multiPageFormProvider).set(login);
        // The answer is returned without touching state or form; it carries an account only when
        // no code is needed.
        const LoginAnswer answer = awaitTask(auth().logInWithPhrase(login, kPhrase));
        QCOMPARE(auth().state(), before);
        QCOMPARE(form(), MultiPageForms(login));
        QCOMPARE(answer.account.has_value(), twoFactor == 0);

        // Entering the answer is what applies it: unlock, or the SMS form with the phone the
        // backend holds.
        const LoginOutcome outcome = auth().enterWithPhrase(answer);
        if (twoFactor == 0) {
            QCOMPARE(outcome, LoginOutcome::unlocked);
            QCOMPARE(auth().asUnlockedUserAuth().username(), user);
        } else {
            QCOMPARE(outcome, LoginOutcome::needsSmsCode);
            QCOMPARE(form(), MultiPageForms(Sms2faForm({.phoneNumber = backend().state().account(user)->phone,
                                                        .password = kPassword,
                                                        .mnemonic = kPhrase})));
            QCOMPARE(auth().state(), before);
        }
    }

    void keyThatIsNotTheAccountsAsksForThePhrase()
    {
        // The cached phrase is kPhrase but the backend key comes from another phrase, so unlocking
        // falls back to asking for the phrase.
        const QString user = cachedAccount(0, kPhrase, QStringLiteral("other phrase of the account"));
        QCOMPARE(awaitTask(auth().unlock(kPassword, user)), LoginOutcome::needsPhrase);
        QCOMPARE(form(), MultiPageForms(UnlockNeedingMnemonic({.username = user, .password = kPassword})));
    }

    void phraseResetInstallsANewKey()
    {
        const QString user = cachedAccount();
        // With both options nullopt a new phrase is generated; unlocking with it finishes in the
        // background, hence QTRY below.
        const QString fresh = awaitTask(auth().replacePhrase(kPassword, std::nullopt, std::nullopt, user));
        QVERIFY(fresh != kPhrase);
        QTRY_VERIFY(auth().isUnlocked());
        QCOMPARE(auth().asUnlockedUserAuth().publicKey(), getKeyPairFromMnemonic(fresh).address);
        // The backend now holds the new key.
        QCOMPARE(backend().state().account(user)->publicKey, getKeyPairFromMnemonic(fresh).address);
        QTRY_COMPARE(awaitTask(c_->read(mnemonicServiceProvider).decryptMnemonicFromCache(user, kPassword)), fresh);
        // Once the new phrase is cached, no tentative copy remains.
        QCOMPARE(awaitTask(c_->read(hiveServiceProvider).readTentativeMnemonic(user)), std::nullopt);
    }

    void contactEditsAndTwoFactorReachTheBackend()
    {
        const QString user = cachedAccount();
        // Each edit below needs an unlocked account.
        awaitTask(auth().unlock(kPassword, user));
        awaitTask(auth().changeEmail(QStringLiteral("changed@example.org"), kPassword));
        awaitTask(auth().changePhone(QStringLiteral("+15559990000"), kPassword));
        awaitTask(auth().setTwoFactor(1));
        const auto account = backend().state().account(user);
        QCOMPARE(account->email, QStringLiteral("changed@example.org"));
        QCOMPARE(account->phone, QStringLiteral("+15559990000"));
        QCOMPARE(account->twoFactor, 1);
        // Every edit shows both on the backend and in the unlocked state.
        QCOMPARE(auth().asUnlockedUserAuth().email(), QStringLiteral("changed@example.org"));
        QCOMPARE(auth().asUnlockedUserAuth().phone(), QStringLiteral("+15559990000"));
        QCOMPARE(auth().asUnlockedUserAuth().twoFactor(), 1);

        awaitTask(auth().requestPasswordReset(QStringLiteral("changed@example.org")));
        // The reset request reaches the backend exactly once.
        QCOMPARE(backend().state().passwordResetRequests().size(), 1);
    }

    void incompleteLoginResponseChangesNothing()
    {
        // Every field is present, but totalBytesPinned has a fraction, which must make setUnlocked
        // throw TypeError and leave the account not unlocked.
        const Json response{{"username", "x"}, {"token", "t"},   {"id", 1},     {"email", "e"},
                            {"phone", "p"},    {"twoFactor", 0}, {"guid", "g"}, {"totalBytesPinned", 1.5}};
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 awaitTask(auth().setUnlocked(response, kPhrase, QStringLiteral("k"), kPassword)));
        QVERIFY(!auth().isUnlocked());
    }

    void loginAnswersThatDoNotReadLeaveTheAccountLocked_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const Json good{{"username", "u"}, {"token", "t"},   {"id", 7},     {"email", "e"},
                        {"phone", "p"},    {"twoFactor", 0}, {"guid", "g"}, {"totalBytesPinned", 0}};
        // Copies the good answer with one field replaced, so each row differs from a readable
        // answer in one place.
        const auto with = [&good](const char* key, const Json& value) {
            Json answer = good;
            answer[key] = value;
            return QByteArray::fromStdString(answer.dump());
        };
        Json withoutToken = good;
        withoutToken.erase("token");
        const QList<std::tuple<const char*, int, QByteArray>> answers{
            {"an empty map", 200, "{}"},
            {"a list", 200, "[1]"},
            {"no token", 200, QByteArray::fromStdString(withoutToken.dump())},
            {"an id as a text", 200, with("id", "7")},
            {"an id of 2^64-1", 200, with("id", std::numeric_limits<std::uint64_t>::max())},
            {"a two-factor flag of 2^63", 200, with("twoFactor", std::uint64_t(1) << 63)},
            {"a real byte count", 200, with("totalBytesPinned", 1.5)},
            {"a number out of range", 200, R"({"username": "u", "id": 1e400})"},
            {"nesting 100,000 deep", 200, QByteArray("[").repeated(100'000) + QByteArray("]").repeated(100'000)},
            {"not JSON", 200, "<html>Bad Gateway</html>"},
            {"a refusal that is not JSON", 502, "Bad Gateway"},
        };
        // Three logins times eleven answers gives 33 rows.
        for (const char* login : {"unlock", "SMS code", "phrase reset"})
            for (const auto& [name, status, body] : answers)
                QTest::addRow("%s, %s", login, name) << QString::fromLatin1(login) << status << body;
    }
    void loginAnswersThatDoNotReadLeaveTheAccountLocked()
    {
        QFETCH(QString, login);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const bool bySms = login == QLatin1String("SMS code");
        const bool reset = login == QLatin1String("phrase reset");
        // An SMS-login account needs two-factor on, so unlock first reaches needsSmsCode and the
        // bad answer then comes from verify_sms.
        const QString user = cachedAccount(bySms ? 1 : 0);
        awaitTask(auth().updateBasedOnCacheState());
        if (bySms) QCOMPARE(awaitTask(auth().unlock(kPassword, user)), LoginOutcome::needsSmsCode);
        const User before = auth().state();
        const MultiPageForms formBefore = form();
        const auto resetPhrase = [&] {
            return awaitTask(auth().replacePhrase(kPassword, std::nullopt, std::nullopt, user));
        };
        const QString path = bySms   ? QStringLiteral("/user/login/verify_sms")
                             : reset ? QStringLiteral("/user/change_pubkey")
                                     : QStringLiteral("/user/login");
        backend().clearRequests();
        // The JSON content type is sent even with non-JSON bodies, so the client must judge the
        // body itself.
        backend().answerNext(path, BackendAnswer{status, {}, "application/json", body});
        // This warning must be logged for each bad answer; ignoreMessage also keeps it off the
        // output.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unreadable login answer: ")));
        try {
            if (bySms)
                awaitTask(auth().submitLogin2FACode(backend().lastSmsCode(user)));
            else if (reset)
                resetPhrase();
            else
                awaitTask(auth().unlock(kPassword, user));
            QFAIL("the login passed for done");
        } catch (const APIException& e) {
            QCOMPARE(e.userMessage(), kUnreadableAnswerMessage);
        }
        // Exactly one request to the path: the bad answer is not retried.
        QCOMPARE(backend().requestsTo(path).size(), 1);
        QCOMPARE(auth().state(), before);
        QCOMPARE(form(), formBefore);
        // The file list still loading shows that nothing that follows an unlock started.
        QVERIFY(c_->read(ipfsFileProvider).state().isLoading());
        // Only the phrase reset has stored anything to check afterwards.
        if (!reset) return;
        // The new phrase stays stored for the next try, which offers it again and unlocks.
        const std::optional<QString> kept = awaitTask(c_->read(hiveServiceProvider).readTentativeMnemonic(user));
        QVERIFY(kept);
        // The stored phrase is encrypted with the password, and the next reset returns that same
        // phrase.
        QCOMPARE(resetPhrase(), decryptString(*kept, kPassword));
        QTRY_VERIFY(auth().isUnlocked());
    }

#ifdef Q_OS_UNIX
    // Caching the phrase after an unlock waits for the store: when the disk refuses it the user
    // is told, the account stays unlocked and the store keeps what it had.
    void aRefusedCacheIsToldAndChangesNothing()
    {
        std::vector<Override> overrides = session_.clientOverrides(dir_->path());
        // Records alerts instead of showing them; the static_cast below holds because this
        // override creates a RecordingAlertPresenter.
        overrides.push_back(
            alertPresenterProvider.overrideWith([](Reader) { return std::make_unique<RecordingAlertPresenter>(); }));
        c_ = std::make_unique<ProviderContainer>(std::move(overrides));
        auto& alerts = static_cast<RecordingAlertPresenter&>(c_->read(alertPresenterProvider)).alerts;
        const QString user = cachedAccount();
        HiveService& hive = c_->read(hiveServiceProvider);
        const std::optional<QString> cached = awaitTask(hive.readEncryptedMnemonic(user));
        const QString store = dir_->filePath(QStringLiteral("mnemonic.hive"));
        const QByteArray before = test::contentsOf(store);
        {
            // The limit, built from the store's current size, is in force only inside this block
            // and ends before the store is read again.
            const test::FileSizeLimit full(before.size());
            awaitTask(auth().unlock(kPassword, user));
            // The alert comes asynchronously, after the unlock has returned.
            QTRY_COMPARE(alerts.size(), 1);
        }
        QCOMPARE(alerts[0].title, QStringLiteral("Account not saved on this device"));
        QVERIFY2(alerts[0].body.startsWith(QStringLiteral("\"%1\" is unlocked, but saving it on this device failed, "
                                                          "so what this device keeps of it is unchanged. Could not "
                                                          "write")
                                               .arg(user)),
                 qPrintable(alerts[0].body));
        QVERIFY(auth().isUnlocked());
        // The store is unchanged byte for byte, with the same phrase and usernames.
        QCOMPARE(test::contentsOf(store), before);
        QCOMPARE(awaitTask(hive.readEncryptedMnemonic(user)), cached);
        QCOMPARE(awaitTask(hive.readUsernames()), QStringList{user});
    }

    void removingASavedUserWaitsForTheStore_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("written") << false;
        QTest::newRow("refused by the disk") << true;
    }
    void removingASavedUserWaitsForTheStore()
    {
        QFETCH(bool, refused);
        HiveService& hive = c_->read(hiveServiceProvider);
        // Two saved users, so forgetting one leaves a locked state listing the other.
        for (const char* name : {"ann", "bea"})
            awaitTask(hive.writeUsernameAndEncryptedMnemonic(QLatin1String(name), QStringLiteral("sealed")));
        awaitTask(auth().updateBasedOnCacheState());
        const QByteArray before = test::contentsOf(dir_->filePath(QStringLiteral("mnemonic.hive")));
        std::optional<test::FileSizeLimit> full;
        // The limit applies only in the refused row.
        if (refused) full.emplace(before.size());
        std::optional<QString> failure;
        bool removed = false;
        try {
            removed = awaitTask(auth().forgetSavedUser(QStringLiteral("ann")));
        } catch (const APIException& e) {
            failure = e.userMessage();
        }
        // Lifted before the restart, so the new client's reads are not under it.
        full.reset();
        // On refusal forgetSavedUser throws instead of returning, so removed stays false.
        QCOMPARE(removed, !refused);
        QCOMPARE(auth().asLockedUserAuth().usernames(),
                 refused ? (QStringList{QStringLiteral("ann"), QStringLiteral("bea")}) : QStringList{"bea"});
        // The restart shows what the disk really kept.
        restartClient();
        HiveService& after = c_->read(hiveServiceProvider);
        if (!refused) {
            QCOMPARE(failure, std::nullopt);
            QCOMPARE(awaitTask(after.readUsernames()), QStringList{QStringLiteral("bea")});
            QCOMPARE(awaitTask(after.readEncryptedMnemonic(QStringLiteral("ann"))), std::nullopt);
            return;
        }
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(
                     QStringLiteral("This device could not forget \"ann\", so it stays saved. Could not write")),
                 qPrintable(*failure));
        QCOMPARE(awaitTask(after.readUsernames()), (QStringList{QStringLiteral("ann"), QStringLiteral("bea")}));
        QCOMPARE(awaitTask(after.readEncryptedMnemonic(QStringLiteral("ann"))), QStringLiteral("sealed"));
    }
#endif

    void lockWithoutCachedPhraseStaysUnlocked()
    {
        const QString user = cachedAccount();
        awaitTask(auth().unlock(kPassword, user));
        // Waits until the work that follows unlocking has sent its transaction request before the
        // cached phrase is removed.
        QTRY_VERIFY(!backend().requestsTo(QStringLiteral("/transaction/all")).isEmpty());
        awaitTask(c_->read(hiveServiceProvider).deleteUsernameAndMnemonic(user));
        try {
            awaitTask(auth().lock());
            QFAIL("locked without a cached phrase");
        } catch (const StateError& e) {
            // Locking needs the cached phrase; without it the account stays unlocked.
            QCOMPARE(e.message(), QStringLiteral("Lock called without populated cache"));
        }
        QVERIFY(auth().isUnlocked());
    }

    void isUnlockedNotifiesOnlyOnChange()
    {
        QObject watcher;
        int heard = 0;
        // Counts each notification of isUnlockedProvider; changing the email alters the unlocked
        // state but not whether it is unlocked, so it must not count.
        watch(&watcher, c_->reader(), isUnlockedProvider, [&] { ++heard; });
        const QString user = cachedAccount();
        awaitTask(auth().unlock(kPassword, user));
        awaitTask(auth().changeEmail(QStringLiteral("e@example.org"), kPassword));
        QCOMPARE(heard, 1);
        awaitTask(auth().lock());
        QCOMPARE(heard, 2);
    }

    void noSecretReachesTheConsole()
    {
        c_->read(multiPageFormProvider)
            .set(
                RegisterStep1({.phone = QStringLiteral("+15553334444"), .email = QStringLiteral("quiet@example.org")}));
        awaitTask(auth().register_(QStringLiteral("quiet"), kPassword));
        const QString phrase = asIncompleteRegister(form()).mnemonic();
        awaitTask(auth().submitRegister2FACode(backend().lastSmsCode(QStringLiteral("+15553334444"))));
        const QString token = auth().asUnlockedUserAuth().token();
        awaitTask(auth().lock());
        awaitTask(auth().unlock(kPassword, QStringLiteral("quiet")));
        // Checks every line captured since initTestCase for the password, the phrase and the
        // token.
        for (const QString& line : console_->lines()) {
            QVERIFY2(!line.contains(kPassword), qPrintable(line));
            QVERIFY2(!line.contains(phrase), qPrintable(line));
            QVERIFY2(!line.contains(token), qPrintable(line));
        }
    }
};

// Runs without a GUI application; the moc include supplies the Q_OBJECT code for this file's
// class.
QTEST_GUILESS_MAIN(UserAuthNotifierTest)
#include "test_user_auth_notifier.moc"
