// Two people sharing a vault, end to end in the real application, each on a window and a
// store of their own, against the local backend over loopback: A creates the vault from the
// create button and copies its phrase, B imports it by pasting the words and stores a file in
// it, A finds the file in the vault and downloads the same bytes, then lets members delete and
// finally archives the vault. The vault's phrase never reaches the console.
#include "support/log_capture.h"
#include "support/screen_fixture.h"

#include "platform/url_launcher.h"
#include "services/mnemonic_service.h"
#include "services/networking/api_service.h"
#include "state/ipfs_file_notifier.h"
#include "state/shared_vault_notifier.h"
#include "views/components/buttons/detail_action_button.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/my_vault/file_view_switcher.h"
#include "views/components/shared_vaults/shared_vault_core.h"
#include "views/screens/shared_vaults/shared_vault_filesystem_page.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// The password test::createAccount gives every account.
const QString kPassword = QStringLiteral("Password1!");

// One person's device: the application on its own window and store.
struct Device {
    Device()
        : f({.overrides = {urlLauncherProvider.overrideWith(
                 [](Reader) { return std::make_unique<RecordingUrlLauncher>(); })},
             .session = &programSession()})
    {
        f.startApp();
    }

    // Logs in with the account's phrase, as on a new device, and waits until the account's
    // shared vaults and first page of files have come.
    void logIn(const UnlockedUserAuth& account)
    {
        Reader read = f.read();
        const SignedTimestamp stamp =
            awaitTask(read(mnemonicServiceProvider).generateSignatureForMnemonic(account.dek(), true));
        const Json answer = awaitTask(read(apiServiceProvider).login("username", account.username(), kPassword, stamp));
        awaitTask(read(userAuthProvider).setUnlocked(answer, account.dek(), stamp.publicKey(), kPassword));
        QTRY_VERIFY(read(sharedVaultProvider).state().hasValue());
        QTRY_VERIFY(read(ipfsFileProvider).state().hasValue());
    }

    template <typename W = QWidget>
    W* find(const QString& key) const
    {
        return f.window->findChild<W*>(key);
    }
    void click(const QString& key) const
    {
        QTRY_VERIFY2(find(key) && find(key)->isVisible(), qPrintable(key));
        if (auto* button = find<QAbstractButton>(key))
            button->click();
        else
            QTest::mouseClick(find(key), Qt::LeftButton, {}, QPoint(40, 20));
        settle();
    }
    QList<SharedVault> vaults() { return *f.read()(sharedVaultProvider).state().valueOrNull(); }
    QString path() { return f.router().currentPath(); }

    ScreenFixture f;
};

QByteArray knownBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 7000; ++i) bytes.append(char((i * 13 + 5) & 0xff));
    return bytes;
}

} // namespace

class SharedVaultRoadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { programSession(); }

    void twoPeopleShareAVault()
    {
        backend::BackendState& held = programSession().backend.state();
        LogCapture console;
        Device a;
        Device b;
        const UnlockedUserAuth alice = createAccount(programSession().backend);
        const UnlockedUserAuth bob = createAccount(programSession().backend);
        a.logIn(alice);
        b.logIn(bob);

        // A creates the vault from the create button; the phrase is shown and copied.
        a.click("speedDialCreateKey");
        a.click("CreateSharedVaultKey");
        QTRY_VERIFY(a.find<QLabel>("SharedVaultPhraseKey"));
        const QString phrase = a.find<QLabel>("SharedVaultPhraseKey")->text();
        QGuiApplication::clipboard()->clear();
        a.click("SharedVaultPhraseCopyKey");
        QCOMPARE(QGuiApplication::clipboard()->text(), phrase);
        QTest::keyClicks(a.find<QLineEdit>("SharedVaultNameKey"), "Family");
        a.click("createSharedVaultToggleUploadKey");
        a.click("SharedMnemonicCoreButtonKey");
        QTRY_COMPARE(a.vaults().size(), 1);
        const SharedVault vault = a.vaults().first();
        QCOMPARE(vault.mnemonic(), phrase);
        QVERIFY(held.sharedVault(vault.publicKey())->canMembersUpload);
        QTRY_VERIFY(!a.find("SharedVaultCore"));

        // B imports it by pasting the twelve words.
        fireAndForget(importSharedVault(b.f.window.get(), b.f.read()), "Importing on B");
        QTRY_VERIFY(b.find<QLineEdit>("MneumonicField0UserKey"));
        QLineEdit* first = b.find<QLineEdit>("MneumonicField0UserKey");
        first->setFocus();
        QTest::keyClick(first, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(b.find<QLineEdit>("MneumonicField11UserKey")->text(), phrase.split(' ').last());
        b.click("SharedMnemonicCoreButtonKey");
        QTRY_COMPARE(b.vaults().size(), 1);
        QCOMPARE(b.vaults().first().name(), QStringLiteral("Family"));

        // B stores a file from the vault's screen: it goes to the vault, signed by its key.
        b.f.go("/search");
        b.click("SharedVaultListItemKey-" + vault.publicKey());
        QTRY_COMPARE(b.path(), SharedVaultFilesystemPage::pathParam(vault.publicKey()));
        QTemporaryDir home;
        const QString source = home.filePath("minutes.txt");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(knownBytes());
        file.close();
        b.f.files().setNextFiles({source});
        b.click("speedDialCreateKey");
        b.click("AddFilesButtonKey");
        QTRY_COMPARE(held.transactions().size(), size_t(1));
        const backend::Transaction stored = held.transactions().front();
        QVERIFY(stored.shared);
        QCOMPARE(stored.publicKey, vault.publicKey());
        QCOMPARE(stored.uploader, bob.username());

        // A sees it in the vault's file system and downloads the same bytes.
        a.f.go("/search");
        a.click("SharedVaultListItemKey-" + vault.publicKey());
        auto* page = a.find<SharedVaultFilesystemPage>(SharedVaultFilesystemPage::kKey);
        QVERIFY(page);
        QTRY_VERIFY(page->views()->list()->itemRect(stored.reqId).isValid());
        QTest::mouseClick(page->views()->list()->viewport(), Qt::LeftButton, {},
                          page->views()->list()->itemRect(stored.reqId).center());
        QTRY_COMPARE(a.path(), "/details/" + stored.reqId);
        QTRY_VERIFY(a.find("QuickActionLeftKey"));
        a.find("QuickActionLeftKey")->findChild<DetailActionButton*>()->click();
        auto& opened = dynamic_cast<RecordingUrlLauncher&>(a.f.read()(urlLauncherProvider));
        QTRY_COMPARE(opened.opened.size(), 1);
        QFile copy(opened.opened.first().toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), knownBytes());

        // A lets members delete; the backend holds the new right.
        a.f.go(SharedVaultFilesystemPage::pathParam(vault.publicKey()));
        a.click("VaultFilesystemEditKey");
        a.click("editSharedVaultToggleDeleteKey");
        QTRY_VERIFY(held.sharedVault(vault.publicKey())->canMembersDelete);
        QVERIFY(held.sharedVault(vault.publicKey())->canMembersUpload);

        // A archives the vault behind DELETE; it leaves A's list once the backend agrees.
        a.f.alerts().setNextAnswer(AlertAnswer::press, "DELETE");
        a.click("editSharedVaultArchiveKey");
        QTRY_VERIFY(a.vaults().isEmpty());
        QCOMPARE(a.path(), QStringLiteral("/search"));
        QVERIFY(held.sharedVault(vault.publicKey())->members.first().archived);
        QTRY_VERIFY(!a.find("SharedVaultListItemKey-" + vault.publicKey()));
        QTRY_VERIFY(!a.find("SharedVaultSettingsKey"));
        QCOMPARE(b.vaults().size(), 1); // B is still a member

        // The vault's phrase is its secret key: it never reached the console.
        QVERIFY(!console.lines().isEmpty());
        QVERIFY(!console.contains(phrase.section(' ', 0, 2)));
    }
};

QTEST_MAIN(SharedVaultRoadTest)
#include "test_shared_vault_road.moc"
