/*
 * Tests the account-side records: the four User states, SharedVault read from JSON,
 * SignedTimestamp, DownloadedFile and the message of APIException. Each test builds its records
 * from the fixture functions below, which return new values on every call, so two calls give
 * records that are equal by value but distinct objects. The tests check the text form, equality,
 * qHash, copyWith, and the dispatch of map and maybeMap against exact expected values. The phrase
 * and the token are checked to stay out of every text form.
 */
#include "models/downloaded_file.h"
#include "models/shared_vault.h"
#include "models/signed_timestamp.h"
#include "models/user.h"
#include "record_checks.h"
#include "utils/exceptions.h"

#include <QSet>
#include <QTest>

using namespace vandrel;
using vandrel::test::json;
using vandrel::test::kPhrase;
using vandrel::test::thrownMessage;

namespace {

// A token that no text form may contain; userTextForms checks its absence alongside the phrase.
const QString kToken = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.secret-token");

// Every field of an unlocked user is set, with the fixture phrase as dek. The tests copy this and
// change one field to build the record they expect.
UnlockedUserAuth::Fields unlockedFields()
{
    return {
        .dek = kPhrase,
        .publicKey = "9xQeWvG816bUx9EP",
        .username = "ana",
        .token = kToken,
        .id = 42,
        .guid = "g-1",
        .email = "ana@example.com",
        .phone = "+15550100",
        .twoFactor = 1,
        .totalBytesPinned = 123456789012,
    };
}

// One user in each of the four states. The order matters: the index is the sample column of
// userTextForms_data, and it sets the position in the lists that map and maybeMap produce.
QList<User> users()
{
    return {UnlockedUserAuth(unlockedFields()), User::locked({"ana", "bob"}), User::loading(), User::loggedOut()};
}

// The members are listed bob then cid; sharedVaultsDifferByEveryField reverses them to show that
// order counts.
SharedVault::Fields vaultFields()
{
    return {
        .mnemonic = kPhrase,
        .publicKey = "VaultKey",
        .ownerUsername = "ana",
        .name = "Family",
        .canMembersUpload = true,
        .canMembersDelete = false,
        .memberUsernames = {"bob", "cid"},
    };
}

// One download in each state, in the same order as the expected texts and mapped values in
// downloadStates.
QList<DownloadedFile> downloads()
{
    return {DownloadedCopy("/tmp/HASH-a.pdf"), DownloadedFile::notDownloaded(), DownloadedFile::loading(),
            DownloadedFile::downloading()};
}

} // namespace

class AccountRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void userTextForms_data()
    {
        QTest::addColumn<int>("sample");
        QTest::addColumn<QString>("text");
        // The unlocked text lists every field except dek and token.
        QTest::newRow("unlocked") << 0
                                  << "User(publicKey: 9xQeWvG816bUx9EP, username: ana, id: 42, guid: g-1, "
                                     "email: ana@example.com, phone: +15550100, twoFactor: 1, "
                                     "totalBytesPinned: 123456789012)";
        QTest::newRow("locked") << 1 << "User.locked(usernames: [ana, bob])";
        QTest::newRow("loading") << 2 << "User.loading()";
        QTest::newRow("logged out") << 3 << "User.loggedOut()";
    }
    void userTextForms()
    {
        QFETCH(int, sample);
        QFETCH(QString, text);
        // The expected text must equal the record's text, so checking the expected text for the
        // phrase and token also checks the record's.
        QCOMPARE(users()[sample].toString(), text);
        QVERIFY(!text.contains(kPhrase) && !text.contains(kToken));
    }

    // An empty username list still prints its brackets.
    void lockedWithoutUsernames() { QCOMPARE(User::locked({}).toString(), "User.locked(usernames: [])"); }

    void usersAreEqualByVariantAndFields()
    {
        const QList<User> a = users();
        const QList<User> b = users();
        for (qsizetype i = 0; i < a.size(); ++i) {
            // Both lists are built separately, so a match only where i equals j shows that
            // equality compares values rather than identity.
            for (qsizetype j = 0; j < b.size(); ++j) QCOMPARE(a[i] == b[j], i == j);
            QCOMPARE(qHash(a[i]), qHash(b[i]));
        }
        // Four entries in the set means no two states collide under both hash and equality.
        QCOMPARE(QSet<User>(a.begin(), a.end()).size(), 4);
        QVERIFY(qHash(User::loading()) != qHash(User::loggedOut()));
    }

    void lockedUsersCompareListsInOrder()
    {
        QCOMPARE(User::locked({"ana", "bob"}), User::locked({"ana", "bob"}));
        QVERIFY(!(User::locked({"ana", "bob"}) == User::locked({"bob", "ana"})));
        // Duplicates count: one "ana" and two are different lists.
        QVERIFY(!(User::locked({"ana"}) == User::locked({"ana", "ana"})));
        QVERIFY(qHash(User::locked({"ana", "bob"})) != qHash(User::locked({"bob", "ana"})));
    }

    void secretFieldsTakePartInEquality()
    {
        auto otherPhrase = unlockedFields();
        otherPhrase.dek = "other words";
        auto otherToken = unlockedFields();
        otherToken.token = "other";
        const User base = UnlockedUserAuth(unlockedFields());
        QVERIFY(!(base == User(UnlockedUserAuth(otherPhrase))));
        QVERIFY(!(base == User(UnlockedUserAuth(otherToken))));
        // Changing the phrase or the token makes the users unequal, yet their text stays the same,
        // so the text alone cannot tell them apart.
        QCOMPARE(User(UnlockedUserAuth(otherPhrase)).toString(), base.toString());
    }

    void unlockedCopyWithReplacesOnlyContactAndTwoFactor()
    {
        const UnlockedUserAuth user(unlockedFields());
        // Empty changes give back an equal user.
        QCOMPARE(user.copyWith({}), user);
        const UnlockedUserAuth changed = user.copyWith({.email = "new@example.com", .twoFactor = 0});
        auto expected = unlockedFields();
        expected.email = "new@example.com";
        expected.twoFactor = 0;
        QCOMPARE(changed, UnlockedUserAuth(expected));
        expected.phone = "+15550199";
        // The changes build on each other: a phone change applied to the changed copy keeps the
        // earlier email and twoFactor.
        QCOMPARE(changed.copyWith({.phone = "+15550199"}), UnlockedUserAuth(expected));
    }

    void userMapAndMaybeMapFollowTheHandlerOrder()
    {
        QStringList mapped;
        QStringList maybe;
        for (const User& user : users()) {
            // map takes one handler per state, in the order unlocked, locked, loading, logged out.
            mapped << user.map([](const UnlockedUserAuth& u) { return "unlocked " + u.username(); },
                               [](const LockedUserAuth& u) { return "locked " + u.usernames().join('+'); },
                               [](const LoadingUserAuth&) { return QString("loading"); },
                               [](const LoggedOutUserAuth&) { return QString("loggedOut"); });
            // maybeMap takes named handlers that may be left out, plus a fallback. Here unlocked
            // and loading have no handler, so they give "else".
            maybe << user.maybeMap<QString>({.locked = [](const LockedUserAuth&) { return QString("locked"); },
                                             .loggedOut = [](const LoggedOutUserAuth&) { return QString("out"); }},
                                            [] { return QString("else"); });
        }
        QCOMPARE(mapped, QStringList({"unlocked ana", "locked ana+bob", "loading", "loggedOut"}));
        QCOMPARE(maybe, QStringList({"else", "locked", "else", "out"}));
    }

    void sharedVaultFromJson_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QStringList>("members");
        // The four required texts. When the booleans are absent or null they read as false, and
        // missing or null members read as an empty list.
        const QString texts = R"("mnemonic":"m","publicKey":"k","ownerUsername":"o","name":"n")";
        QTest::newRow("the four texts only") << "{" + texts + "}" << false << false << QStringList();
        QTest::newRow("nulls") << "{" + texts +
                                      R"(,"canMembersUpload":null,"canMembersDelete":null,"memberUsernames":null})"
                               << false << false << QStringList();
        QTest::newRow("everything")
            << "{" + texts + R"(,"canMembersUpload":true,"canMembersDelete":true,"memberUsernames":["b","a"]})" << true
            << true << QStringList({"b", "a"});
        // Keys the record does not know are ignored rather than rejected.
        QTest::newRow("extra keys of the backend")
            << "{" + texts + R"(,"encryptedMnemonic":"x","encryptedName":"y"})" << false << false << QStringList();
    }
    void sharedVaultFromJson()
    {
        QFETCH(QString, map);
        QFETCH(bool, upload);
        QFETCH(bool, remove);
        QFETCH(QStringList, members);
        const SharedVault vault = SharedVault::fromJson(Json::parse(map.toStdString()));
        QCOMPARE(vault, SharedVault({.mnemonic = "m",
                                     .publicKey = "k",
                                     .ownerUsername = "o",
                                     .name = "n",
                                     .canMembersUpload = upload,
                                     .canMembersDelete = remove,
                                     .memberUsernames = members}));
    }

    void badSharedVaultMapsFail_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << R"({"mnemonic":"m","publicKey":"k","ownerUsername":"o"})"
                                 << R"(SharedVault: "name" must be a text, but is absent)";
        QTest::newRow("null name, as when it does not decrypt")
            << R"({"mnemonic":"m","publicKey":"k","ownerUsername":"o","name":null})"
            << R"(SharedVault: "name" must be a text, but is null)";
        QTest::newRow("right as a text")
            << R"({"mnemonic":"m","publicKey":"k","ownerUsername":"o","name":"n","canMembersUpload":"true"})"
            << R"(SharedVault: "canMembersUpload" must be a boolean, but is a text)";
        QTest::newRow("member not a text")
            << R"({"mnemonic":"m","publicKey":"k","ownerUsername":"o","name":"n","memberUsernames":["a",1]})"
            << R"(SharedVault: "memberUsernames" must be a list of texts, but holds an integer)";
        QTest::newRow("members as a text")
            << R"({"mnemonic":"m","publicKey":"k","ownerUsername":"o","name":"n","memberUsernames":"a"})"
            << R"(SharedVault: "memberUsernames" must be a list of texts, but is a text)";
    }
    void badSharedVaultMapsFail()
    {
        QFETCH(QString, map);
        QFETCH(QString, message);
        // If nothing is thrown, thrownMessage returns "<nothing thrown>", and the comparison fails
        // on that text.
        QCOMPARE(thrownMessage<TypeError>([&] { SharedVault::fromJson(Json::parse(map.toStdString())); }), message);
    }

    void sharedVaultTextLeavesThePhraseOut()
    {
        const SharedVault vault(vaultFields());
        QCOMPARE(vault.toString(), "SharedVault(publicKey: VaultKey, ownerUsername: ana, name: Family, "
                                   "canMembersUpload: true, canMembersDelete: false, memberUsernames: [bob, cid])");
        // The mnemonic appears nowhere in the vault's text.
        QVERIFY(!vault.toString().contains(kPhrase));
    }

    void sharedVaultCopyWithReplacesNameAndRights()
    {
        const SharedVault vault(vaultFields());
        QCOMPARE(vault.copyWith({}), vault);
        auto expected = vaultFields();
        expected.name = "Friends";
        expected.canMembersDelete = true;
        QCOMPARE(vault.copyWith({.name = "Friends", .canMembersDelete = true}), SharedVault(expected));
        expected.canMembersUpload = false;
        // canMembersUpload is tested in both directions, from false to true and from true to
        // false, so a copyWith that ignored the field would fail one of the two checks.
        QCOMPARE(SharedVault(expected).copyWith({.canMembersUpload = true}).canMembersUpload(), true);
        QCOMPARE(vault.copyWith({.canMembersUpload = false}).canMembersUpload(), false);
    }

    void sharedVaultsDifferByEveryField()
    {
        const SharedVault vault(vaultFields());
        auto members = vaultFields();
        members.memberUsernames = {"cid", "bob"};
        auto phrase = vaultFields();
        phrase.mnemonic = "x";
        QVERIFY(!(vault == SharedVault(members)));
        QVERIFY(!(vault == SharedVault(phrase)));
        // Reversing the members changes the hash as well as equality, while a vault rebuilt from
        // the same fields hashes the same.
        QVERIFY(qHash(vault) != qHash(SharedVault(members)));
        QCOMPARE(qHash(vault), qHash(SharedVault(vaultFields())));
    }

    void signedTimestamp()
    {
        const SignedTimestamp stamp({.msg = "32303234", .signature = "ABCD", .publicKey = "Key"});
        QCOMPARE(stamp.toString(), "SignedTimestamp(msg: 32303234, signature: ABCD, publicKey: Key)");
        QCOMPARE(stamp, SignedTimestamp({.msg = "32303234", .signature = "ABCD", .publicKey = "Key"}));
        QVERIFY(!(stamp == SignedTimestamp({.msg = "32303234", .signature = "ABCE", .publicKey = "Key"})));
        // Swapping the msg and signature values changes the hash, so each field's place counts,
        // not just the set of values.
        QVERIFY(qHash(stamp) != qHash(SignedTimestamp({.msg = "ABCD", .signature = "32303234", .publicKey = "Key"})));
    }

    void downloadStates()
    {
        const QList<DownloadedFile> all = downloads();
        const QStringList texts{"DownloadedFile(file: /tmp/HASH-a.pdf)", "DownloadedFile.notDownloaded()",
                                "DownloadedFile.loading()", "DownloadedFile.downloading()"};
        QStringList mapped;
        QStringList maybe;
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(all[i].toString(), texts[i]);
            // Each download is compared against a freshly built list, so equality again rests on
            // values.
            for (qsizetype j = 0; j < all.size(); ++j) QCOMPARE(all[i] == downloads()[j], i == j);
            mapped << all[i].map([](const DownloadedCopy& c) { return c.file(); },
                                 [](const NotDownloaded&) { return QString("not"); },
                                 [](const Loading&) { return QString("loading"); },
                                 [](const Downloading&) { return QString("downloading"); });
            // Only the downloaded copy has a handler here; the other three states fall to the
            // fallback.
            maybe << all[i].maybeMap<QString>({.downloaded = [](const DownloadedCopy&) { return QString("copy"); }},
                                              [] { return QString("else"); });
        }
        QCOMPARE(mapped, QStringList({"/tmp/HASH-a.pdf", "not", "loading", "downloading"}));
        QCOMPARE(maybe, QStringList({"copy", "else", "else", "else"}));
        // Two copies are unequal when their paths differ.
        QVERIFY(!(DownloadedFile(DownloadedCopy("/tmp/a")) == DownloadedFile(DownloadedCopy("/tmp/b"))));
        QCOMPARE(QSet<DownloadedFile>(all.begin(), all.end()).size(), 4);
    }

    void apiExceptionMessageMayBeAbsent()
    {
        // With no message given, userMessage is empty rather than an empty text.
        QCOMPARE(APIException().userMessage(), std::nullopt);
        QCOMPARE(APIException(QStringLiteral("Wrong password")).userMessage(),
                 std::optional<QString>("Wrong password"));
    }
};

// Runs with a core application only, since these tests touch no widgets.
QTEST_GUILESS_MAIN(AccountRecordsTest)
#include "test_account_records.moc"
