// The backend client's shared-vault operations over real HTTP against the local backend.
#include "services/networking/api_service.h"

#include "services/mnemonic_service.h"
#include "support/client_fixture.h"
#include "utils/crypto.h"

#include <QTest>
#include <QUuid>

using namespace vandrel;
using namespace vandrel::test;
using nlohmann::ordered_json;

namespace {

// Reads a JSON string value from a recorded request body as a QString, so encrypted fields can be
// handed to decryptString.
QString text(const Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

// The header names the client must send, in order (QStringList comparison is ordered): signed JSON
// requests carry Accept, while signed GET requests leave it out.
const QStringList kSignedJsonHeaders{"Content-Type", "Accept", "Authorization", "PublicKey", "MsgHex", "SignatureHex"};
const QStringList kSignedGetHeaders{"Content-Type", "Authorization", "PublicKey", "MsgHex", "SignatureHex"};

} // namespace

// The ClientSession base supplies the container, the local backend, the active user, the clock and
// the helpers used below (awaitTask, failureOf, clientHeaderNames, createAccount, switchTo).
class ApiServiceSharedVaultsTest : public QObject, public ClientSession {
    Q_OBJECT

    ApiService& api() { return container->read(apiServiceProvider); }

    // Signs with the vault's phrase rather than the account's, giving the SignedTimestamp that
    // updating and importing a vault take; awaitTask blocks until the signature is ready.
    SignedTimestamp stampOf(const QString& phrase)
    {
        return awaitTask(container->read(mnemonicServiceProvider).generateSignatureForMnemonic(phrase));
    }

    // Creates a real vault on the local backend under a freshly generated phrase, so each test
    // gets its own vault key; both member rights default to off.
    SharedVault createVault(const QString& name, bool canMembersUpload = false, bool canMembersDelete = false)
    {
        return awaitTask(api().postSharedVault(SharedVault({.mnemonic = Bip39Service().generateMnemonic(),
                                                            .name = name,
                                                            .canMembersUpload = canMembersUpload,
                                                            .canMembersDelete = canMembersDelete})));
    }

    // A vault object as the backend words it, encrypted for this account.
    ordered_json vaultObject(const QString& phrase, const QString& name) const
    {
        // The key comes from the phrase, the name is encrypted under the phrase, and the phrase is
        // encrypted under the account's dek. The keys are camelCase, unlike the snake_case request
        // bodies. Tests break one field of this object to make a vault that does not open.
        return {{"publicKey", getKeyPairFromMnemonic(phrase).address.toStdString()},
                {"ownerUsername", user.username().toStdString()},
                {"encryptedName", encryptString(phrase, name).toStdString()},
                {"encryptedMnemonic", encryptString(user.dek(), phrase).toStdString()},
                {"canMembersUpload", false},
                {"canMembersDelete", false},
                {"memberUsernames", {user.username().toStdString()}}};
    }

private slots:
    // The backend is started once for the whole class; init and cleanup bracket each test
    // function, including each data row.
    void initTestCase() { QVERIFY(startBackend()); }

    void init() { startTest(); }

    void cleanup() { endTest(); }

