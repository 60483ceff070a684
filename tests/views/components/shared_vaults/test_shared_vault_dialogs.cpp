// The create, import and view dialogs over the local backend: what they show, what they send,
// and that each closes only itself.
#include "support/screen_fixture.h"

#include "platform/fire_and_forget.h"
#include "services/bip39_service.h"
#include "services/share_service.h"
#include "state/shared_vault_notifier.h"
#include "views/components/buttons/toggle_switch.h"
#include "views/components/inputs/input_field.h"
#include "views/components/inputs/seed_phrase_input_field.h"
#include "views/components/modals/custom_alert_dialog.h"
#include "views/components/shared_vaults/shared_vault_core.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// The flag is shared with the task: a dialog still open when its session ends completes after
// the session has gone.
QCoro::Task<> markDone(QCoro::Task<> task, std::shared_ptr<bool> done)
{
    // The flag turns true only once the dialog's task has run to its end, so tests read *closed as
    // "the dialog call has returned", not as "the sheet is hidden".
    co_await std::move(task);
    *done = true;
}

// A window with an unlocked account of the local backend.
struct Session {
    // The share sheet is replaced by a RecordingShareSheet for this fixture, so shares are
    // recorded instead of shown. The account is created on the program session's backend, which
    // every test shares.
    Session()
        : f({.overrides = {shareSheetProvider.overrideWith(
                 [](Reader) { return std::make_unique<RecordingShareSheet>(); })},
             .session = &programSession()}),
          user(createAccount(programSession().backend))
    {
        programSession().clearBackend();
        // The auth state holds the new account, so the dialogs act for an unlocked user.
        f.auth().setState(User(user));
    }

    // A dialog's task runs until the dialog is closed, so it cannot be awaited here. It is started
    // in the background, wrapped so that closed turns true at its end, and settle() lets the
    // dialog appear before the test goes on.
    void open(QCoro::Task<> (*dialog)(QWidget*, Reader))
    {
        // Each open() marks the same closed flag, so a test that opens a second dialog resets it
        // first.
        fireAndForget(markDone(dialog(f.page(), f.read()), closed), "A dialog under test");
        settle();
    }
    // Null when no dialog of that object name is in the window; the tests use this to tell an open
    // dialog from a closed one.
    SharedVaultCore* dialog() const { return f.window->findChild<SharedVaultCore*>("SharedVaultCore"); }
    // The default type is QAbstractButton, so find(key) looks for a button. A null result lets
    // tests check that a control is absent.
    template <typename W = QAbstractButton>
    W* find(const QString& key) const
    {
        return f.window->findChild<W*>(key);
    }
    void click(const QString& key) const
    {
        // QVERIFY2 returns from this helper only. The failure is recorded with the key as its
        // message, and the calling test carries on.
        QAbstractButton* button = find(key);
        QVERIFY2(button, qPrintable(key));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Dereferences the provider's data, so it is called only while the list holds data, as it does
    // in every test that calls it.
    QList<SharedVault> vaults() { return *f.read()(sharedVaultProvider).state().valueOrNull(); }
    QString snackText() const
    {
        // Empty when no snack bar is shown, or when the one shown is not a label.
        auto* bar = qobject_cast<QLabel*>(f.host->snackBar());
        return bar ? bar->text() : QString();
    }
    QString alertBody() const
    {
        auto* alert = f.window->findChild<CustomAlertDialog*>();
        // The body text of the first alert dialog found in the window, or an empty string when
        // there is none.
        return alert ? alert->findChild<QLabel*>("AlertBody")->text() : QString();
    }
    // The twelve word fields are numbered from 0 to 11 in their object names, which are used as
    // they stand.
    QLineEdit* seedField(int i) const { return find<QLineEdit>(QStringLiteral("MneumonicField%1UserKey").arg(i)); }

    ScreenFixture f;
    UnlockedUserAuth user;
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);
};

