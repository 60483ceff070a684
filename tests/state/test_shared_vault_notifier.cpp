// The shared-vault list of the unlocked account against the local backend.
#include "state/shared_vault_notifier.h"

#include "state/ipfs_file_notifier.h"
#include "support/client_fixture.h"
#include "utils/crypto.h"

#include <QTest>
#include <QUuid>

using namespace vandrel;
using namespace vandrel::test;
using VaultList = AsyncValue<QList<SharedVault>>;

// Joins a Qt test object with ClientSession, whose container, user, backend, switchTo and
// awaitTask every test below uses; QtTest calls init before and cleanup after each test slot, so
// each test runs between startTest and endTest.
class SharedVaultNotifierTest : public QObject, public ClientSession {
    Q_OBJECT

    SharedVaultNotifier& vaults() { return container->read(sharedVaultProvider); }
    // The notifier's state is an AsyncValue that is loading, holds an error or holds the list;
    // tests read it directly when they must tell these apart.
    const VaultList& list() { return vaults().state(); }
    // Gives an empty list while the state is loading or an error, so plain comparisons work; this
    // cannot tell "no vaults" from "no value", which is why several tests also check list().
    QList<SharedVault> listed() { return list().hasValue() ? list().requireValue() : QList<SharedVault>(); }

    // Creates a vault with both member rights off, waits for the backend, and returns the last
    // listed entry, relying on new vaults being appended at the end.
    SharedVault addVault(const QString& name)
    {
        const QString phrase = Bip39Service().generateMnemonic();
        awaitTask(vaults().addNewSharedVault(name, false, false, phrase));
        return listed().last();
    }

private slots:
    // If the backend does not start, the whole test case stops here, since no test can run without
    // it.
    void initTestCase() { QVERIFY(startBackend()); }
    void init() { startTest(); }
    void cleanup() { endTest(); }

    void loadingShowsUntilTheBackendAnswers()
    {
        const SharedVault first = addVault("First");
        const SharedVault second = addVault("Second");
        // Starting over as the same account leaves no list in memory, so the two vaults can only
        // come back from the backend.
        switchTo(user);
        QCOMPARE(listed(), QList<SharedVault>());
        // The next request to this path stays unanswered until releaseHeld, which leaves a window
        // to observe the loading state.
        backend.holdNext("/vault/share/memberships");
        QCoro::Task<QList<SharedVault>> loading = vaults().getAllUsersSharedVaults();
        // The state is already loading when the call returns, before the request has reached the
        // backend.
        QVERIFY(list().isLoading());
        // QTRY_COMPARE spins the event loop while it polls, which lets the request actually arrive
        // and be parked.
        QTRY_COMPARE(backend.heldCount(), 1);
        backend.releaseHeld();
        // Both the returned list and the stored state keep creation order: first, then second.
        QCOMPARE(awaitTask(std::move(loading)), QList<SharedVault>({first, second}));
        QCOMPARE(listed(), QList<SharedVault>({first, second}));
    }

    void backendFailureEndsInTheErrorState()
    {
        // Only the next request to this path is refused; the notifier is expected to throw the
        // backend's message and end in the error state.
        backend.answerNext("/vault/share/memberships", BackendAnswer::refusal(401, "Token expired"));
        QCOMPARE(failureOf<APIException>(vaults().getAllUsersSharedVaults()), "Token expired");
        QVERIFY(list().hasError());
        // The user's own key belongs to no vault, so nothing can be found, and in the error state
        // there is no list to search either way.
        QCOMPARE(vaults().getSharedVaultByPublicKey(user.publicKey()), std::nullopt);
    }

    void listArrivingAfterALockIsNotKept()
    {
        addVault("Mine");
        backend.holdNext("/vault/share/memberships");
        QCoro::Task<QList<SharedVault>> loading = vaults().getAllUsersSharedVaults();
        QTRY_COMPARE(backend.heldCount(), 1);
        // Resetting the vaults and locking the account while the request is parked stands for a
        // lock that happens in the middle of a load.
        vaults().resetSharedVaultState();
        container->read(userAuthProvider).setState(User(LockedUserAuth({user.username()})));
        backend.releaseHeld();
        // The awaited task still returns the one vault the backend sent, yet the state must stay
        // the empty data left by the reset.
        QCOMPARE(awaitTask(std::move(loading)).size(), 1);
        QCOMPARE(list(), VaultList::data({}));
    }