    // Checks that creating sends one POST signed with the vault's own key (derived from the
    // phrase), not the account's. The body has exactly four keys in this order: the phrase
    // encrypted under the dek and the name encrypted under the phrase.
    void creatingSendsThePhraseOnlyEncrypted()
    {
        const QString phrase = Bip39Service().generateMnemonic();
        const SharedVault created = awaitTask(api().postSharedVault(
            SharedVault({.mnemonic = phrase, .name = "Family", .canMembersUpload = true, .canMembersDelete = false})));

        const auto requests = backend.requestsTo("/vault/share");
        QCOMPARE(requests.size(), 1);
        const ReceivedRequest& request = requests[0];
        QCOMPARE(request.method, "POST");
        QCOMPARE(clientHeaderNames(request), kSignedJsonHeaders);
        QCOMPARE(request.header("PublicKey"), getKeyPairFromMnemonic(phrase).address.toLatin1());
        QCOMPARE(request.jsonKeys(),
                 QStringList({"encrypted_mnemonic", "encrypted_name", "can_members_upload", "can_members_delete"}));
        // A raw byte search over the whole body, so the plain phrase may not appear in any field,
        // not only the one that is checked.
        QVERIFY(!request.body.contains(phrase.toUtf8()));
        const ordered_json body = request.json();
        QCOMPARE(decryptString(text(body["encrypted_mnemonic"]), user.dek()), std::optional<QString>(phrase));
        QCOMPARE(decryptString(text(body["encrypted_name"]), phrase), std::optional<QString>("Family"));
        QVERIFY(body["can_members_upload"].is_boolean() && body["can_members_upload"].get<bool>());
        QVERIFY(body["can_members_delete"].is_boolean() && !body["can_members_delete"].get<bool>());

        // The returned vault joins the caller's inputs with what the backend assigns: the creator
        // as owner and as the only member.
        QCOMPARE(created.mnemonic(), phrase);
        QCOMPARE(created.name(), "Family");
        QCOMPARE(created.publicKey(), getKeyPairFromMnemonic(phrase).address);
        QCOMPARE(created.ownerUsername(), user.username());
        QCOMPARE(created.memberUsernames(), QStringList({user.username()}));
        QVERIFY(created.canMembersUpload());
    }

    void createdVaultKeepsTheNameAndPhrasePassedIn()
    {
        const QString phrase = Bip39Service().generateMnemonic();
        // This answer belongs to a different phrase, and its name cannot be decrypted. The test
        // still passes, which shows that the result takes its name and phrase from the argument,
        // not from the answer.
        ordered_json echoed = vaultObject(Bip39Service().generateMnemonic(), "Echoed");
        echoed["encryptedName"] = "not even base64";
        // answerNext replaces only the next answer on this path; the request still reaches the
        // backend and is recorded.
        backend.answerNext("/vault/share", BackendAnswer::json(echoed));
        const SharedVault created = awaitTask(api().postSharedVault(SharedVault({.mnemonic = phrase, .name = "Mine"})));
        QCOMPARE(created.name(), "Mine");
        QCOMPARE(created.mnemonic(), phrase);
    }

    void updatingSendsTheNewNameAndRights()
    {
        const SharedVault vault = createVault("Old name");
        // Clears the creation request so that only the update's request is counted below.
        backend.clearRequests();
        // Only the name and the delete right change; the upload right stays false, as the vault
        // was created.
        const SharedVault changed = vault.copyWith({.name = "New name", .canMembersDelete = true});
        awaitTask(api().updateSharedVault(stampOf(vault.mnemonic()), changed));

        const auto requests = backend.requestsTo("/vault/share");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "PUT");
        QCOMPARE(clientHeaderNames(requests[0]), kSignedJsonHeaders);
        // The update body has no encrypted_mnemonic: the phrase is not sent again, only the name
        // and the rights.
        QCOMPARE(requests[0].jsonKeys(), QStringList({"encrypted_name", "can_members_upload", "can_members_delete"}));
        // Reads the backend's stored record to show the update took effect there; the stored name
        // decrypts with the vault phrase.
        const auto stored = backend.state().sharedVault(vault.publicKey());
        QVERIFY(stored);
        QCOMPARE(decryptString(stored->encryptedName, vault.mnemonic()), std::optional<QString>("New name"));
        QVERIFY(stored->canMembersDelete);
    }

    void listingGivesTheVaultsInTheBackendsOrder()
    {
        // The empty case comes first. The listing is a GET signed with the account's public key,
        // since no vault key applies to a list of memberships.
        QCOMPARE(awaitTask(api().getAllUsersSharedVaults()), QList<SharedVault>());
        const auto empty = backend.requestsTo("/vault/share/memberships");
        QCOMPARE(empty.size(), 1);
        QCOMPARE(empty[0].method, "GET");
        QCOMPARE(clientHeaderNames(empty[0]), kSignedGetHeaders);
        QCOMPARE(empty[0].header("PublicKey"), user.publicKey().toLatin1());

        const SharedVault first = createVault("First");
        const SharedVault second = createVault("Second", true, true);
        // Vaults come back in creation order, and each one equals the object that creating
        // returned.
        QCOMPARE(awaitTask(api().getAllUsersSharedVaults()), QList<SharedVault>({first, second}));
    }

