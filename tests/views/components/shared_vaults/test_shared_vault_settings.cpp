// The settings dialog of one shared vault over the local backend: rename, the member rights,
// the members, the invitation and archiving, and what it does when the vault leaves the list.
#include "support/overlays.h"
#include "support/screen_fixture.h"

#include "services/bip39_service.h"
#include "services/share_service.h"
#include "state/shared_vault_notifier.h"
#include "utils/crypto.h"
#include "views/components/buttons/toggle_switch.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/shared_vaults/shared_vault_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

using namespace vandrel;
using namespace vandrel::test;
using VaultList = AsyncValue<QList<SharedVault>>;

namespace {

// Whether the session's user owns the vault or joined it by its phrase.
enum class Role { owner, member };

// An unlocked account of the local backend with one vault, of its own or another's.
struct Session {
    // Members are built in declaration order: the fixture, the account, the navigator, which the
    // window owns as its parent, and then the vault.
    explicit Session(Role role = Role::owner)
        : f({.overrides = {shareSheetProvider.overrideWith(
                 [](Reader) { return std::make_unique<RecordingShareSheet>(); })},
             .session = &programSession()}),
          user(createAccount(programSession().backend)), navigator(new RecordingNavigator(f.window.get()))
    {
        // The backend is shared through programSession() by every test, so its faults are cleared
        // before this test's requests.
        programSession().backend.clearFaults();
        f.auth().setState(User(user));
        const QString phrase = Bip39Service().generateMnemonic();
        // For a member, another account creates the vault with the phrase and this user imports it
        // by that phrase. In both cases both rights start off.
        if (role == Role::member) {
            auto owner = makeContainer(programSession().clock);
            unlock(*owner, createAccount(programSession().backend));
            awaitTask(
                owner->read(sharedVaultProvider).addNewSharedVault(QStringLiteral("Family"), false, false, phrase));
            awaitTask(vaults().importSharedMnemonic(phrase));
        } else {
            awaitTask(vaults().addNewSharedVault(QStringLiteral("Family"), false, false, phrase));
        }
        // The vault as the list first holds it, kept as the reference that later states are
        // compared with.
        vault = held();
        // Requests made while setting up, such as the creation itself, are forgotten, so
        // changesSent() counts only the test's own.
        programSession().backend.clearRequests();
    }

    SharedVaultNotifier& vaults() { return f.read()(sharedVaultProvider); }
    SharedVault held() { return vaults().state().valueOrNull()->first(); }
    // The backend's record of the vault, looked up by the vault's public key.
    backend::SharedVaultRecord stored() { return *programSession().backend.state().sharedVault(vault.publicKey()); }
    // The stored name is decrypted with the vault's phrase. When that gives nothing, "(none)" is
    // compared instead, which matches no name a test expects.
    QString storedName() { return decryptString(stored().encryptedName, vault.mnemonic()).value_or("(none)"); }
    // Each rename or rights change counts as one request to /vault/share.
    int changesSent() { return int(programSession().backend.requestsTo("/vault/share").size()); }

    void open()
    {
        // The dialog is opened with the record held in vault, but it shows the vault as the list
        // holds it.
        showSharedVaultSettings(f.page(), f.read(), vault);
        settle();
    }
    SharedVaultSettings* dialog() const { return f.window->findChild<SharedVaultSettings*>(SharedVaultSettings::kKey); }
    // True only while the dialog exists and is visible.
    bool dialogOpen() const { return dialog() && dialog()->isVisible(); }
    template <typename W = QAbstractButton>
    W* find(const QString& key) const
    {
        return f.window->findChild<W*>(key);
    }
    void click(const QString& key) const
    {
        QAbstractButton* button = find(key);
        // Unlike the dialogs test, the button must also be visible, so a hidden control fails the
        // click.
        QVERIFY2(button && button->isVisible(), qPrintable(key));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString title() const { return find<QLabel>("EditSharedVaultNameLabelKey")->text(); }
    // The backend stores a change a moment before the client reads its answer; the dialog
    // takes edits again once it has.
    void waitUntilIdle() const { QTRY_VERIFY(find("EditSharedVaultNameButtonKey")->isEnabled()); }
    QString alertBody() const
    {
        auto* alert = f.window->findChild<CustomAlertDialog*>();
        // Only a visible alert counts, so an alert that has closed reads as an empty body.
        return alert && alert->isVisible() ? alert->findChild<QLabel*>("AlertBody")->text() : QString();
    }

    ScreenFixture f;
    UnlockedUserAuth user;
    RecordingNavigator* navigator;
    // A blank vault that the constructor replaces with held().
    SharedVault vault = SharedVault({});
};

} // namespace

class SharedVaultSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { programSession(); }

