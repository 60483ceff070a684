// The vault's file lists against plain Qt over the same data, measured in one run:
//   a vault of 10,000 records: from a new file-list state to the home list painted, and the
//   longest frame while scrolling it from top to bottom, against a QListView with the default
//   delegate over 10,000 strings; the memory the list adds per record;
//   search over those 10,000 paths: the time per term change, against a loop of
//   QString::contains over the same paths.
// Run by hand: build/bench/bench_vault_lists (offscreen unless a display is asked for).

#include "models/ipfs_file.h"
#include "platform/clock.h"
#include "platform/provider.h"
#include "state/ipfs_file_notifier.h"
#include "state/search_providers.h"
#include "state/user_auth_notifier.h"
#include "views/components/file_list/file_list_item.h"
#include "views/screens/home/home_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>

using namespace vandrel;

namespace {

constexpr int kRecords = 10'000;

QString pathOf(int i)
{
    static const char* const folders[] = {"Documents", "Pictures", "Music", "Videos", "Projects/2025"};
    static const char* const types[] = {"pdf", "jpg", "mp3", "mp4", "txt"};
    return QStringLiteral("/home/alice/%1/file number %2.%3").arg(folders[i % 5]).arg(i).arg(types[(i / 5) % 5]);
}

IpfsFileMap vault()
{
    IpfsFileMap files;
    for (int i = 0; i < kRecords; ++i) {
        const QString reqId = QStringLiteral("req-%1").arg(i);
        files.insert(reqId, UploadedFile({.reqId = reqId,
                                          .hash = QStringLiteral("hash%1").arg(i),
                                          .cid = QStringLiteral("bafkrei%1").arg(i * 7919),
                                          .fileSizeBytes = 1000 + i,
                                          .requestedAt = 1'700'000'000'000 + qint64(i) * 60'000,
                                          .fullpath = pathOf(i),
                                          .encryptionCorrespondingPubkey = QStringLiteral("key")}));
    }
    return files;
}

// Resident memory of the process in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The longest repaint while the bar walks from its top to its bottom, a tenth of the view per step,
// on a second walk (the first fills the glyph and image caches).
double longestFrameMs(QScrollBar* bar, QWidget* painted)
{
    double longest = 0;
    for (int value = 0; value <= bar->maximum(); value += std::max(1, painted->height() / 10)) {
        bar->setValue(value);
        painted->repaint();
    }
    bar->setValue(0);
    const int step = std::max(1, painted->height() / 10);
    for (int value = 0; value <= bar->maximum(); value += step) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(value);
        painted->repaint();
        longest = std::max(longest, msSince(timer));
    }
    return longest;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const IpfsFileMap files = vault();
    QStringList paths;
    for (const auto& [reqId, file] : files.entries()) paths.append(file.fullpath());

    // Plain Qt: a list view over the strings.
    QListView plain;
    plain.resize(900, 700);
    plain.show();
    QElapsedTimer timer;
    timer.start();
    auto* strings = new QStringListModel(paths, &plain);
    plain.setModel(strings);
    plain.doItemsLayout(); // what the view's own timer does on the next turn
    plain.viewport()->repaint();
    const double plainOpenMs = msSince(timer);
    const double plainFrameMs = longestFrameMs(plain.verticalScrollBar(), plain.viewport());

    // The home page over the file-list state.
    ProviderContainer container({clockProvider.overrideWith([](Reader) { return std::make_unique<FakeClock>(); })});
    Reader read = container.reader();
    read(userAuthProvider).setState(User::loggedOut());
    read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
    HomePage home(read);
    home.resize(900, 700);
    home.show();
    QCoreApplication::processEvents();
    const qint64 before = residentBytes();
    timer.restart();
    read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(files));
    QCoreApplication::processEvents(); // the screen renders on the next turn of the loop
    home.list()->doItemsLayout();
    home.scrollArea()->viewport()->repaint();
    const double homeOpenMs = msSince(timer);
    const qint64 added = residentBytes() - before;
    const double homeFrameMs = longestFrameMs(home.scrollArea()->verticalScrollBar(), home.scrollArea()->viewport());

    // Search: a term change against the plain loop.
    const QStringList terms{"Pictures", "number 12", "mp4", "Projects/2025/file number 99", "zzz", "alice"};
    timer.restart();
    int found = 0;
    for (int round = 0; round < 10; ++round)
        for (const QString& term : terms) {
            read(searchTermProvider).set(term);
            found += int(read(searchResultsProvider).size());
            read(searchTermProvider).set(QString());
        }
    const double searchMs = msSince(timer) / (10.0 * double(terms.size()));
    timer.restart();
    for (int round = 0; round < 10; ++round)
        for (const QString& term : terms) found += int(read(ipfsFileProvider).searchForFiles(term).size());
    const double listSearchMs = msSince(timer) / (10.0 * double(terms.size()));
    timer.restart();
    int plainFound = 0;
    for (int round = 0; round < 10; ++round)
        for (const QString& term : terms) {
            QStringList matches;
            for (const QString& path : std::as_const(paths))
                if (path.contains(term)) matches.append(path);
            plainFound += int(matches.size());
        }
    const double plainSearchMs = msSince(timer) / (10.0 * double(terms.size()));

    std::printf("%d records\n", kRecords);
    std::printf("open to painted:   home %.2f ms, plain list %.2f ms, ratio %.2f (goal <= 2)\n", homeOpenMs,
                plainOpenMs, homeOpenMs / plainOpenMs);
    std::printf("longest frame:     home %.2f ms, plain list %.2f ms, ratio %.2f (goal <= 2)\n", homeFrameMs,
                plainFrameMs, homeFrameMs / plainFrameMs);
    std::printf("memory added:      %.0f bytes a record (goal < 2048)\n", double(added) / kRecords);
    std::printf("term change:       search %.3f ms, contains loop %.3f ms, ratio %.2f (goal <= 1.5)\n", searchMs,
                plainSearchMs, searchMs / plainSearchMs);
    std::printf("  of which the file list's own search %.3f ms (paths and cids); found %d, loop %d\n", listSearchMs,
                found / 2, plainFound);
    return 0;
}