// The text goes through the clipboard and Ctrl+V, so the field's own paste handling runs. That
// handling is what spreads pasted words over the fields that follow.
void paste(QLineEdit* edit, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

SharedVault vaultNamed(const QString& name)
{
    // Each vault gets a fresh valid phrase, so the copied and shared texts differ from vault to
    // vault. Its public key is "KeyOf" plus the name, so "Later" gives the item key
    // viewSharedVaultItemKey-KeyOfLater.
    const QString phrase = Bip39Service().generateMnemonic();
    return SharedVault({.mnemonic = phrase,
                        .publicKey = QStringLiteral("KeyOf") + name,
                        .ownerUsername = QStringLiteral("alice"),
                        .name = name,
                        .memberUsernames = {QStringLiteral("alice")}});
}

// A vault made by another account of the backend, for B to join.
SharedVault vaultOfAnotherAccount()
{
    // A second container on the same clock and backend is unlocked with a new account. The vault
    // it creates is therefore owned by someone other than the Session's user.
    auto other = makeContainer(programSession().clock);
    unlock(*other, createAccount(programSession().backend));
    awaitTask(other->read(sharedVaultProvider)
                  .addNewSharedVault(QStringLiteral("Team"), true, false, Bip39Service().generateMnemonic()));
    // The container holds only the vault just created, so first() returns it.
    return other->read(sharedVaultProvider).state().valueOrNull()->first();
}

} // namespace

class SharedVaultDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // The shared program session is built once, before any test's fixture refers to it.
    void initTestCase() { programSession(); }

    void theCreateDialogShowsANewPhraseThatTheCardCopies_data()
    {
        QTest::addColumn<QString>("pressed");
        QTest::newRow("COPY") << "SharedVaultPhraseCopyKey";
        QTest::newRow("the card") << "SharedVaultPhraseCardKey";
    }
    void theCreateDialogShowsANewPhraseThatTheCardCopies()
    {
        QFETCH(QString, pressed);
        Session s;
        s.open(createSharedVault);
        QVERIFY(s.dialog());
        QCOMPARE(s.find<QLabel>("SharedVaultCoreTitle")->text(), QStringLiteral("Save this Seed Phrase"));
        QCOMPARE(s.find("SharedMnemonicCoreButtonKey")->text(), QStringLiteral("SAVE"));
        QVERIFY(s.find("AlertCANCELButton"));
        QVERIFY(s.find<QWidget>("SharedVaultCoreScrollKey"));
        QVERIFY(s.find<QLineEdit>("SharedVaultNameKey"));
        const QString phrase = s.find<QLabel>("SharedVaultPhraseKey")->text();
        QVERIFY(Bip39Service().validateMnemonic(phrase));
        // A newly generated phrase shows twelve space-separated words.
        QCOMPARE(phrase.split(' ').size(), 12);
        // The clipboard is emptied first, so the comparison below proves that this press wrote the
        // phrase.
        QGuiApplication::clipboard()->clear();
        // The card is tapped at a point inside it rather than through click(), because click()
        // looks for a button.
        if (pressed == "SharedVaultPhraseCardKey")
            QTest::mouseClick(s.find<QWidget>(pressed), Qt::LeftButton, {}, QPoint(8, 8));
        else
            s.click(pressed);
        QCOMPARE(QGuiApplication::clipboard()->text(), phrase);
        QCOMPARE(s.snackText(), QStringLiteral("Text Copied!"));
        // Copying the phrase leaves the dialog open.
        QVERIFY(!*s.closed);
    }

    void saveCreatesTheVaultAsChosen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("remove");
        // The untouched row types no name and leaves both switches off.
        QTest::newRow("untouched: no name, no rights") << "" << false << false;
        QTest::newRow("named, members upload") << "Family photos" << true << false;
        QTest::newRow("named, both rights") << "Team" << true << true;
    }
    void saveCreatesTheVaultAsChosen()
    {
        QFETCH(QString, name);
        QFETCH(bool, upload);
        QFETCH(bool, remove);
        Session s;
        s.open(createSharedVault);
        const QString phrase = s.find<QLabel>("SharedVaultPhraseKey")->text();
        // An empty name types nothing, so the field keeps its initial text.
        if (!name.isEmpty()) QTest::keyClicks(s.find<QLineEdit>("SharedVaultNameKey"), name);
        if (upload) s.click("createSharedVaultToggleUploadKey");
        if (remove) s.click("createSharedVaultToggleDeleteKey");
        // The upload switch's knob sits right exactly when it was switched on.
        QCOMPARE(s.find<ToggleSwitch>("createSharedVaultToggleUploadKey")->knobAtRight(), upload);
        QGuiApplication::clipboard()->clear();
        s.click("SharedMnemonicCoreButtonKey");
        // SAVE also copies the phrase, just as the copy button does.
        QCOMPARE(QGuiApplication::clipboard()->text(), phrase);
        // Creation runs asynchronously, so the test waits until the dialog's task has ended.
        QTRY_VERIFY(*s.closed);
        // Once closed, the dialog widget may be gone or only hidden; both count.
        QVERIFY(!s.dialog() || !s.dialog()->isVisible());
        QCOMPARE(s.vaults().size(), 1);
        const SharedVault vault = s.vaults().first();
        QCOMPARE(vault.name(), name);
        QCOMPARE(vault.mnemonic(), phrase);
        QCOMPARE(vault.ownerUsername(), s.user.username());
        // The rights are read from the backend's own record of the vault, looked up by its public
        // key, not from the client's list.
        const auto held = programSession().backend.state().sharedVault(vault.publicKey());
        QVERIFY(held);
        QCOMPARE(held->canMembersUpload, upload);
        QCOMPARE(held->canMembersDelete, remove);
    }

    void aRefusedCreationIsShownAndKeepsTheDialogAsTyped()
    {
        Session s;
        s.open(createSharedVault);
        const QString phrase = s.find<QLabel>("SharedVaultPhraseKey")->text();
        QTest::keyClicks(s.find<QLineEdit>("SharedVaultNameKey"), "Team");
        s.click("createSharedVaultToggleDeleteKey");
        // Only the next request to /vault/share is refused, with status 400 and this message,
        // which the alert then shows as its body.
        programSession().backend.answerNext("/vault/share", BackendAnswer::refusal(400, "Too many vaults"));
        QGuiApplication::clipboard()->clear();
        s.click("SharedMnemonicCoreButtonKey");
        QCOMPARE(QGuiApplication::clipboard()->text(), phrase); // copied even though it then fails
        QTRY_COMPARE(s.alertBody(), QStringLiteral("Too many vaults"));
        QVERIFY(!*s.closed);
        // After the refusal, the dialog stays open with the name and the switches as they were
        // set.
        QVERIFY(s.dialog()->isVisible());
        QVERIFY(s.vaults().isEmpty());
        // Nothing typed is lost: a second SAVE creates the vault as it was set.
        s.click("AlertOKButton");
        // The refusal applied to one request only, so this second SAVE goes through with the same
        // name, phrase and delete right.
        s.click("SharedMnemonicCoreButtonKey");
        QTRY_VERIFY(*s.closed);
        QCOMPARE(s.vaults().size(), 1);
        QCOMPARE(s.vaults().first().name(), QStringLiteral("Team"));
        QCOMPARE(s.vaults().first().mnemonic(), phrase);
        QVERIFY(s.vaults().first().canMembersDelete());
    }

    // The name field has the focus as the dialog opens; Enter in it saves, and while the vault
    // is on its way a second Enter sends nothing again.
    void enterInTheNameFieldSaves()
    {
        Session s;
        s.open(createSharedVault);
        auto* name = s.find<QLineEdit>("SharedVaultNameKey");
        // Focus is given after the dialog appears, so the test waits for it.
        QTRY_COMPARE(s.f.window->focusWidget(), name);
        QTest::keyClicks(s.f.window->focusWidget(), "Team");
        // The next request to /vault/share is held unanswered until releaseHeld(), so the save is
        // still in progress when the second Return arrives.
        programSession().backend.holdNext("/vault/share");
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(programSession().backend.heldCount(), 1);
        // The second Return goes to whatever has the focus now, not to the name field.
        QTest::keyClick(s.f.window->focusWidget(), Qt::Key_Return);
        settle();
        QVERIFY(!*s.closed);
        programSession().backend.releaseHeld();
        QTRY_VERIFY(*s.closed);
        QCOMPARE(s.vaults().size(), 1);
        QCOMPARE(s.vaults().first().name(), QStringLiteral("Team"));
        // Exactly one request reached the path, so the second Return sent nothing.
        QCOMPARE(programSession().backend.requestsTo("/vault/share").size(), 1);
    }

    void cancelDropsThePhraseAndCreatesNothing()
    {
        Session s;
        s.open(createSharedVault);
        s.click("AlertCANCELButton");
        QTRY_VERIFY(*s.closed);
        QVERIFY(s.vaults().isEmpty());
        // Cancel sends no request at all to the creation path.
        QVERIFY(programSession().backend.requestsTo("/vault/share").isEmpty());
    }

    // A creation that ends after its dialog was closed leaves every other route alone.
    void aLateEndClosesNothingElse()
    {
        Session s;
        s.open(createSharedVault);
        programSession().backend.holdNext("/vault/share");
        s.click("SharedMnemonicCoreButtonKey");
        QTRY_COMPARE(programSession().backend.heldCount(), 1);
        // Escape closes the dialog while its creation is still held at the backend.
        QTest::keyClick(s.f.window->focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(*s.closed);
        // Another dialog is opened before the held creation is answered, so the late answer has a
        // route it could wrongly close.
        showAlertDialog(s.f.page(), {.title = "Another dialog", .key = "OtherDialogKey"});
        programSession().backend.releaseHeld();
        QTRY_COMPARE(s.vaults().size(), 1);
        settle();
        // Only the other dialog's route is left, so the late end closed nothing of its own.
        QCOMPARE(s.f.host->routes().size(), 1);
        QVERIFY(s.f.window->findChild<QWidget*>("OtherDialogKey")->isVisible());
    }

    void twelveWordsPastedIntoTheThirdFieldFillTheRestAndDropTwo()
    {
        Session s;
        s.open(importSharedVault);
        QCOMPARE(s.find<QLabel>("SharedVaultCoreTitle")->text(), QStringLiteral("Import Shared Vault"));
        QCOMPARE(s.find("SharedMnemonicCoreButtonKey")->text(), QStringLiteral("IMPORT"));
        QVERIFY(!s.find<QLineEdit>("SharedVaultNameKey"));
        // The words are placeholders, not valid phrase words; this test checks only where they
        // land.
        const QStringList words = QString("a1 b2 c3 d4 e5 f6 g7 h8 i9 j10 k11 l12").split(' ');
        // Pasted into the third field, index 2: fields 2 to 11 take a1 to j10, fields 0 and 1 stay
        // empty, and k11 and l12 are dropped, which is what the snack reports.
        paste(s.seedField(2), words.join(' '));
        for (int i = 0; i < 12; ++i) QCOMPARE(s.seedField(i)->text(), i < 2 ? QString() : words[i - 2]);
        QCOMPARE(s.snackText(), QStringLiteral("Kept the first 10 of the 12 pasted words"));
    }

    // Without all twelve words the import names no vault: the dialog says what is missing,
    // stays open with the words, and sends nothing.
    void anImportWithWordsMissingSaysSoAndSendsNothing_data()
    {
        QTest::addColumn<int>("cleared");
        QTest::addColumn<int>("entered");
        // A cleared value of -1 clears no field. The entered column is the number of words the
        // alert should report.
        QTest::newRow("nothing entered") << -1 << 0;
        QTest::newRow("the sixth word cleared") << 5 << 11;
        QTest::newRow("the last word a blank") << 11 << 11;
    }
    void anImportWithWordsMissingSaysSoAndSendsNothing()
    {
        QFETCH(int, cleared);
        QFETCH(int, entered);
        const SharedVault team = vaultOfAnotherAccount();
        Session s;
        s.open(importSharedVault);
        // The whole phrase is pasted into the first field, which spreads it over all twelve.
        if (entered > 0) paste(s.seedField(0), team.mnemonic());
        if (cleared >= 0) {
            QLineEdit* field = s.seedField(cleared);
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            // The last field gets a space after it is emptied. It still counts as no word, so 11
            // are entered.
            if (cleared == 11) QTest::keyClick(field, Qt::Key_Space);
        }
        s.click("SharedMnemonicCoreButtonKey");
        settle();
        QCOMPARE(s.alertBody(), QStringLiteral("A seed phrase has 12 words: %1 entered").arg(entered));
        QVERIFY(s.f.window->findChild<QWidget*>("ImportSharedVaultWordsMissingAlert"));
        QVERIFY(!*s.closed);
        // The join request path sees no request.
        QVERIFY(programSession().backend.requestsTo("/vault/share/user").isEmpty());
        QVERIFY(s.vaults().isEmpty());
        // The words stay in their fields after the alert.
        if (entered > 0) QCOMPARE(s.seedField(0)->text(), team.mnemonic().split(' ')[0]);
    }

    // The twelve word fields stand in the middle of the import dialog, at every window size.
    void theWordGridSitsInTheMiddleOfTheImportDialog_data()
    {
        QTest::addColumn<QSize>("window");
        for (const QSize& window : {QSize(900, 700), QSize(1100, 800), QSize(1400, 900)})
            QTest::addRow("%dx%d", window.width(), window.height()) << window;
    }
    void theWordGridSitsInTheMiddleOfTheImportDialog()
    {
        QFETCH(QSize, window);
        Session s;
        // The window is resized before the dialog opens, so the dialog is laid out at that size.
        s.f.window->resize(window);
        s.open(importSharedVault);
        QWidget* dialog = s.dialog();
        QVERIFY(dialog);
        QRect words;
        for (SeedInput* input : dialog->findChildren<SeedInput*>())
            words |= QRect(input->mapTo(dialog, QPoint()), input->size());
        QVERIFY(words.isValid());
        const int left = words.left();
        // The right margin is measured from the last pixel column. In a 600 px dialog with words
        // from x 100 to 499, both margins are 100.
        const int right = dialog->width() - 1 - words.right();
        // Up to 2 px of difference is accepted between the margins.
        QVERIFY2(qAbs(left - right) <= 2, qPrintable(QStringLiteral("%1 px left, %2 px right").arg(left).arg(right)));
    }

    void importJoinsTheVaultOfThePastedPhrase()
    {
        const SharedVault team = vaultOfAnotherAccount();
        Session s;
        s.open(importSharedVault);
        paste(s.seedField(0), team.mnemonic());
        s.click("SharedMnemonicCoreButtonKey");
        QTRY_VERIFY(*s.closed);
        QCOMPARE(s.vaults().size(), 1);
        QCOMPARE(s.vaults().first().publicKey(), team.publicKey());
        // The name comes from the other account's vault, reached through the phrase alone.
        QCOMPARE(s.vaults().first().name(), QStringLiteral("Team"));
        // Joining adds this session's user to the vault's members.
        QVERIFY(s.vaults().first().memberUsernames().contains(s.user.username()));
    }

    // The words are typed from the moment the dialog opens: the first field has the focus,
    // Enter goes from word to word, and in the last one imports.
    void typedWordByWordAndImportedWithEnter()
    {
        const SharedVault team = vaultOfAnotherAccount();
        Session s;
        s.open(importSharedVault);
        // Focus reaches the first field once the dialog is shown, so the test waits for it.
        QTRY_COMPARE(s.f.window->focusWidget(), s.seedField(0));
        const QStringList words = team.mnemonic().split(' ');
        // Eleven words are typed, each followed by Return, which moves the focus one field on.
        for (int i = 0; i < 11; ++i) {
            QTest::keyClicks(s.f.window->focusWidget(), words[i]);
            QTest::keyClick(s.f.window->focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(s.f.window->focusWidget(), s.seedField(11));
        QTest::keyClicks(s.seedField(11), words[11]);
        // Return in the last field imports instead of moving on.
        QTest::keyClick(s.seedField(11), Qt::Key_Return);
        QTRY_VERIFY(*s.closed);
        QCOMPARE(s.vaults().size(), 1);
        QCOMPARE(s.vaults().first().publicKey(), team.publicKey());
    }

    void aRefusedImportIsShownAndKeepsTheWords()
    {
        Session s;
        s.open(importSharedVault);
        // A freshly generated phrase belongs to no vault on the backend, so the backend answers
        // "Shared vault not found".
        const QString unknown = Bip39Service().generateMnemonic();
        paste(s.seedField(0), unknown);
        s.click("SharedMnemonicCoreButtonKey");
        QTRY_COMPARE(s.alertBody(), QStringLiteral("Shared vault not found"));
        QVERIFY(!*s.closed);
        QVERIFY(s.vaults().isEmpty());
        // All twelve words stay in their fields, in order.
        for (int i = 0; i < 12; ++i) QCOMPARE(s.seedField(i)->text(), unknown.split(' ')[i]);
    }

    void theViewDialogListsTheVaultsToCopyAndShare()
    {
        Session s;
        const QList<SharedVault> vaults{vaultNamed("Family"), vaultNamed("Team"), vaultNamed("Taxes")};
        // The list is set on the provider directly, so no backend request is involved.
        s.f.read()(sharedVaultProvider).setState(AsyncValue<QList<SharedVault>>::data(vaults));
        s.open(viewSharedVaults);
        QCOMPARE(s.find<QLabel>("SharedVaultCoreTitle")->text(), QStringLiteral("Shared Vaults"));
        QVERIFY(!s.find("SharedMnemonicCoreButtonKey"));
        QStringList shown;
        // The names appear in the list's order, not sorted.
        for (auto* name : s.dialog()->findChildren<QLabel*>("viewSharedVaultName")) shown << name->text();
        QCOMPARE(shown, (QStringList{"Family", "Team", "Taxes"}));
        const SharedVault& team = vaults[1];
        // Each row's keys end with its vault's public key, here viewSharedVaultCopyKey-KeyOfTeam.
        s.click("viewSharedVaultCopyKey-" + team.publicKey());
        QCOMPARE(QGuiApplication::clipboard()->text(), team.mnemonic());
        QCOMPARE(s.snackText(), QStringLiteral("Text Copied!"));
        s.click("viewSharedVaultShareKey-" + team.publicKey());
        // Session overrode the share sheet provider, so the sheet read back is the recording one.
        auto& sheet = dynamic_cast<RecordingShareSheet&>(s.f.read()(shareSheetProvider));
        QCOMPARE(sheet.texts,
                 QStringList{"Join my shared file vault \"Team\" using this seed phrase: " + team.mnemonic()});
        // A vault added while it is open shows only when it is opened again.
        s.f.read()(sharedVaultProvider)
            .setState(AsyncValue<QList<SharedVault>>::data(QList<SharedVault>(vaults) << vaultNamed("Later")));
        settle();
        // The rows are built from the list as it stood when the dialog opened.
        QVERIFY(!s.find<QWidget>("viewSharedVaultItemKey-KeyOfLater"));
        s.click("AlertDONEButton");
        QTRY_VERIFY(*s.closed);
        *s.closed = false;
        s.open(viewSharedVaults);
        QVERIFY(s.find<QWidget>("viewSharedVaultItemKey-KeyOfLater"));
    }

    void theViewDialogWithoutVaults_data()
    {
        QTest::addColumn<int>("state"); // 0 loading, 1 error, 2 empty
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("emptyText");
        QTest::newRow("loading") << 0 << true << false;
        QTest::newRow("error") << 1 << false << false;
        QTest::newRow("empty") << 2 << false << true;
    }
    void theViewDialogWithoutVaults()
    {
        QFETCH(int, state);
        QFETCH(bool, spinner);
        QFETCH(bool, emptyText);
        using Vaults = AsyncValue<QList<SharedVault>>;
        Session s;
        // The state column indexes into this array: 0 loading, 1 error, 2 empty data.
        const Vaults states[] = {Vaults::loading(),
                                 Vaults::error(std::make_exception_ptr(APIException(QStringLiteral("down")))),
                                 Vaults::data({})};
        s.f.read()(sharedVaultProvider).setState(states[state]);
        s.open(viewSharedVaults);
        // The spinner shows only while the list loads.
        QCOMPARE(s.find<QWidget>("viewSharedVaultsSpinnerKey") != nullptr, spinner);
        auto* empty = s.find<QLabel>("viewSharedVaultsEmptyKey");
        QCOMPARE(empty != nullptr, emptyText);
        if (empty) QCOMPARE(empty->text(), QStringLiteral("No Shared Vaults"));
        // None of the three states shows a vault name.
        QVERIFY(s.dialog()->findChildren<QLabel*>("viewSharedVaultName").isEmpty());
    }
};

QTEST_MAIN(SharedVaultDialogsTest)
#include "test_shared_vault_dialogs.moc"