    void showsTheHeldVaultWithItsRightsAndMembers_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("remove");
        QTest::newRow("no rights") << false << false;
        QTest::newRow("upload only") << true << false;
        QTest::newRow("delete only") << false << true;
    }
    void showsTheHeldVaultWithItsRightsAndMembers()
    {
        QFETCH(bool, upload);
        QFETCH(bool, remove);
        // The session's vault is replaced in the list by one with other rights, owner and members,
        // under the same phrase and key.
        Session s;
        // The dialog shows the vault as the list holds it, not the record it was opened with.
        const SharedVault listed({.mnemonic = s.vault.mnemonic(),
                                  .publicKey = s.vault.publicKey(),
                                  .ownerUsername = "alice",
                                  .name = "Family",
                                  .canMembersUpload = upload,
                                  .canMembersDelete = remove,
                                  .memberUsernames = {"bob", "alice", "carol"}});
        s.vaults().setState(VaultList::data({listed}));
        s.open();
        QCOMPARE(s.title(), QStringLiteral("Family"));
        QCOMPARE(s.find<ToggleSwitch>("editSharedVaultToggleUploadKey")->knobAtRight(), upload);
        QCOMPARE(s.find<ToggleSwitch>("editSharedVaultToggleDeleteKey")->knobAtRight(), remove);
        // Each switch shows a marker keyed by whether its right is on or off. Only one of the two
        // markers exists at a time.
        QVERIFY(s.find<QWidget>(upload ? "editSharedVaultToggleUploadEnabledKey"
                                       : "editSharedVaultToggleUploadDisabledKey"));
        QVERIFY(s.find<QWidget>(remove ? "editSharedVaultToggleDeleteEnabledKey"
                                       : "editSharedVaultToggleDeleteDisabledKey"));
        QVERIFY(!s.find<QWidget>(upload ? "editSharedVaultToggleUploadDisabledKey"
                                        : "editSharedVaultToggleUploadEnabledKey"));
        QStringList members;
        for (auto* row : s.dialog()->findChildren<QLabel*>("editSharedVaultMember")) members << row->text();
        // Rows keep the list's order. The owner is marked " (owner)" and every other name gets a
        // trailing space.
        QCOMPARE(members, (QStringList{"bob ", "alice (owner)", "carol "}));
        // The members follow the list.
        const SharedVault fewer({.mnemonic = listed.mnemonic(),
                                 .publicKey = listed.publicKey(),
                                 .ownerUsername = "alice",
                                 .name = "Family",
                                 .memberUsernames = {"alice"}});
        // The list is set again with only the owner, and the rows are rebuilt from it.
        s.vaults().setState(VaultList::data({fewer}));
        settle();
        members.clear();
        for (auto* row : s.dialog()->findChildren<QLabel*>("editSharedVaultMember")) members << row->text();
        QCOMPARE(members, QStringList{"alice (owner)"});
    }

    void renaming_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("finish"); // the button that ends the editing
        QTest::addColumn<QString>("name");   // in the title, the list and the backend afterwards
        // Only the row that types a name and then presses the check changes the name. Checking
        // without typing, Escape and the cross keep "Family".
        QTest::newRow("typed and checked") << "Holidays"
                                           << "EditSharedVaultNameButtonKey"
                                           << "Holidays";
        QTest::newRow("checked without typing") << ""
                                                << "EditSharedVaultNameButtonKey"
                                                << "Family";
        QTest::newRow("typed and Escape") << "Holidays"
                                          << "Escape"
                                          << "Family";
        QTest::newRow("typed and crossed") << "Holidays"
                                           << "editSharedVaultNameButtonCancelKey"
                                           << "Family";
    }
    void renaming()
    {
        QFETCH(QString, typed);
        QFETCH(QString, finish);
        QFETCH(QString, name);
        Session s;
        s.open();
        s.click("EditSharedVaultNameButtonKey");
        auto* field = s.find<QLineEdit>("EditSharedVaultNameTextKey");
        QVERIFY(field->isVisible());
        // The field opens empty, with the current name shown only as placeholder text.
        QCOMPARE(field->text(), QString());
        QCOMPARE(field->placeholderText(), QStringLiteral("Family"));
        QTest::keyClicks(field, typed);
        if (finish == "Escape")
            QTest::keyClick(field, Qt::Key_Escape); // ends the editing, not the dialog
        else
            s.click(finish);
        QVERIFY(!field->isVisible());
        QVERIFY(s.dialogOpen());
        // The list holds the new name before the backend has answered.
        QCOMPARE(s.held().name(), name); // at once, before the backend has answered
        QTRY_COMPARE(s.title(), name);
        QTRY_COMPARE(s.storedName(), name);
        // The dialog accepts edits again only once the backend's answer has been read.
        s.waitUntilIdle();
        // A later pencil and check save nothing of what was typed before.
        s.click("EditSharedVaultNameButtonKey");
        QCOMPARE(field->text(), QString());
        const int sent = s.changesSent();
        // The pencil pressed again without typing acts as the check and sends nothing.
        s.click("EditSharedVaultNameButtonKey");
        settle();
        QCOMPARE(s.changesSent(), sent);
        // Over the whole test, one change is sent for the "Holidays" row and none for the others.
        QCOMPARE(s.changesSent(), name == "Family" ? 0 : 1);
    }

    // By keys, the focus stays in the title while the name is sent and after: it never
    // moves on to the switches or to ARCHIVE.
    void renamingByKeysKeepsTheFocusOnThePencil_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << "Holidays" << int(Qt::Key_Return);
        QTest::newRow("Escape") << "Holidays" << int(Qt::Key_Escape);
        QTest::newRow("Enter without typing") << "" << int(Qt::Key_Return);
    }
    void renamingByKeysKeepsTheFocusOnThePencil()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        Session s;
        s.open();
        auto* pencil = s.find("EditSharedVaultNameButtonKey");
        // Tab focus and Space press the pencil as a keyboard user would.
        pencil->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pencil, Qt::Key_Space);
        auto* field = s.find<QLineEdit>("EditSharedVaultNameTextKey");
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, typed);
        // The key is stored as an int in the data column and cast back to a key here.
        QTest::keyClick(field, Qt::Key(key));
        // While the name is on its way the pencil waits disabled and its title holds the focus.
        QWidget* during = QApplication::focusWidget();
        // While the name is being sent, the focus may be on the disabled pencil or on its parent,
        // the title.
        QVERIFY2(during == pencil || during == pencil->parentWidget(), qPrintable(during->objectName()));
        // Only Return with text typed sends a request. Escape, or Return on an empty field, sends
        // nothing.
        QTRY_COMPARE(s.changesSent(), key == Qt::Key_Return && !typed.isEmpty() ? 1 : 0);
        QTRY_VERIFY(pencil->isEnabled());
        // Once the pencil is enabled again, it has the focus back.
        QCOMPARE(QApplication::focusWidget(), pencil);
    }

    void aSwitchedRightKeepsThroughARename()
    {
        Session s;
        s.open();
        s.click("editSharedVaultToggleDeleteKey");
        // The list takes the new right at once, before the backend has answered.
        QVERIFY(s.held().canMembersDelete()); // at once
        QVERIFY(s.find<QWidget>("editSharedVaultToggleDeleteEnabledKey"));
        QTRY_VERIFY(s.stored().canMembersDelete);
        s.waitUntilIdle();
        s.click("EditSharedVaultNameButtonKey");
        QTest::keyClicks(s.find<QLineEdit>("EditSharedVaultNameTextKey"), "Team");
        // Return in the field sends the rename just as the check does.
        QTest::keyClick(s.find<QLineEdit>("EditSharedVaultNameTextKey"), Qt::Key_Return);
        QTRY_COMPARE(s.storedName(), QStringLiteral("Team"));
        // The rename keeps the delete right set earlier and does not grant upload.
        QVERIFY(s.stored().canMembersDelete);
        QVERIFY(!s.stored().canMembersUpload);
        // The held vault equals the reference with only the name and the delete right changed.
        QCOMPARE(s.held(), s.vault.copyWith({.name = "Team", .canMembersDelete = true}));
        QVERIFY(s.find<ToggleSwitch>("editSharedVaultToggleDeleteKey")->knobAtRight());
    }

    void aRefusedChangeIsPutBackAndShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("upload right") << "upload";
        QTest::newRow("delete right") << "delete";
        QTest::newRow("name") << "name";
    }
    void aRefusedChangeIsPutBackAndShown()
    {
        QFETCH(QString, change);
        // The member role is used because the backend refuses changes from anyone but the owner.
        Session s(Role::member); // only the owner may change a vault
        s.open();
        // The next change request is held, so the test can look at the dialog while the change is
        // in progress.
        programSession().backend.holdNext("/vault/share");
        const QString toggle = change == "upload" ? "editSharedVaultToggleUploadKey" : "editSharedVaultToggleDeleteKey";
        if (change == "name") {
            s.click("EditSharedVaultNameButtonKey");
            QTest::keyClicks(s.find<QLineEdit>("EditSharedVaultNameTextKey"), "Holidays");
            s.click("EditSharedVaultNameButtonKey");
            // The title shows the new name while the change is still held.
            QTRY_COMPARE(s.title(), QStringLiteral("Holidays"));
        } else {
            s.click(toggle);
            QVERIFY(s.find<ToggleSwitch>(toggle)->knobAtRight());
            // The held vault already differs from the reference before any answer.
            QVERIFY(s.held() != s.vault);
        }
        QTRY_COMPARE(programSession().backend.heldCount(), 1);
        // One change at a time: the others wait until this one has its answer.
        QVERIFY(!s.find("editSharedVaultToggleUploadKey")->isEnabled());
        QVERIFY(!s.find("EditSharedVaultNameButtonKey")->isEnabled());
        // The held request is released, gets its refusal, and the dialog shows the alert.
        programSession().backend.releaseHeld();
        QTRY_COMPARE(s.alertBody(), QStringLiteral("Only the owner can change a shared vault"));
        // The refused change is taken back in the list, and the backend record kept every old
        // value.
        QCOMPARE(s.held(), s.vault);
        QCOMPARE(s.stored().canMembersUpload, false);
        QCOMPARE(s.stored().canMembersDelete, false);
        QCOMPARE(s.storedName(), QStringLiteral("Family"));
        QTRY_COMPARE(s.title(), QStringLiteral("Family"));
        QVERIFY(!s.find<ToggleSwitch>(toggle)->knobAtRight());
        QVERIFY(s.find<QWidget>(change == "upload" ? "editSharedVaultToggleUploadDisabledKey"
                                                   : "editSharedVaultToggleDeleteDisabledKey"));
        // The controls are enabled again after the refusal.
        QVERIFY(s.find("editSharedVaultToggleUploadKey")->isEnabled());
        QVERIFY(s.dialogOpen());
    }

    void theSwitchesFollowTheListWhileOpen_data()
    {
        QTest::addColumn<QString>("right");
        QTest::newRow("upload") << "Upload";
        QTest::newRow("delete") << "Delete";
    }
    void theSwitchesFollowTheListWhileOpen()
    {
        QFETCH(QString, right);
        Session s;
        s.open();
        auto* upload = s.find<ToggleSwitch>("editSharedVaultToggleUploadKey");
        auto* remove = s.find<ToggleSwitch>("editSharedVaultToggleDeleteKey");
        QVERIFY(!upload->knobAtRight());
        QVERIFY(!remove->knobAtRight());
        // Fetched again while the dialog is open: both rights were given elsewhere.
        s.vaults().setState(VaultList::data({s.vault.copyWith({.canMembersUpload = true, .canMembersDelete = true})}));
        settle();
        QVERIFY(upload->knobAtRight());
        QVERIFY(remove->knobAtRight());
        QVERIFY(s.find<QWidget>("editSharedVaultToggleUploadEnabledKey"));
        QVERIFY(s.find<QWidget>("editSharedVaultToggleDeleteEnabledKey"));
        // A tap takes back the right the list holds, and the switch shows what is sent.
        const bool isUpload = right == "Upload";
        // A tap turns off the tapped right and leaves the other on. For "Upload" the held vault
        // becomes upload off and delete on, and the backend stores (false, true).
        s.click("editSharedVaultToggle" + right + "Key");
        QCOMPARE(s.held(), s.vault.copyWith({.canMembersUpload = !isUpload, .canMembersDelete = isUpload}));
        QCOMPARE(upload->knobAtRight(), !isUpload);
        QCOMPARE(remove->knobAtRight(), isUpload);
        QTRY_COMPARE(std::pair(s.stored().canMembersUpload, s.stored().canMembersDelete),
                     std::pair(!isUpload, isUpload));
        // The tap sends exactly one request.
        QCOMPARE(s.changesSent(), 1);
        settle();
        // After events settle, the switches still show what was sent; the list update did not flip
        // them back.
        QCOMPARE(upload->knobAtRight(), !isUpload);
        QCOMPARE(remove->knobAtRight(), isUpload);
    }

    // The invitation goes to the share sheet; where that sheet only copies (the desktops),
    // the user is told so, as after the other copies.
    void theInvitationSharesThePhrase_data()
    {
        QTest::addColumn<bool>("copies");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a sheet that copies") << true << "Text Copied!";
        QTest::newRow("a sheet of its own") << false << "";
    }
    void theInvitationSharesThePhrase()
    {
        QFETCH(bool, copies);
        QFETCH(QString, notice);
        Session s;
        auto& sheet = dynamic_cast<RecordingShareSheet&>(s.f.read()(shareSheetProvider));
        // Whether the sheet only copies is set before the dialog opens.
        sheet.copies = copies;
        s.open();
        s.click("editSharedVaultAddNewMemberKey");
        // The invitation is the phrase after a fixed line and a blank line.
        QCOMPARE(sheet.texts,
                 QStringList{"Join my shared file vault using this seed phrase: \n\n" + s.vault.mnemonic()});
        settle();
        // The copy notice appears only when the sheet copies; otherwise no snack text is shown.
        QCOMPARE(snackText(s.f), notice);
    }

    void archiving_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("archived");
        QTest::newRow("DELETE") << false << true;
        QTest::newRow("DELETE, refused by the backend") << true << false;
    }
    void archiving()
    {
        QFETCH(bool, refused);
        QFETCH(bool, archived);
        Session s;
        s.open();
        if (refused)
            programSession().backend.answerNext("/vault/share/memberships", BackendAnswer::refusal(500, "down"));
        // The confirmation alert is answered by a press with DELETE typed. The wrong-word test
        // shows that lower case or an empty answer archives nothing.
        s.f.alerts().setNextAnswer(AlertAnswer::press, "DELETE");
        s.click("editSharedVaultArchiveKey");
        QVERIFY(s.find<QWidget>("ArchiveVaultConfirmationAlertKey"));
        // The app moves to /search in both rows, even when the backend refuses.
        QTRY_COMPARE(s.navigator->visited, QStringList{"/search"});
        if (refused) QTRY_COMPARE(s.alertBody(), QStringLiteral("Unable to archive vault"));
        // The list empties only when archiving succeeded.
        QTRY_COMPARE(s.vaults().state().valueOrNull()->isEmpty(), archived);
        // The backend record of the membership carries the archived flag.
        QCOMPARE(s.stored().members.first().archived, archived);
        // Once the vault has left the list the dialog closes itself; otherwise it stays.
        QTRY_COMPARE(s.dialogOpen(), !archived);
    }

    void aWrongWordArchivesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("delete in lower case") << "delete";
        QTest::newRow("nothing typed") << "";
    }
    void aWrongWordArchivesNothing()
    {
        QFETCH(QString, typed);
        Session s;
        s.open();
        // The alert is answered with a press, but with a word that is not DELETE.
        s.f.alerts().setNextAnswer(AlertAnswer::press, typed);
        s.click("editSharedVaultArchiveKey");
        QVERIFY(s.find<QWidget>("ArchiveVaultConfirmationAlertKey"));
        // The alert takes its answer on the next turn, and closes.
        settle();
        QVERIFY(!s.find<QWidget>("ArchiveVaultConfirmationAlertKey"));
        // A wrong word leads nowhere.
        QCOMPARE(s.navigator->visited, QStringList{});
        // No archive request reaches the backend.
        QVERIFY(programSession().backend.requestsTo("/vault/share/memberships").isEmpty());
        QCOMPARE(s.vaults().state().valueOrNull()->size(), 1);
        QVERIFY(!s.stored().members.first().archived);
        QVERIFY(s.dialogOpen());
    }

    void leavesWhenTheVaultLeavesALoadedList()
    {
        Session s;
        s.open();
        // Fetched again: shown as it was while the list loads.
        s.vaults().setState(VaultList::loading());
        settle();
        QVERIFY(s.dialogOpen());
        QCOMPARE(s.title(), QStringLiteral("Family"));
        // A second dialog is put on top before the list loads, so closing the settings dialog
        // cannot be done by popping the top route.
        showAlertDialog(s.f.page(), {.title = "Something else", .key = "OtherDialogKey"});
        // The loaded list no longer holds the vault, so the dialog closes itself.
        s.vaults().setState(VaultList::data({}));
        settle();
        QVERIFY(!s.dialogOpen());
        // Only the other dialog's route is left.
        QCOMPARE(s.f.host->routes().size(), 1);
        QVERIFY(s.find<QWidget>("OtherDialogKey")->isVisible());
    }

    void doneClosesOnlyItsDialog()
    {
        Session s;
        showAlertDialog(s.f.page(), {.title = "Below", .key = "BelowDialogKey"});
        s.open();
        // The settings dialog is stacked above the alert opened first.
        QCOMPARE(s.f.host->routes().size(), 2);
        s.click("AlertDONEButton");
        // DONE removes only the settings dialog's route, and the dialog below stays visible.
        QCOMPARE(s.f.host->routes().size(), 1);
        QVERIFY(s.find<QWidget>("BelowDialogKey")->isVisible());
    }
};

QTEST_MAIN(SharedVaultSettingsTest)
#include "test_shared_vault_settings.moc"
