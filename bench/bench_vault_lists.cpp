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
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace vandrel;

namespace {

constexpr int kRecords = 10'000;

QString pathOf(int i)
{
    static const char* const folders[] = {"Documents", "Pictures", "Music", "Videos", "Projects/2025"};
    static const char* const types[] = {"pdf", "jpg", "mp3", "mp4", "txt"};
    return QStringLiteral("/home/alice/%1/file number %2.%3").arg(folders[i % 5]).arg(i).arg(types[(i / 5) % 5]);
}

// A content identifier of the real length: "bafkrei" and 52 base32 letters.
QString cidOf(int i)
{
    static const char kBase32[] = "abcdefghijklmnopqrstuvwxyz234567";
    QString cid = QStringLiteral("bafkrei");
    quint64 bits = quint64(i) * 0x9E3779B97F4A7C15ULL + 1;
    for (int letter = 0; letter < 52; ++letter) {
        cid.append(QLatin1Char(kBase32[bits % 32]));
        bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    return cid;
}

IpfsFileMap vault()
{
    IpfsFileMap files;
    for (int i = 0; i < kRecords; ++i) {
        const QString reqId = QStringLiteral("req-%1").arg(i);
        files.insert(reqId, UploadedFile({.reqId = reqId,
                                          .hash = QStringLiteral("hash%1").arg(i),
                                          .cid = cidOf(i),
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

// Shows a window and waits until it is on the screen: until then a repaint paints nothing.
void showExposed(QWidget& window)
{
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        std::fprintf(stderr, "the window was never shown\n");
        std::exit(1);
    }
    QCoreApplication::processEvents();
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The longest repaint while the bar walks from its top to its bottom, a tenth of the view per
// step. A first walk fills the glyph and image caches; of the three walks measured after it,
// the one with the shortest longest frame counts, so that a list's own slow frame (which comes
// back on every walk) is seen, and a single pause of the machine is not.
double longestFrameMs(QScrollBar* bar, QWidget* painted)
{
    const int step = std::max(1, painted->height() / 10);
    auto walk = [&] {
        double longest = 0;
        bar->setValue(0);
        for (int value = 0; value <= bar->maximum(); value += step) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(value);
            painted->repaint();
            longest = std::max(longest, msSince(timer));
        }
        return longest;
    };
    walk();
    return std::min({walk(), walk(), walk()});
}

// One term change in the fastest of seven trials of ten rounds over the terms, and how many
// files a round finds.
struct SearchTime {
    double ms;
    qsizetype foundPerRound;
};

template <typename Search>
SearchTime timeSearch(const QStringList& terms, Search search)
{
    constexpr int kTrials = 7, kRounds = 10;
    double fastest = 0;
    qsizetype found = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        QElapsedTimer timer;
        timer.start();
        for (int round = 0; round < kRounds; ++round)
            for (const QString& term : terms) found += search(term);
        const double ms = msSince(timer) / (kRounds * double(terms.size()));
        fastest = trial == 0 ? ms : std::min(fastest, ms);
    }
    return {fastest, found / (kTrials * kRounds)};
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
    showExposed(plain);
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
    showExposed(home);
    const qint64 before = residentBytes();
    timer.restart();
    read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(files));
    QCoreApplication::processEvents(); // the screen renders on the next turn of the loop
    home.list()->doItemsLayout();
    home.scrollArea()->viewport()->repaint();
    const double homeOpenMs = msSince(timer);
    const qint64 added = residentBytes() - before;
    const double homeFrameMs = longestFrameMs(home.scrollArea()->verticalScrollBar(), home.scrollArea()->viewport());

    // Search: a term change against the plain loop, each the fastest of several trials. The
    // terms follow one another as a user's edits do, so each change also lets go of the last
    // results.
    const QStringList terms{"Pictures", "number 12", "mp4", "Projects/2025/file number 99", "zzz", "alice"};
    const SearchTime search = timeSearch(terms, [&](const QString& term) {
        read(searchTermProvider).set(term);
        return read(searchResultsProvider).size();
    });
    const SearchTime listSearch =
        timeSearch(terms, [&](const QString& term) { return read(ipfsFileProvider).searchForFiles(term).size(); });
    const SearchTime plainSearch = timeSearch(terms, [&](const QString& term) {
        QStringList matches;
        for (const QString& path : std::as_const(paths))
            if (path.contains(term)) matches.append(path);
        return matches.size();
    });

    std::printf("%d records\n", kRecords);
    std::printf("open to painted:   home %.2f ms, plain list %.2f ms, ratio %.2f (goal <= 2)\n", homeOpenMs,
                plainOpenMs, homeOpenMs / plainOpenMs);
    std::printf("longest frame:     home %.2f ms, plain list %.2f ms, ratio %.2f (goal <= 2)\n", homeFrameMs,
                plainFrameMs, homeFrameMs / plainFrameMs);
    std::printf("memory added:      %.0f bytes a record (goal < 2048)\n", double(added) / kRecords);
    std::printf("term change:       search %.3f ms, contains loop %.3f ms, ratio %.2f (goal <= 1.5)\n", search.ms,
                plainSearch.ms, search.ms / plainSearch.ms);
    std::printf("  of which the file list's own search %.3f ms (paths and cids); found %lld, loop %lld\n",
                listSearch.ms, qlonglong(search.foundPerRound), qlonglong(plainSearch.foundPerRound));
    return 0;
}
