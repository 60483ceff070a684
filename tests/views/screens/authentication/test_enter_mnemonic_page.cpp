// The phrase screen against the local backend: the grid's typing and paste rules, the phrase
// built from the words, the login key taken from the form, a sign-in, a two-factor answer, a
// refusal, one login for two quick Submits, an answer that comes after the user left, and the
// words gone once the sign-in they served has ended.
#include "views/screens/authentication/enter_mnemonic_page.h"

#include "account_screen_support.h"
#include "constants.h"
#include "models/multi_page_forms.h"
#include "services/bip39_service.h"
#include "services/hive_service.h"
#include "services/mnemonic_service.h"
#include "services/networking/http_service.h"
#include "state/mnemonic_list.h"
#include "state/multi_page_form_provider.h"
#include "state/user_auth_notifier.h"
#include "utils/crypto.h"
#include "views/components/inputs/seed_phrase_input_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QNetworkReply>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// The one password every login form here carries; theLoginKeyComesFromTheForm checks that the
// request sends it unchanged.
const QString kPassword = QStringLiteral("Password1!");

// Object name of the word field at a zero-based index. The tests use 0 to 11, so wordKey(11) is
// the twelfth field, the one where Enter submits.
QString wordKey(int index)
{
    return QStringLiteral("MneumonicField%1UserKey").arg(index);
}

// Goes through the system clipboard and a real Ctrl+V so that the page's own paste handling runs
// instead of a direct setText. The field is focused first so the key click lands in it. settle()
// lets the resulting updates finish before the caller reads anything.
void paste(ScreenFixture& f, int index, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QLineEdit* field = fieldOf(f, wordKey(index));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    settle();
}

// The words the page keeps in the mnemonicList state. These can differ from what a field shows: in
// typingAndPasting, field 1 keeps its typed text while the stored word follows the paste.
QStringList words(ScreenFixture& f)
{
    return f.read()(mnemonicList).value();
}

// Counts the login answers the client has done with: a reply goes only after the code that
// waited for it has run on, so once the count has risen the answer has been handled.
Override countingLoginAnswers(std::shared_ptr<int> handled)
{
    // Replaces the HTTP client with a QNetworkAccessManager that watches every finished reply.
    // Replies to any path other than the login endpoint are ignored.
    return httpClientProvider.overrideWith([handled](Reader) {
        auto client = std::make_unique<QNetworkAccessManager>();
        QObject::connect(client.get(), &QNetworkAccessManager::finished, [handled](QNetworkReply* reply) {
            if (reply->url().path() != pathOf(kEndpoints().login)) return;
            // The shared_ptr is captured by value, so the count outlives the client and the page.
            // The test can still read it after the page is gone.
            QObject::connect(reply, &QObject::destroyed, [handled] { ++*handled; });
        });
        return client;
    });
}

} // namespace

// Every window is opened through screens_, which shares session_'s backend. init clears that
// backend before each run, so logins() only sees requests made by the current test row.
class EnterMnemonicPageTest : public QObject {
    Q_OBJECT

    ClientSession session_;
    // Built from session_, which is declared first and so is constructed before this member uses
    // it.
    KeptWindows screens_{session_};

    // The phrase screen of a login the login page has begun.
    ScreenFixture& openWith(UnlockNeedingMnemonic form, Platform platform = Platform::Linux,
                            std::vector<Override> overrides = {})
    {
        // Mirrors a login the login page began: the user is logged out, /login is visited, then
        // the form is set and /enter_mnemonic is opened.
        ScreenFixture& f = screens_.open({.platform = platform, .overrides = std::move(overrides)});
        f.show(User::loggedOut());
        f.go(QStringLiteral("/login"));
        // Set before the page opens, as the login page would have done.
        // withoutALoginFormNothingHappens swaps it out only afterwards.
        f.read()(multiPageFormProvider).set(MultiPageForms(std::move(form)));
        f.go(QStringLiteral("/enter_mnemonic"));
        return f;
    }
    // Every request the local backend took at the login endpoint since init cleared it.
    QList<ReceivedRequest> logins() { return session_.backend.requestsTo(pathOf(kEndpoints().login)); }

private slots:
    // One backend serves the whole run; if it does not start, every test stops here.
    void initTestCase() { QVERIFY(session_.startBackend()); }
    // QtTest calls this before each test function and each data row, so login counts start at zero
    // every time.
    void init() { session_.clearBackend(); }