    // One vault that does not open must not hide the others (after a phrase reset, every
    // vault joined before it is such a vault).
    void listingLeavesOutAVaultThatDoesNotOpen_data()
    {
        // The fault number picks which part of the middle entry breaks: the phrase under another
        // phrase so the dek cannot open it, the name under the wrong phrase, a phrase that is not
        // base64, a missing owner, or a plain string instead of an object.
        QTest::addColumn<int>("fault");
        QTest::newRow("phrase under another account's phrase") << 0;
        QTest::newRow("name under another phrase") << 1;
        QTest::newRow("phrase not base64") << 2;
        QTest::newRow("no owner") << 3;
        QTest::newRow("not an object") << 4;
    }
    void listingLeavesOutAVaultThatDoesNotOpen()
    {
        QFETCH(int, fault);
        const QString goodPhrase = Bip39Service().generateMnemonic();
        const QString badPhrase = Bip39Service().generateMnemonic();
        ordered_json bad = vaultObject(badPhrase, "Bad");
        if (fault == 0)
            bad["encryptedMnemonic"] = encryptString(Bip39Service().generateMnemonic(), badPhrase).toStdString();
        if (fault == 1) bad["encryptedName"] = encryptString(goodPhrase, "Bad").toStdString();
        if (fault == 2) bad["encryptedMnemonic"] = "%%%";
        if (fault == 3) bad.erase("ownerUsername");
        if (fault == 4) bad = "a text";
        // The bad entry sits between two good ones, so passing shows that leaving it out neither
        // stops the loop nor reorders the rest: Good stays first and Again second.
        backend.answerNext("/vault/share/memberships", BackendAnswer::json({vaultObject(goodPhrase, "Good"), bad,
                                                                            vaultObject(goodPhrase, "Again")}));

        const QList<SharedVault> vaults = awaitTask(api().getAllUsersSharedVaults());
        QCOMPARE(vaults.size(), 2);
        QCOMPARE(vaults[0].name(), "Good");
        QCOMPARE(vaults[0].mnemonic(), goodPhrase);
        QCOMPARE(vaults[1].name(), "Again");
    }