    void newVaultListsTheCreatorAsOwnerAndOnlyMember()
    {
        const SharedVault earlier = addVault("Earlier");
        const QString phrase = Bip39Service().generateMnemonic();
        // Uploads on and deletions off, so the two rights can be told apart in the created entry.
        awaitTask(vaults().addNewSharedVault("Holiday", true, false, phrase));
        QCOMPARE(listed().size(), 2);
        QCOMPARE(listed().first(), earlier);
        const SharedVault created = listed().last();
        // The public key comes from the phrase through getKeyPairFromMnemonic, and the creator is
        // both owner and the only member.
        QCOMPARE(created, SharedVault({.mnemonic = phrase,
                                       .publicKey = getKeyPairFromMnemonic(phrase).address,
                                       .ownerUsername = user.username(),
                                       .name = "Holiday",
                                       .canMembersUpload = true,
                                       .canMembersDelete = false,
                                       .memberUsernames = {user.username()}}));
        // The backend keeps the name as encryptedName; decrypting it with the vault phrase must
        // give "Holiday" back.
        const auto stored = backend.state().sharedVault(created.publicKey());
        QVERIFY(stored);
        QCOMPARE(decryptString(stored->encryptedName, phrase), std::optional<QString>("Holiday"));
    }

    void changesNeedTheListLoaded()
    {
        const SharedVault vault = addVault("Loaded");
        // Clearing first means any request counted at the end came from the four refused calls.
        backend.clearRequests();
        // Forcing the loading state makes every change below fail with StateError.
        vaults().setState(VaultList::loading());
        QVERIFY(failsAs<StateError>(vaults().addNewSharedVault("n", false, false, Bip39Service().generateMnemonic())));
        QVERIFY(failsAs<StateError>(vaults().importSharedMnemonic(vault.mnemonic())));
        QVERIFY(failsAs<StateError>(vaults().toggleCanMembersUpload(vault)));
        QVERIFY(failsAs<StateError>(vaults().archiveSharedVaultMember(vault)));
        QCOMPARE(backend.requests().size(), 0);
    }

    void creatingNeedsAnUnlockedAccount()
    {
        // Creating needs an unlocked account; a logged-out one fails with the message "Not
        // unlocked".
        container->read(userAuthProvider).setState(User(LoggedOutUserAuth()));
        QCOMPARE(
            failureOf<StateError>(vaults().addNewSharedVault("n", false, false, Bip39Service().generateMnemonic())),
            "Not unlocked");
    }

    void joiningAppendsTheVault()
    {
        const SharedVault vault = addVault("Team");
        const QString owner = user.username();
        // A fresh second account has no vaults, so joining by phrase is the only way this vault
        // can appear in its list.
        switchTo(createAccount(backend));
        const SharedVault joined = awaitTask(vaults().importSharedMnemonic(vault.mnemonic()));
        QCOMPARE(joined.name(), "Team");
        QCOMPARE(joined.ownerUsername(), owner);
        // The joined vault is the only entry, with name and owner read from the backend.
        QCOMPARE(listed(), QList<SharedVault>({joined}));
    }

    void changeShowsAtOnceAndStaysWhenRefused_data()
    {
        // Each row names one change, which the lambda in the test maps to its notifier call.
        QTest::addColumn<QString>("change");
        QTest::newRow("upload right") << "upload";
        QTest::newRow("delete right") << "delete";
        QTest::newRow("name") << "name";
    }
    void changeShowsAtOnceAndStaysWhenRefused()
    {
        QFETCH(QString, change);
        const SharedVault vault = addVault("Before");
        // addVault creates both rights off, so a toggle ends with the right on; for example,
        // "upload" expects canMembersUpload true.
        const SharedVault expected = change == "upload"   ? vault.copyWith({.canMembersUpload = true})
                                     : change == "delete" ? vault.copyWith({.canMembersDelete = true})
                                                          : vault.copyWith({.name = "After"});
        // Captures by reference, so the accepted and the refused phase run the same change.
        auto changeIt = [&] {
            if (change == "upload") return vaults().toggleCanMembersUpload(vault);
            if (change == "delete") return vaults().toggleCanMembersDelete(vault);
            return vaults().updateSharedVaultName("After", vault);
        };

        backend.holdNext("/vault/share");
        QCoro::Task<> accepted = changeIt();
        // The change shows in the list right after the call, while the request is still held.
        QCOMPARE(listed(), QList<SharedVault>({expected}));
        QTRY_COMPARE(backend.heldCount(), 1);
        backend.releaseHeld();
        awaitTask(std::move(accepted));
        // Once released, the backend holds the same change; the name is checked by decrypting it
        // with the vault phrase.
        const auto stored = backend.state().sharedVault(vault.publicKey());
        QCOMPARE(stored->canMembersUpload, expected.canMembersUpload());
        QCOMPARE(stored->canMembersDelete, expected.canMembersDelete());
        QCOMPARE(decryptString(stored->encryptedName, vault.mnemonic()), std::optional<QString>(expected.name()));

        // The list is set back to the unchanged vault before a 403 refusal; afterwards the change
        // is still listed, so a refusal alone takes nothing back and revertSharedVault is the
        // separate way back.
        vaults().setState(VaultList::data({vault}));
        backend.answerNext("/vault/share", BackendAnswer::refusal(403, "Only the owner can change a shared vault"));
        QCOMPARE(failureOf<APIException>(changeIt()), "Only the owner can change a shared vault");
        QCOMPARE(listed(), QList<SharedVault>({expected}));
    }