    void typingAndPasting_data()
    {
        // Twelve one-letter words, "a" to "l".
        const QStringList twelve = QStringLiteral("a b c d e f g h i j k l").split(u' ');
        // A twelve-slot list that is empty except at the given indices. For example, at({{9, "a"},
        // {10, "b"}, {11, "c"}}) holds "a", "b" and "c" in the last three slots and "" elsewhere.
        auto at = [](QList<std::pair<int, QString>> placed) {
            QStringList list(12, QString());
            for (const auto& [index, word] : placed) list[index] = word;
            return list;
        };
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("twelve words into the first field") << 0 << twelve.join(u' ') << twelve;
        // The paste fills fields 9, 10 and 11 from the start of the phrase. Words past the last
        // field ("d" to "l") go nowhere.
        QTest::newRow("twelve words into the tenth field")
            << 9 << twelve.join(u' ') << at({{9, "a"}, {10, "b"}, {11, "c"}});
        // Five words behave the same way: only "v", "w" and "x" find a field.
        QTest::newRow("five words into the tenth field") << 9 << "v w x y z" << at({{9, "v"}, {10, "w"}, {11, "x"}});
        // The text is split on each single space, so "a  b" gives three pieces, "a", "" and "b",
        // and the empty one takes field 1.
        QTest::newRow("a doubled space gives an empty word") << 0 << "a  b" << at({{0, "a"}, {1, ""}, {2, "b"}});
        // Text without a space fills only the field it was pasted into.
        QTest::newRow("one word is a change of its field") << 4 << "word" << at({{4, "word"}});
    }
    void typingAndPasting()
    {
        QFETCH(int, index);
        QFETCH(QString, pasted);
        QFETCH(QStringList, expected);
        auto& f = openWith(UnlockNeedingMnemonic({.username = QStringLiteral("alice"), .password = kPassword}));
        // Field 1 is typed into before every paste so that each row also shows how a paste treats
        // a field the user has already filled.
        typeInto(f, wordKey(1), QStringLiteral("typed")); // a field typed in keeps its text
        // The stored word at index 1 follows the paste only when a multi-word paste starts at
        // index 0 or 1. Otherwise it stays "typed". For example, row one (index 0, twelve words)
        // expects "b", while "one word is a change of its field" (index 4, no space) expects
        // "typed".
        expected[1] = index <= 1 && pasted.contains(u' ') ? expected[1] : QStringLiteral("typed");
        paste(f, index, pasted);
        QCOMPARE(words(f), expected);
        for (int i = 0; i < 12; ++i) {
            // On screen, field 1 reads "typed" in every row, even where the stored word at index 1
            // became "b" or "", so the stored list and the shown text are checked separately.
            const QString shown = i == 1 ? QStringLiteral("typed") : expected[i];
            QCOMPARE(fieldOf(f, wordKey(i))->text(), shown);
        }
    }

    // The login key is the form's e-mail, else its phone, else its username (or nothing).
    // The buttons under the words end where the words do, on both sides.
    void theButtonsStayWithinTheWords()
    {
        // No password is needed here, because this test only measures the layout.
        ScreenFixture& f = openWith(UnlockNeedingMnemonic({.username = QStringLiteral("alice")}));
        settle();
        AccountScreen* screen = shownScreen(f);
        // Starts as a null rectangle. Uniting a null QRect with another gives the other, so the
        // first SeedInput sets the bounds and the rest widen them.
        QRect words;
        for (SeedInput* input : screen->findChildren<SeedInput*>())
            words |= QRect(input->mapTo(screen, QPoint()), input->size());
        for (const QString& key :
             {QStringLiteral("EnterMnemonicForgotSeedButton"), QStringLiteral("EnterMnemonicSubmitButton")}) {
            QWidget* button = byKey(f, key);
            const QRect area(button->mapTo(screen, QPoint()), button->size());
            // Only the left and right edges are compared. On failure, the message prints both
            // spans.
            QVERIFY2(area.left() >= words.left() && area.right() <= words.right(),
                     qPrintable(QStringLiteral("%1 spans %2 to %3, the words %4 to %5")
                                    .arg(key)
                                    .arg(area.left())
                                    .arg(area.right())
                                    .arg(words.left())
                                    .arg(words.right())));
        }
    }

