// The vault screens' pages: home-empty, home-files (files in every state), create (the create button
// open), search (a term with results), details-none / details-loading / details-downloading /
// details-downloaded (the file details in each download state), details-anon (logged out),
// myvault-list, myvault-grid, post-success / post-success-waiting (the upload success page with
// the last upload stored or still being hashed), confirmation.

#include "gallery_page.h"

#include "platform/clock.h"
#include "platform/ui/router.h"
#include "state/downloaded_file_notifier.h"
#include "state/hash_progress_provider.h"
#include "state/ipfs_file_notifier.h"
#include "state/search_providers.h"
#include "state/user_auth_notifier.h"
#include "views/components/buttons/rounded_icon_button.h"
#include "views/components/inputs/input_field.h"
#include "views/components/my_vault/file_view_switcher.h"
#include "views/components/speed_dial_create_button.h"

#include <QDateTime>
#include <QLineEdit>

using namespace std::chrono_literals;

namespace vandrel::gallery {
namespace {

// Alice and every file use this key, so all records belong to her.
const QString kKey = QStringLiteral("PublicKeyOfAlice");

UnlockedUserAuth alice()
{
    return UnlockedUserAuth(
        {.dek = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow"),
         .publicKey = kKey,
         .username = QStringLiteral("alice"),
         .token = QStringLiteral("token"),
         .email = QStringLiteral("alice@example.org"),
         .phone = QStringLiteral("+15550100")});
}

// A fixed prefix plus reqId gives each file its own cid; details uses the same function to find
// the download state of s1.
QString cidOf(const QString& reqId)
{
    return QStringLiteral("bafkreigh2akiscaildcqabsyg3dfr6chu3fgpregiymsck7e7aqa4s52zy") + reqId;
}

// Every stored file has the same hash and salt; only the id, path, age and size differ.
// requestedAt is daysAgo days before now.
UploadedFile stored(const QString& reqId, const QString& path, int daysAgo, qint64 bytes)
{
    return UploadedFile({.reqId = reqId,
                         .hash = QStringLiteral("8b1a9953c4611296a827abf8c47804d7e6c49c6b6f3e2a1d9c0b7a5f4e3d2c1b"),
                         .salt = QStringLiteral("salt"),
                         .cid = cidOf(reqId),
                         .fileSizeBytes = bytes,
                         .requestedAt = QDateTime::currentDateTime().addDays(-daysAgo).toMSecsSinceEpoch(),
                         .fullpath = path,
                         .encryptedFilepath = QStringLiteral("enc"),
                         .encryptionCorrespondingPubkey = kKey});
}

// The uploading and failed entries carry only an id, a path, a hash and the key.
UploadFields upload(const QString& reqId, const QString& path)
{
    return {.reqId = reqId, .fullpath = path, .hash = QStringLiteral("hash"), .encryptionCorrespondingPubkey = kKey};
}

// Builds a fresh map of eight files on each call. There is one processing file (p1), one uploading
// (u1) and one failed (f1). The other five are stored (s1 to s5), from 1 to 90 days old, and from
// 2,048 bytes up to 12,000,000 bytes.
IpfsFileMap everyState()
{
    IpfsFileMap files;
    // Each file is keyed by its own reqId, so a repeated id would replace the earlier entry.
    auto add = [&](IpfsFile file) { files.insert(file.reqId(), file); };
    add(ProcessingFile({.reqId = QStringLiteral("p1"),
                        .fullpath = QStringLiteral("/home/alice/Videos/Holiday in Lisbon 2025.mp4"),
                        .encryptionCorrespondingPubkey = kKey}));
    add(UploadingFile(upload(QStringLiteral("u1"), QStringLiteral("/home/alice/Music/Field recording.wav"))));
    add(stored(QStringLiteral("s1"), QStringLiteral("/home/alice/Documents/Quarterly report.pdf"), 1, 2'400'000));
    add(FailedUpload(upload(QStringLiteral("f1"), QStringLiteral("/home/alice/Pictures/Scan 0042.png"))));
    add(stored(QStringLiteral("s2"), QStringLiteral("/home/alice/Pictures/Beach at dawn.jpg"), 3, 5'100'000));
    add(stored(QStringLiteral("s3"),
               QStringLiteral("/home/alice/Documents/Lease agreement - signed copy, final version.docx"), 12, 380'000));
    add(stored(QStringLiteral("s4"), QStringLiteral("/home/alice/Music/Interview.m4a"), 40, 12'000'000));
    add(stored(QStringLiteral("s5"), QStringLiteral("/home/alice/notes.txt"), 90, 2'048));
    return files;
}

// The application unlocked for alice with the given files, at path.
QCoro::Task<Router*> vaultAt(GalleryContext& g, QString path, IpfsFileMap files, bool unlocked = true)
{
    AppRoot* root = co_await g.start();
    // After the start's own load of the (empty) anonymous list.
    while (!g.read(ipfsFileProvider).state().hasValue()) co_await g.read(clockProvider).delay(10ms);
    // Logged-out pages skip this and keep the start's anonymous state.
    if (unlocked) g.read(userAuthProvider).setState(alice());
    g.read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(files));
    // Puts the processing entry p1 at 45% hashed.
    g.read(hashProgressProvider(QStringLiteral("p1"))).set(0.45);
    Router* router = root->router()->router();
    // Routing comes last, so the screen is built over the user and file state already set.
    router->go(path);
    co_return router;
}

// Every details page opens s1 over everyState. When state is empty, the download state is left as
// the screen found it.
GalleryPage details(const char* name, const char* description, std::optional<DownloadedFile> state,
                    bool unlocked = true)
{
    return {name,
            description,
            [state, unlocked](GalleryContext& g) -> QCoro::Task<> {
                co_await vaultAt(g, QStringLiteral("/details/s1"), everyState(), unlocked);
                // After the download state has looked for an earlier copy.
                co_await g.read(clockProvider).delay(150ms);
                // The provider is keyed by s1's cid from cidOf, the same cid that stored gave the
                // file.
                if (state) g.read(downloadedFileProvider(cidOf(QStringLiteral("s1")))).setState(*state);
            },
            {}};
}

GalleryPage postSuccess(const char* name, const char* description, IpfsFile latest)
{
    return {name,
            description,
            [latest](GalleryContext& g) -> QCoro::Task<> {
                // The most recent file is set before the start, so the success page already reads
                // it the first time it is built.
                g.read(mostRecentIpfsFileProvider).set(latest);
                co_await vaultAt(g, QStringLiteral("/post_success"), everyState());
            },
            {}};
}

const GalleryPages pages{{
    {"home-empty",
     "an unlocked account without files",
     [](GalleryContext& g) -> QCoro::Task<> { co_await vaultAt(g, QStringLiteral("/"), {}); },
     {}},
    {"home-anon",
     "home of a logged-out user with files",
     [](GalleryContext& g) -> QCoro::Task<> { co_await vaultAt(g, QStringLiteral("/"), everyState(), false); },
     {}},
    {"home-files",
     "files in every state",
     [](GalleryContext& g) -> QCoro::Task<> { co_await vaultAt(g, QStringLiteral("/"), everyState()); },
     {}},
    {"create",
     "the create button open",
     [](GalleryContext& g) -> QCoro::Task<> {
         co_await vaultAt(g, QStringLiteral("/"), everyState());
         // The 100 ms wait runs on the application's clock, before the speed dial is looked up. If
         // no speed dial is found, nothing is opened.
         co_await g.read(clockProvider).delay(100ms);
         if (auto* dial = g.window.findChild<SpeedDialCreateButton*>()) dial->setOpen(true);
     },
     {}},
    {"search",
     "a term with results",
     [](GalleryContext& g) -> QCoro::Task<> {
         co_await vaultAt(g, QStringLiteral("/search"), everyState());
         co_await g.read(clockProvider).delay(100ms);
         // If the field is not found, the term is set in neither place.
         if (auto* field = g.window.findChild<QLineEdit*>(QStringLiteral("SearchBarInputKey"))) {
             field->setText(QStringLiteral("Pictures"));
             // The term goes both into the field and into searchTermProvider, so the bar shows the
             // term and the provider holds it. "Pictures" appears in the paths of f1 and s2.
             g.read(searchTermProvider).set(QStringLiteral("Pictures"));
         }
     },
     {}},
    {"search-overview",
     "the vault overview",
     [](GalleryContext& g) -> QCoro::Task<> { co_await vaultAt(g, QStringLiteral("/search"), everyState()); },
     {}},
    details("details-none", "file details, not downloaded", DownloadedFile::notDownloaded()),
    details("details-loading", "file details, looking for a copy", DownloadedFile::loading()),
    details("details-downloading", "file details, downloading", DownloadedFile::downloading()),
    details("details-downloaded", "file details, downloaded", DownloadedFile(DownloadedCopy("/tmp/copy.pdf"))),
    details("details-anon", "file details of a logged-out user", DownloadedFile::notDownloaded(), false),
    postSuccess("post-success", "the upload success page", *everyState().find(QStringLiteral("s1"))),
    postSuccess("post-success-waiting", "the upload success page while the file is hashed",
                *everyState().find(QStringLiteral("p1"))),
    {"confirmation",
     "the confirmation page",
     [](GalleryContext& g) -> QCoro::Task<> {
         co_await vaultAt(g, QStringLiteral("/post/confirmationPage"), everyState());
     },
     {}},
    {"myvault-list",
     "my vault as a list",
     [](GalleryContext& g) -> QCoro::Task<> {
         co_await vaultAt(g, QStringLiteral("/myVaultFilesystem"), everyState());
     },
     {}},
    {"myvault-grid",
     "my vault as a grid",
     [](GalleryContext& g) -> QCoro::Task<> {
         co_await vaultAt(g, QStringLiteral("/myVaultFilesystem"), everyState());
         co_await g.read(clockProvider).delay(100ms);
         // Passing false to setListMode takes the switcher out of list mode, giving the grid.
         if (auto* views = g.window.findChild<FileViewSwitcher*>()) views->setListMode(false);
     },
     {}},
}};

} // namespace
} // namespace vandrel::gallery