    void revertPutsBackOnlyTheGivenFields()
    {
        const SharedVault vault = addVault("Before");
        const SharedVault other = addVault("Other");
        // Renamed since the refused change: the name stays, the right goes back.
        vaults().setState(VaultList::data({vault.copyWith({.name = "Renamed", .canMembersDelete = true}), other}));
        backend.clearRequests();
        // Only canMembersDelete is given, so the name "Renamed" stays untouched.
        vaults().revertSharedVault(vault.publicKey(), {.canMembersDelete = false});
        QCOMPARE(listed(), QList<SharedVault>({vault.copyWith({.name = "Renamed"}), other}));
        // An unlisted key leaves the list as it was and throws nothing.
        vaults().revertSharedVault("NotListed", {.name = "x"});
        QCOMPARE(listed(), QList<SharedVault>({vault.copyWith({.name = "Renamed"}), other}));
        // While loading, revert changes nothing and the state stays loading.
        vaults().setState(VaultList::loading());
        vaults().revertSharedVault(vault.publicKey(), {.name = "x"});
        QVERIFY(list().isLoading());
        // None of the reverts sent a request.
        QCOMPARE(backend.requests().size(), 0);
    }

    void changeOfAVaultNotListedSendsNothing()
    {
        addVault("Listed");
        backend.clearRequests();
        // The key is in no listed vault, so the toggle fails before any request is sent.
        const SharedVault stranger({.mnemonic = "x", .publicKey = "NotListed"});
        QVERIFY(failsAs<StateError>(vaults().toggleCanMembersUpload(stranger)));
        QCOMPARE(backend.requests().size(), 0);
    }

    void leavingRemovesTheVaultOnceTheBackendAccepted()
    {
        const SharedVault kept = addVault("Kept");
        const SharedVault left = addVault("Left");
        // A refused leave keeps the vault listed.
        backend.answerNext("/vault/share/memberships",
                           BackendAnswer::refusal(404, "Not a member of this shared vault"));
        QCOMPARE(failureOf<APIException>(vaults().archiveSharedVaultMember(left)), "Not a member of this shared vault");
        QCOMPARE(listed(), QList<SharedVault>({kept, left}));

        backend.holdNext("/vault/share/memberships");
        QCoro::Task<> leaving = vaults().archiveSharedVaultMember(left);
        QTRY_COMPARE(backend.heldCount(), 1);
        // While the request is held, both vaults are still listed; removal waits for the backend
        // to accept.
        QCOMPARE(listed(), QList<SharedVault>({kept, left}));
        backend.releaseHeld();
        awaitTask(std::move(leaving));
        QCOMPARE(listed(), QList<SharedVault>({kept}));
    }

    void vaultFilesGoIntoTheFileList()
    {
        const SharedVault vault = addVault("Files");
        // A fresh id, so the uploaded file can be found by key in the file map.
        const QString reqId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The path is encrypted with the vault phrase and the upload carries the vault key, so
        // only fetching with that phrase can read it.
        backend.state().addUpload(user.username(),
                                  {.reqId = reqId,
                                   .hash = "hash",
                                   .salt = "salt",
                                   .encryptedFilepath = encryptString(vault.mnemonic(), "/team/plan.txt"),
                                   .bytes = "plan",
                                   .publicKey = vault.publicKey()});
        IpfsFileNotifier& files = container->read(ipfsFileProvider);
        // The file list was never loaded, so it stays loading and the fetch adds nothing.
        awaitTask(vaults().getSharedVaultFiles(vault.mnemonic()));
        QVERIFY(files.state().isLoading()); // a list still loading takes nothing

        // An empty loaded map gives the second fetch a list it may add to.
        files.setState(AsyncValue<IpfsFileMap>::data({}));
        awaitTask(vaults().getSharedVaultFiles(vault.mnemonic()));
        const IpfsFile* file = files.state().requireValue().find(reqId);
        QVERIFY(file);
        QCOMPARE(file->fullpath(), "/team/plan.txt");
        // The file remembers the vault key it was encrypted for.
        QCOMPARE(file->encryptionCorrespondingPubkey(), std::optional<QString>(vault.publicKey()));
    }

    void lookupByPublicKey()
    {
        const SharedVault first = addVault("First");
        addVault("Second");
        QCOMPARE(vaults().getSharedVaultByPublicKey(first.publicKey()), std::optional<SharedVault>(first));
        QCOMPARE(vaults().getSharedVaultByPublicKey(""), std::nullopt);
        // The user's own key is no vault's key.
        QCOMPARE(vaults().getSharedVaultByPublicKey(user.publicKey()), std::nullopt);
        vaults().setState(VaultList::loading());
        // While the list is loading, no lookup finds anything, even for a listed vault.
        QCOMPARE(vaults().getSharedVaultByPublicKey(first.publicKey()), std::nullopt);
        vaults().resetSharedVaultState();
        // A reset leaves empty data, not the loading state.
        QCOMPARE(list(), VaultList::data({}));
    }
};

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for a class
// defined in this file.
QTEST_GUILESS_MAIN(SharedVaultNotifierTest)
#include "test_shared_vault_notifier.moc"