    void theLoginKeyComesFromTheForm_data()
    {
        // Optional columns let each of username, phone and e-mail be absent rather than merely
        // empty.
        QTest::addColumn<std::optional<QString>>("username");
        QTest::addColumn<std::optional<QString>>("phone");
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        using T = std::optional<QString>;
        // E-mail wins over username.
        QTest::newRow("e-mail and username") << T("alice") << T() << T("a@example.org") << "email"
                                             << "a@example.org";
        // E-mail wins over phone.
        QTest::newRow("e-mail and phone") << T() << T("5551234567") << T("a@example.org") << "email"
                                          << "a@example.org";
        // Phone wins over username.
        QTest::newRow("phone and username") << T("alice") << T("5551234567") << T() << "phone"
                                            << "5551234567";
        QTest::newRow("username only") << T("alice") << T() << T() << "username"
                                       << "alice";
        // With nothing in the form, the key is still "username" and its value is the empty string.
        QTest::newRow("nothing") << T() << T() << T() << "username"
                                 << "";
    }
    void theLoginKeyComesFromTheForm()
    {
        QFETCH(std::optional<QString>, username);
        QFETCH(std::optional<QString>, phone);
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, key);
        QFETCH(QString, value);
        auto& f = openWith(
            UnlockNeedingMnemonic({.username = username, .phone = phone, .email = email, .password = kPassword}));
        // A fresh random phrase that no account on the backend has. The request is still sent, and
        // the refusal is awaited at the end.
        paste(f, 0, Bip39Service().generateMnemonic());
        clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
        // Waits until the request reaches the backend.
        QTRY_COMPARE(logins().size(), 1);
        const QStringList keys = logins().first().jsonKeys();
        // The login key must be the first key of the body, and the loop below requires the other
        // two names to be absent.
        QCOMPARE(keys.first(), key);
        for (const char* other : {"username", "email", "phone"})
            QVERIFY2(other == key || !keys.contains(QLatin1String(other)), other);
        // Both the key's value and the password must be JSON strings that equal the form's values.
        QCOMPARE(QString::fromStdString(logins().first().json()[key.toStdString()].get<std::string>()), value);
        QCOMPARE(QString::fromStdString(logins().first().json()["password"].get<std::string>()), kPassword);
        QTRY_VERIFY(openAlert(f)); // no such account here: refused
    }

    // Submit, or Enter in the last word, signs in.
    void signsInAndEmptiesTheWords_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("Submit") << false;
        QTest::newRow("Enter in the twelfth word") << true;
    }
    void signsInAndEmptiesTheWords()
    {
        QFETCH(bool, byEnter);
        const QString phrase = Bip39Service().generateMnemonic();
        // The account is registered with this phrase, so the key derived from the pasted words is
        // one the backend accepts.
        const UnlockedUserAuth account = createAccount(session_.backend, phrase);
        auto& f = openWith(UnlockNeedingMnemonic({.email = account.email(), .password = kPassword}), Platform::Android);
        paste(f, 0, phrase);
        if (byEnter)
            QTest::keyClick(fieldOf(f, wordKey(11)), Qt::Key_Return);
        else
            clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QVERIFY(f.auth().isUnlocked());
        QCOMPARE(f.auth().asUnlockedUserAuth().username(), account.username());
        // The unlocked account's public key is the address derived from the same phrase, which
        // shows the sign-in used the pasted words.
        QCOMPARE(f.auth().asUnlockedUserAuth().publicKey(), getKeyPairFromMnemonic(phrase).address);
        // A successful sign-in empties all twelve stored words.
        QCOMPARE(words(f), QStringList(12, QString()));
        QTRY_VERIFY(f.analytics().events.contains(QStringLiteral("enter_mnemonic_success")));

        // Opening the page again must also show empty fields, so the phrase survives neither in
        // the state nor in the widgets.
        f.go(QStringLiteral("/enter_mnemonic"));
        for (int i = 0; i < 12; ++i) QCOMPARE(fieldOf(f, wordKey(i))->text(), QString());
    }

    void aTwoFactorAccountGoesOnToTheCode()
    {
        const QString phrase = Bip39Service().generateMnemonic();
        const QString phone = QStringLiteral("+15557770001");
        // A two-factor account whose phone the form never carries; that phone only comes back
        // through the login answer.
        createTwoFactorAccount(session_.backend, QStringLiteral("twofactor"), phone, kPassword, phrase);
        auto& f = openWith(UnlockNeedingMnemonic({.username = QStringLiteral("twofactor"), .password = kPassword}));
        paste(f, 0, phrase);
        clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
        QTRY_COMPARE(currentPath(f), QStringLiteral("/login/sms_verify"));
        // The form becomes an Sms2faForm holding the account's phone, the form's password and the
        // phrase, which the code page needs to finish.
        QCOMPARE(f.read()(multiPageFormProvider).value(),
                 MultiPageForms(Sms2faForm({.phoneNumber = phone, .password = kPassword, .mnemonic = phrase})));
        QCOMPARE(words(f), phrase.split(u' ')); // kept until a sign-in succeeds
        QVERIFY(!f.auth().isUnlocked());
    }

    void aRefusalIsShownAndKeepsTheWords()
    {
        // No phrase is given here, so the account's key does not come from otherPhrase below and
        // the backend refuses it.
        const UnlockedUserAuth account = createAccount(session_.backend);
        auto& f =
            openWith(UnlockNeedingMnemonic({.username = account.username(), .password = kPassword}), Platform::Android);
        const QString otherPhrase = Bip39Service().generateMnemonic();
        paste(f, 0, otherPhrase);
        clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
        QTRY_VERIFY(openAlert(f));
        QCOMPARE(openAlert(f)->objectName(), QStringLiteral("EnterMnemonicFailureAlert"));
        QCOMPARE(alertText(openAlert(f), "AlertTitle"), QStringLiteral("Error"));
        // The body repeats the backend's message, which names the account.
        QCOMPARE(alertText(openAlert(f), "AlertBody"), "invalid pubkey signature: " + account.username());
        QCOMPARE(words(f), otherPhrase.split(u' '));
        QCOMPARE(currentPath(f), QStringLiteral("/enter_mnemonic"));
        // The refusal ends the busy state.
        QVERIFY(!shownScreen(f)->isBusy());
        QTRY_VERIFY(f.analytics().events.contains(QStringLiteral("enter_mnemonic_fail")));
    }

    // An answer that does not decode into the account is a failure like a refusal, never a
    // sign-in that leaves the account locked behind the vault's path.
    void anUnreadableAnswerIsShownAndKeepsTheAccountLocked_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // An empty object carries none of the account's fields.
        QTest::newRow("an empty map") << QByteArray("{}");
        // The account is otherwise complete; only the id fails to fit.
        QTest::newRow("an id past 63 bits") << QByteArray(R"({"username": "u", "token": "t", "id": 18446744073709551615,
            "guid": "g", "email": "e", "phone": "p", "twoFactor": 0, "totalBytesPinned": 0})");
        // Balanced brackets, so the text is well-formed JSON, but it is 100,000 arrays deep and is
        // not a login answer.
        QTest::newRow("nesting 100,000 deep") << QByteArray("[").repeated(100'000) + QByteArray("]").repeated(100'000);
    }
    void anUnreadableAnswerIsShownAndKeepsTheAccountLocked()
    {
        QFETCH(QByteArray, answer);
        const UnlockedUserAuth account = createAccount(session_.backend);
        auto& f =
            openWith(UnlockNeedingMnemonic({.username = account.username(), .password = kPassword}), Platform::Android);
        // The backend's next login reply becomes a 200 with the row's body, so the HTTP call
        // succeeds and only decoding fails.
        session_.backend.answerNext(pathOf(kEndpoints().login), {200, {}, "application/json", answer});
        // The account's dek() is pasted as the phrase. The last check splits it on spaces to
        // compare it with the stored words.
        paste(f, 0, account.dek());
        // Registered before the click because the warning is logged while the answer is handled.
        // QtTest also fails the test if no such warning arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unreadable login answer: ")));
        clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
        QTRY_VERIFY(openAlert(f));
        QCOMPARE(alertText(openAlert(f), "AlertBody"), kUnreadableAnswerMessage);
        QCOMPARE(currentPath(f), QStringLiteral("/enter_mnemonic"));
        // Logged out, not just not unlocked: no locked account is left behind.
        QVERIFY(f.auth().isLoggedOut());
        QCOMPARE(words(f), account.dek().split(u' '));
    }

    void twoQuickSubmitsLogInOnce()
    {
        const QString phrase = Bip39Service().generateMnemonic();
        const UnlockedUserAuth account = createAccount(session_.backend, phrase);
        auto& f = openWith(UnlockNeedingMnemonic({.username = account.username(), .password = kPassword}));
        paste(f, 0, phrase);
        // Room to hold two requests, so a second login would be held too. heldCount settling at 1
        // and logins() at 1 after release show that the second click sent nothing.
        session_.backend.holdNext(pathOf(kEndpoints().login), 2);
        clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
        clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
        QTRY_COMPARE(session_.backend.heldCount(), 1);
        // The screen stays busy while the request is held.
        QVERIFY(shownScreen(f)->isBusy());
        session_.backend.releaseHeld();
        QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
        QCOMPARE(logins().size(), 1);
    }

    // The user left before the backend answered: the answer changes nothing on screen.
    void anAnswerAfterLeavingChangesNothing()
    {
        const QString phrase = Bip39Service().generateMnemonic();
        const UnlockedUserAuth account = createAccount(session_.backend, phrase);
        // Starts at zero and rises once per login answer the client has finished with.
        const auto handled = std::make_shared<int>(0);
        auto& f = openWith(UnlockNeedingMnemonic({.username = account.username(), .password = kPassword}),
                           Platform::Linux, {countingLoginAnswers(handled)});
        paste(f, 0, phrase);
        // Holds the single login request so the user can leave before it is answered.
        session_.backend.holdNext(pathOf(kEndpoints().login));
        clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
        QTRY_COMPARE(session_.backend.heldCount(), 1);
        f.router().back();
        QTRY_COMPARE(currentPath(f), QStringLiteral("/login"));
        // Waits until the page object itself is gone, so the answer arrives with no page to
        // receive it.
        QTRY_VERIFY(!f.window->findChild<EnterMnemonicPage*>());
        session_.backend.releaseHeld();
        // Waiting for the count makes the checks below run after the answer was handled, not
        // before it arrived.
        QTRY_COMPARE(*handled, 1);
        QCOMPARE(currentPath(f), QStringLiteral("/login"));
        QVERIFY(!openAlert(f));
        QVERIFY(!f.auth().isUnlocked());
        // The phrase is correct for this account, yet nothing unlocks and the words stay.
        QCOMPARE(words(f), phrase.split(u' '));
    }

    void forgotSeedEmptiesThePasswordOnly()
    {
        auto& f = openWith(UnlockNeedingMnemonic({.email = QStringLiteral("a@example.org"), .password = kPassword}));
        // The form has an e-mail and a password and is otherwise empty.
        clickKey(f, QStringLiteral("EnterMnemonicForgotSeedButton"));
        settle();
        QCOMPARE(currentPath(f), QStringLiteral("/forgot_mnemonic"));
        // The expected form keeps the e-mail and has no password set.
        QCOMPARE(f.read()(multiPageFormProvider).value(),
                 MultiPageForms(UnlockNeedingMnemonic({.email = QStringLiteral("a@example.org")})));
    }

    // Reached without a login form, Submit and "Forgot Seed" do nothing.
    void withoutALoginFormNothingHappens()
    {
        // An empty login form is enough to open the page.
        auto& f = openWith(UnlockNeedingMnemonic({}));
        // Replaced only after the page is shown, so both buttons act with no login form present.
        f.read()(multiPageFormProvider).set(NoForm());
        clickKey(f, QStringLiteral("EnterMnemonicForgotSeedButton"));
        clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
        settle();
        QCOMPARE(currentPath(f), QStringLiteral("/enter_mnemonic"));
        QVERIFY(!shownScreen(f)->isBusy());
        // Submit sent nothing to the backend.
        QCOMPARE(logins().size(), 0);
    }

    // The words serve one sign-in. Once it has ended, by the code of a two-factor login, by
    // the removal of the saved user it was for, or by the back button, the page opens empty
    // for whoever comes next.
    void theWordsGoOnceTheSignInHasEnded_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("two-factor code") << "code";
        QTest::newRow("saved user removed") << "removed";
        QTest::newRow("back button") << "back";
    }
    void theWordsGoOnceTheSignInHasEnded()
    {
        QFETCH(QString, end);
        const QString phrase = Bip39Service().generateMnemonic();
        // Distinct names per row: "endscode", "endsremoved" and "endsback".
        const QString name = QStringLiteral("ends") + end;
        const QString phone = QStringLiteral("+15558880001");
        // A pointer because the two branches obtain the fixture differently; it is bound to a
        // reference once set.
        ScreenFixture* fixture = nullptr;
        if (end == u"code") {
            createTwoFactorAccount(session_.backend, name, phone, kPassword, phrase);
            fixture = &openWith(UnlockNeedingMnemonic({.username = name, .password = kPassword}));
        } else {
            // A saved user whose cached phrase the backend no longer takes.
            fixture = &screens_.open();
            // Waits for the write so the saved user is on disk before the lock state lists it. The
            // phrase is encrypted under kPassword.
            awaitTask(
                fixture->c->read(hiveServiceProvider)
                    .writeUsernameAndEncryptedMnemonic(name, MnemonicService::encryptMnemonic(phrase, kPassword)));
            fixture->show(User::locked({name}));
            fixture->read()(multiPageFormProvider)
                .set(UnlockNeedingMnemonic({.username = name, .password = kPassword}));
            // Unlike openWith, /login is never visited here. The form is set directly and the page
            // opened.
            fixture->go(QStringLiteral("/enter_mnemonic"));
        }
        ScreenFixture& f = *fixture;
        paste(f, 0, phrase);
        QCOMPARE(words(f), phrase.split(u' '));
        if (end == u"code") {
            clickKey(f, QStringLiteral("EnterMnemonicSubmitButton"));
            QTRY_COMPARE(currentPath(f), QStringLiteral("/login/sms_verify"));
            // Reaching the code page does not clear the words.
            QCOMPARE(words(f), phrase.split(u' ')); // still the same sign-in
            // The code the local backend last sent to that phone.
            typeInto(f, QStringLiteral("VerifyCodedKey"), session_.backend.lastSmsCode(phone));
            clickKey(f, QStringLiteral("SubmitButtonKey"));
            QTRY_COMPARE(currentPath(f), QStringLiteral("/"));
            QVERIFY(f.auth().isUnlocked());
        } else if (end == u"removed") {
            f.go(QStringLiteral("/lock_screen"));
            // The removal's confirmation is answered in advance, before the alert opens.
            f.alerts().setNextAnswer(AlertAnswer::press);
            clickKey(f, QStringLiteral("LockScreenLogoutButton"));
            // The only saved user is gone, so the account is logged out.
            QTRY_VERIFY(f.auth().isLoggedOut());
        } else {
            clickKey(f, QStringLiteral("BackPostKey"));
            settle();
            // Back clears the whole form, not only the password.
            QCOMPARE(f.read()(multiPageFormProvider).value(), MultiPageForms());
        }
        // All three rows end with empty stored words, and the page reopened below shows empty
        // fields.
        QCOMPARE(words(f), QStringList(12, QString()));
        f.go(QStringLiteral("/enter_mnemonic"));
        settle();
        for (int i = 0; i < 12; ++i) QCOMPARE(fieldOf(f, wordKey(i))->text(), QString());
    }
};

// Builds the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(EnterMnemonicPageTest)
#include "test_enter_mnemonic_page.moc"