    void leavingArchivesTheMembership()
    {
        const SharedVault vault = createVault("To leave");
        backend.clearRequests();
        // Leaving is signed with the vault's key and posts archived=true together with the phrase
        // encrypted again under the account's dek.
        awaitTask(api().updateSharedVaultMembership(vault.mnemonic()));

        const auto requests = backend.requestsTo("/vault/share/memberships");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "POST");
        QCOMPARE(clientHeaderNames(requests[0]), kSignedJsonHeaders);
        QCOMPARE(requests[0].header("PublicKey"), vault.publicKey().toLatin1());
        QCOMPARE(requests[0].jsonKeys(), QStringList({"archived", "encrypted_mnemonic"}));
        const ordered_json body = requests[0].json();
        QVERIFY(body["archived"].is_boolean() && body["archived"].get<bool>());
        QCOMPARE(decryptString(text(body["encrypted_mnemonic"]), user.dek()), std::optional<QString>(vault.mnemonic()));
        // After archiving, the membership no longer shows in the listing.
        QCOMPARE(awaitTask(api().getAllUsersSharedVaults()), QList<SharedVault>());
    }

    void joiningGivesTheVaultWithItsDecryptedPhrase()
    {
        const SharedVault vault = createVault("Shared", true);
        const QString owner = user.username();
        // A second account becomes the active user, so the phrase in the join request must be
        // encrypted under the member's dek and not the owner's.
        const UnlockedUserAuth member = createAccount(backend);
        switchTo(member);
        backend.clearRequests();
        // The stamp is made after switchTo, signed with the vault phrase; the join sends only the
        // phrase, encrypted for the new member.
        const SharedVault joined = awaitTask(api().importSharedVault(stampOf(vault.mnemonic()), vault.mnemonic()));

        const auto requests = backend.requestsTo("/vault/share/user");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "POST");
        QCOMPARE(clientHeaderNames(requests[0]), kSignedJsonHeaders);
        QCOMPARE(requests[0].jsonKeys(), QStringList({"encrypted_mnemonic"}));
        QCOMPARE(decryptString(text(requests[0].json()["encrypted_mnemonic"]), member.dek()),
                 std::optional<QString>(vault.mnemonic()));
        QCOMPARE(joined.mnemonic(), vault.mnemonic());
        QCOMPARE(joined.name(), "Shared");
        QCOMPARE(joined.ownerUsername(), owner);
        // The member list keeps the owner first and adds the joiner after.
        QCOMPARE(joined.memberUsernames(), QStringList({owner, member.username()}));
    }

    void joinedVaultThatDoesNotOpenFails()
    {
        const QString phrase = Bip39Service().generateMnemonic();
        ordered_json answer = vaultObject(phrase, "Name");
        // Only the name is broken, encrypted under an unrelated phrase. Unlike the listing, which
        // leaves such a vault out, a single import fails with a FormatError and this message.
        answer["encryptedName"] = encryptString(Bip39Service().generateMnemonic(), "Name").toStdString();
        backend.answerNext("/vault/share/user", BackendAnswer::json(answer));
        QCOMPARE(failureOf<FormatError>(api().importSharedVault(stampOf(phrase), phrase)),
                 "The shared vault's name does not decrypt");
    }

    void vaultFilesCarryTheVaultsKeyAndTheirDecryptedPaths()
    {
        const SharedVault vault = createVault("Files", true);
        // Puts a file straight into the backend's state under the vault's public key. Moving the
        // clock one second forward gives each upload a distinct time, so the newest-first order is
        // fixed.
        const auto upload = [&](const QString& reqId, const QString& encryptedFilepath) {
            backend.state().addUpload(user.username(), {.reqId = reqId,
                                                        .hash = "hash",
                                                        .salt = "salt",
                                                        .encryptedFilepath = encryptedFilepath,
                                                        .bytes = reqId.toUtf8(),
                                                        .publicKey = vault.publicKey()});
            clock.advance(std::chrono::seconds(1));
        };
        const QString readable = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString foreign = QUuid::createUuid().toString(QUuid::WithoutBraces);
        upload(readable, encryptString(vault.mnemonic(), "/home/me/plan.txt"));
        // This path is encrypted under the account's dek, not the vault phrase, so the vault key
        // cannot read it; the file is still listed, with a placeholder path.
        upload(foreign, encryptString(user.dek(), "/home/me/secret.txt"));
        backend.clearRequests();

        // The request is signed with the vault's key, the same key the files were stored under.
        const QList<UploadedFile> files = awaitTask(api().getFilesBelongingToSharedVault(vault.mnemonic()));
        const auto requests = backend.requestsTo("/vault/share/files");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "GET");
        QCOMPARE(clientHeaderNames(requests[0]), kSignedGetHeaders);
        QCOMPARE(requests[0].header("PublicKey"), vault.publicKey().toLatin1());
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].reqId(), foreign); // newest first, as the backend lists them
        QCOMPARE(files[0].fullpath(), "(failed to decrypt filename)");
        QCOMPARE(files[1].fullpath(), "/home/me/plan.txt");
        for (const UploadedFile& file : files)
            QCOMPARE(file.encryptionCorrespondingPubkey(), std::optional<QString>(vault.publicKey()));
    }

    void vaultFileListingOverridesTheKeyAndSkipsWhatDoesNotRead()
    {
        const QString phrase = Bip39Service().generateMnemonic();
        // The good entry names a different key; the client replaces it with the address derived
        // from the phrase.
        const ordered_json good = {{"reqId", "r1"},
                                   {"hash", "h"},
                                   {"salt", "s"},
                                   {"cid", "c"},
                                   {"fileSizeBytes", 3},
                                   {"requestedAt", 5},
                                   {"encryptedFilepath", encryptString(phrase, "a.txt").toStdString()},
                                   {"encryptionCorrespondingPubkey", "SomeOtherKey"}};
        ordered_json noCid = good;
        noCid.erase("cid");
        noCid["reqId"] = "r2";
        ordered_json malformedPath = good;
        malformedPath["reqId"] = "r3";
        malformedPath["encryptedFilepath"] = "%%%";
        // The list holds a good entry, a bare number, an entry without cid, and one whose path is
        // not base64. Only r1 and r3 survive: the number and the entry missing cid are left out,
        // and r3 is kept with the placeholder path.
        backend.answerNext("/vault/share/files", BackendAnswer::json({good, 5, noCid, malformedPath}));

        const QList<UploadedFile> files = awaitTask(api().getFilesBelongingToSharedVault(phrase));
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].fullpath(), "a.txt");
        QCOMPARE(files[0].encryptionCorrespondingPubkey(),
                 std::optional<QString>(getKeyPairFromMnemonic(phrase).address));
        QCOMPARE(files[1].reqId(), "r3");
        QCOMPARE(files[1].fullpath(), "(failed to decrypt filename)");
    }

    void failuresReachTheCallerAsApiExceptions_data()
    {
        // Each row pairs an operation with the path whose next answer becomes a 403 refusal.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::newRow("create") << "create"
                                << "/vault/share";
        QTest::newRow("update") << "update"
                                << "/vault/share";
        QTest::newRow("list") << "list"
                              << "/vault/share/memberships";
        QTest::newRow("leave") << "leave"
                               << "/vault/share/memberships";
        QTest::newRow("join") << "join"
                              << "/vault/share/user";
        QTest::newRow("files") << "files"
                               << "/vault/share/files";
    }
    void failuresReachTheCallerAsApiExceptions()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        const QString phrase = Bip39Service().generateMnemonic();
        // Built locally and never created; every call is refused at once, so no real vault is
        // needed.
        const SharedVault vault({.mnemonic = phrase, .name = "n"});
        const SignedTimestamp stamp = stampOf(phrase);
        backend.answerNext(path, BackendAnswer::refusal(403, "Only the owner can change a shared vault"));
        // Runs the chosen operation; the final else covers the "files" row.
        auto run = [&]() -> QCoro::Task<> {
            if (operation == "create")
                co_await api().postSharedVault(vault);
            else if (operation == "update")
                co_await api().updateSharedVault(stamp, vault);
            else if (operation == "list")
                co_await api().getAllUsersSharedVaults();
            else if (operation == "leave")
                co_await api().updateSharedVaultMembership(phrase);
            else if (operation == "join")
                co_await api().importSharedVault(stamp, phrase);
            else
                co_await api().getFilesBelongingToSharedVault(phrase);
        };
        // The refusal's message reaches the caller unchanged, as the APIException's user message.
        QCOMPARE(failureOf<APIException>(run()), "Only the owner can change a shared vault");
    }

    void operationsNeedAnUnlockedAccount()
    {
        // Logs the account out. The three calls below must fail with a StateError before sending
        // anything, which the request count of zero then confirms.
        container->read(userAuthProvider).setState(User(LoggedOutUserAuth()));
        const QString phrase = Bip39Service().generateMnemonic();
        QCOMPARE(failureOf<StateError>(api().postSharedVault(SharedVault({.mnemonic = phrase}))), "Not unlocked");
        QCOMPARE(failureOf<StateError>(api().getAllUsersSharedVaults()), "Not unlocked");
        QCOMPARE(failureOf<StateError>(api().getFilesBelongingToSharedVault(phrase)), "Not unlocked");
        QCOMPARE(backend.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(ApiServiceSharedVaultsTest)
#include "test_api_service_shared_vaults.moc"
