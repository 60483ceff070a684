// The vault's file lists against plain Qt over the same data, at 10,000 and 100,000 records,
// measured in one run. Every ratio is printed beside the floor it is measured against:
//   fill:          a new file-list state until the home list is laid out and painted, against
//                  a QListView with uniform 64 px rows over a QStringListModel of the paths;
//   record change: one record changed, until its row is painted, against a row of that
//                  QStringListModel changed (setData) and painted;
//   scroll frame:  the longest repaint while scrolling from top to bottom, against that view;
//   memory:        bytes a record adds, the records themselves included, against that view
//                  with its strings (each measured in a process of its own);
//   merge:         a shared vault's files merged (updateSharedVaultsFiles) with the home page
//                  and a vault page watching, against one state change to the merged list;
//   search:        a term change, against a loop of QString::contains over the same strings
//                  (each record's path and cid).
// Both windows are shown and laid out, scroll bars present, before anything is measured; the
// vault lists and their floors take turns going first. Each figure is the minimum and the
// median of the rounds.
// Run by hand: build/bench/bench_vault_lists [records...] (offscreen unless a display is asked
// for; records default to 10000 100000).

#include "models/ipfs_file.h"
#include "platform/clock.h"
#include "platform/provider.h"
#include "state/ipfs_file_notifier.h"
#include "state/search_providers.h"
#include "state/user_auth_notifier.h"
#include "views/components/file_list/file_list_item.h"
#include "views/components/my_vault/file_view_switcher.h"
#include "views/screens/home/home_page.h"
#include "views/screens/my_vault/my_vault_filesystem_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace vandrel;

namespace {

constexpr int kRounds = 5;
constexpr int kRowHeight = 64;
const QString kVaultKey = QStringLiteral("vault-key");

QString pathOf(int i)
{
    static const char* const folders[] = {"Documents", "Pictures", "Music", "Videos", "Projects/2025"};
    static const char* const types[] = {"pdf", "jpg", "mp3", "mp4", "txt"};
    return QStringLiteral("/home/alice/%1/file number %2.%3").arg(folders[i % 5]).arg(i).arg(types[(i / 5) % 5]);
}

// A content identifier of the real length: "bafkrei" and 52 base32 letters, made in one
// allocation of its length, as reading it from the backend's JSON makes it. (Made by appends
// and a squeeze, it would leave behind a block of a size nothing else asks for.)
QString cidOf(int i)
{
    static const char kBase32[] = "abcdefghijklmnopqrstuvwxyz234567";
    char cid[59] = {'b', 'a', 'f', 'k', 'r', 'e', 'i'};
    quint64 bits = quint64(i) * 0x9E3779B97F4A7C15ULL + 1;
    for (int letter = 7; letter < 59; ++letter) {
        cid[letter] = kBase32[bits % 32];
        bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    return QString::fromLatin1(cid, sizeof cid);
}

IpfsFile fileOf(int i, const QString& key, const QString& prefix = QStringLiteral("req"))
{
    const QString reqId = QStringLiteral("%1-%2").arg(prefix).arg(i);
    return UploadedFile({.reqId = reqId,
                         .hash = QStringLiteral("hash%1").arg(i),
                         .cid = cidOf(i),
                         .fileSizeBytes = 1000 + i,
                         .requestedAt = 1'700'000'000'000 + qint64(i) * 60'000,
                         .fullpath = pathOf(i),
                         .encryptionCorrespondingPubkey = key});
}

QList<IpfsFile> recordsOf(int count, const QString& key = QStringLiteral("key"))
{
    QList<IpfsFile> files;
    files.reserve(count);
    for (int i = 0; i < count; ++i) files.append(fileOf(i, key));
    return files;
}

IpfsFileMap mapOf(const QList<IpfsFile>& files)
{
    IpfsFileMap map;
    for (const IpfsFile& file : files) map.insert(file.reqId(), file);
    return map;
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
    window.resize(900, 700);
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

double msOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return msSince(timer);
}

struct Figure {
    double min = 0;
    double median = 0;
};

Figure figureOf(QList<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples.first(), samples[samples.size() / 2]};
}

void printRatio(const char* what, const char* unit, Figure ours, Figure floor, const char* floorName, double goal)
{
    std::printf("  %-15s vault %9.3f / %9.3f %s   %s %9.3f / %9.3f %s   ratio %6.2f / %6.2f  (min / median; goal "
                "<= %.1f against %s)\n",
                what, ours.min, ours.median, unit, floorName, floor.min, floor.median, unit, ours.min / floor.min,
                ours.median / floor.median, goal, floorName);
}

// Runs both, the first one first in even rounds and last in odd ones.
void inTurn(int round, const std::function<void()>& first, const std::function<void()>& second)
{
    if (round % 2) {
        second();
        first();
    } else {
        first();
        second();
    }
}

// The floor: a list view of the paths with uniform 64 px rows.
class UniformRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kRowHeight};
    }
};

struct PlainList {
    QListView view;
    QStringListModel* strings = new QStringListModel(&view);

    PlainList()
    {
        view.setUniformItemSizes(true);
        view.setItemDelegate(new UniformRows(&view));
        view.setModel(strings);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    void paint()
    {
        QCoreApplication::processEvents();
        view.doItemsLayout();
        view.viewport()->repaint();
    }
    void fill(const QStringList& paths)
    {
        strings->setStringList(paths);
        paint();
    }
};

// The home page over a container of its own.
struct Home {
    ProviderContainer container{{clockProvider.overrideWith([](Reader) { return std::make_unique<FakeClock>(); })}};
    Reader read = container.reader();
    std::unique_ptr<HomePage> page;

    Home()
    {
        read(userAuthProvider).setState(User::loggedOut());
        read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
        page = std::make_unique<HomePage>(read);
    }
    void paint()
    {
        QCoreApplication::processEvents(); // the screen renders on the next turn of the loop
        page->scrollArea()->viewport()->repaint();
    }
    void fill(const IpfsFileMap& files)
    {
        read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(files));
        QCoreApplication::processEvents();
        page->list()->doItemsLayout();
        paint();
    }
};

// The longest repaint at 300 places spread from the top to the bottom, each reached by a step
// of a tenth of the view, as a wheel scrolls.
double longestFrameMs(QScrollBar* bar, QWidget* painted)
{
    const int step = std::max(1, painted->height() / 10);
    double longest = 0;
    for (int place = 0; place < 300; ++place) {
        const int value = int(qint64(bar->maximum()) * place / 299);
        bar->setValue(std::max(0, value - step));
        painted->repaint();
        longest = std::max(longest, msOf([&] {
                               bar->setValue(value);
                               painted->repaint();
                           }));
    }
    return longest;
}

// A record in sight, changed: its path, one way then the other. The first turn renames it, so
// that every turn is a change (an unchanged record repaints nothing on either side).
IpfsFile renamed(const IpfsFile& file, int turn)
{
    return file.copyWith({.fullpath = file.fullpath() + (turn % 2 ? QString() : QStringLiteral(" (renamed)"))});
}

void listFigures(int count)
{
    const QList<IpfsFile> records = recordsOf(count);
    QStringList paths;
    for (const IpfsFile& file : records) paths.append(file.fullpath());

    PlainList plain;
    Home home;
    showExposed(plain.view);
    showExposed(*home.page);
    // Both lists full, laid out, their scroll bars up and their text set up, before measuring.
    plain.fill(paths);
    home.fill(mapOf(records));
    longestFrameMs(plain.view.verticalScrollBar(), plain.view.viewport());
    longestFrameMs(home.page->scrollArea()->verticalScrollBar(), home.page->scrollArea()->viewport());

    QList<double> homeFill, plainFill;
    for (int round = 0; round < kRounds; ++round) {
        // Each fill starts from a list of one other record, as a new list replaces the old.
        const IpfsFileMap next = mapOf(records);
        const IpfsFileMap other = mapOf({fileOf(0, QStringLiteral("key"), QStringLiteral("other"))});
        auto homeRound = [&] {
            home.fill(other);
            homeFill << msOf([&] { home.fill(next); });
        };
        auto plainRound = [&] {
            plain.fill({paths.first()});
            plainFill << msOf([&] { plain.fill(paths); });
        };
        inTurn(round, plainRound, homeRound);
    }

    // A change per frame to a record in sight, a tenth of the way down the list.
    const int row = count / 10;
    plain.view.scrollTo(plain.strings->index(row), QAbstractItemView::PositionAtTop);
    home.page->scrollArea()->verticalScrollBar()->setValue(home.page->list()->itemRect(records[row].reqId()).top());
    QList<double> homeChange, plainChange;
    for (int turn = 0; turn < 20 * kRounds; ++turn) {
        auto homeTurn = [&] {
            homeChange << msOf([&] {
                home.read(ipfsFileProvider).updateFile(renamed(records[row], turn));
                home.paint();
            });
        };
        auto plainTurn = [&] {
            plainChange << msOf([&] {
                plain.strings->setData(plain.strings->index(row), renamed(records[row], turn).fullpath());
                plain.view.viewport()->repaint();
            });
        };
        inTurn(turn, plainTurn, homeTurn);
    }

    QList<double> homeFrame, plainFrame;
    for (int round = 0; round < kRounds; ++round) {
        auto homeRound = [&] {
            homeFrame << longestFrameMs(home.page->scrollArea()->verticalScrollBar(),
                                        home.page->scrollArea()->viewport());
        };
        auto plainRound = [&] { plainFrame << longestFrameMs(plain.view.verticalScrollBar(), plain.view.viewport()); };
        inTurn(round, plainRound, homeRound);
    }

    const char* floor = "uniform QListView";
    printRatio("fill", "ms", figureOf(homeFill), figureOf(plainFill), floor, 3);
    printRatio("record change", "ms", figureOf(homeChange), figureOf(plainChange), "QStringListModel row change", 3);
    printRatio("scroll frame", "ms", figureOf(homeFrame), figureOf(plainFrame), floor, 1.5);
}

// Bytes a record adds to a process that shows one list (--memory plain|home N): the window is
// shown empty first, then the records are made, listed and painted.
int memoryChild(const QString& which, int count)
{
    if (which == u"plain") {
        PlainList plain;
        showExposed(plain.view);
        const qint64 before = residentBytes();
        QStringList paths;
        for (int i = 0; i < count; ++i) paths.append(pathOf(i));
        plain.fill(paths);
        std::printf("%.1f\n", double(residentBytes() - before) / count);
        return 0;
    }
    Home home;
    showExposed(*home.page);
    const qint64 before = residentBytes();
    home.fill(mapOf(recordsOf(count)));
    std::printf("%.1f\n", double(residentBytes() - before) / count);
    return 0;
}

void memoryFigures(const QString& self, int count)
{
    QList<double> samples[2];
    for (int round = 0; round < kRounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            const int turn = (which + round) % 2;
            QProcess child;
            child.start(self, {QStringLiteral("--memory"), turn ? QStringLiteral("home") : QStringLiteral("plain"),
                               QString::number(count)});
            child.waitForFinished(120'000);
            samples[turn] << child.readAllStandardOutput().trimmed().toDouble();
        }
    }
    printRatio("memory", "B/rec", figureOf(samples[1]), figureOf(samples[0]), "uniform QListView", 3);
}

// A shared vault's files, new to the list, merged while the home page and a vault page (the
// file list and grid of the account's vault, which these files belong to) watch.
void mergeFigures(int count)
{
    ProviderContainer container({clockProvider.overrideWith([](Reader) { return std::make_unique<FakeClock>(); })});
    Reader read = container.reader();
    read(userAuthProvider)
        .setState(User(UnlockedUserAuth(
            {.dek = QStringLiteral("phrase"), .publicKey = kVaultKey, .username = QStringLiteral("bench")})));
    read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
    HomePage home(read);
    MyVaultFilesystemPage vault(read);
    showExposed(home);
    showExposed(vault);
    auto paint = [&] {
        QCoreApplication::processEvents();
        home.scrollArea()->viewport()->repaint();
        vault.repaint();
    };

    const QList<IpfsFile> files = recordsOf(count, kVaultKey);
    // What the merge makes of them: new records go first, one after the other.
    QList<IpfsFile> reversed(files.rbegin(), files.rend());
    auto mergeRound = [&](QList<double>& samples, const std::function<void()>& merge) {
        read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data({}));
        paint();
        samples << msOf([&] {
            merge();
            paint();
        });
    };
    // Once each before measuring, so that both find the text and the views set up.
    QList<double> merged, once;
    for (int round = 0; round <= kRounds; ++round) {
        const IpfsFileMap whole = mapOf(reversed);
        auto mergeTurn = [&] { mergeRound(merged, [&] { IpfsFileNotifier::updateSharedVaultsFiles(read, files); }); };
        auto onceTurn = [&] {
            mergeRound(once, [&] { read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(whole)); });
        };
        inTurn(round, onceTurn, mergeTurn);
    }
    merged.removeFirst();
    once.removeFirst();
    const IpfsFileMap* shown = read(ipfsFileProvider).state().valueOrNull();
    if (!shown || shown->size() != count || vault.views()->list()->fileModel()->recordCount() != count) {
        std::fprintf(stderr, "the merge did not reach the pages\n");
        std::exit(1);
    }
    printRatio("merge", "ms", figureOf(merged), figureOf(once), "one state change", 2);
}

// One term change in each of seven trials of ten rounds over the terms, and how many files a
// round finds.
struct SearchTime {
    Figure ms;
    qsizetype foundPerRound;
};

template <typename Search>
SearchTime timeSearch(const QStringList& terms, Search search)
{
    constexpr int kTrials = 7, kSearchRounds = 10;
    QList<double> trials;
    qsizetype found = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        trials << msOf([&] {
                      for (int round = 0; round < kSearchRounds; ++round)
                          for (const QString& term : terms) found += search(term);
                  }) / (kSearchRounds * double(terms.size()));
    }
    return {figureOf(trials), found / (kTrials * kSearchRounds)};
}

void searchFigures(int count)
{
    ProviderContainer container({clockProvider.overrideWith([](Reader) { return std::make_unique<FakeClock>(); })});
    Reader read = container.reader();
    read(userAuthProvider).setState(User::loggedOut());
    const QList<IpfsFile> records = recordsOf(count);
    read(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(mapOf(records)));
    QStringList paths, cids;
    for (const IpfsFile& file : records) {
        paths.append(file.fullpath());
        cids.append(std::get<UploadedFile>(file.variant()).cid());
    }

    // The terms follow one another as a user's edits do, so each change also lets go of the
    // last results.
    const QStringList terms{"Pictures", "number 12", "mp4", "Projects/2025/file number 99", "zzz", "alice", "bafkreia"};
    const auto loop = [&](const QString& term) {
        QStringList matches;
        for (qsizetype at = 0; at < paths.size(); ++at)
            if (paths[at].contains(term) || cids[at].contains(term)) matches.append(paths[at]);
        return matches.size();
    };
    const auto termChange = [&](const QString& term) {
        read(searchTermProvider).set(term);
        return read(searchResultsProvider).size();
    };
    // Each goes first once; the second turn counts.
    SearchTime search, plain;
    for (int turn = 0; turn < 2; ++turn) {
        if (turn == 0) plain = timeSearch(terms, loop);
        search = timeSearch(terms, termChange);
        if (turn == 1) plain = timeSearch(terms, loop);
    }
    if (search.foundPerRound != plain.foundPerRound) {
        std::fprintf(stderr, "the search found %lld, the loop %lld\n", qlonglong(search.foundPerRound),
                     qlonglong(plain.foundPerRound));
        std::exit(1);
    }
    printRatio("term change", "ms", search.ms, plain.ms, "contains loop", 1.5);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--memory") return memoryChild(args.value(1), args.value(2).toInt());

    QList<int> counts;
    for (const QString& arg : args) counts << arg.toInt();
    if (counts.isEmpty()) counts = {10'000, 100'000};
    for (const int count : std::as_const(counts)) {
        std::printf("%d records\n", count);
        listFigures(count);
        memoryFigures(app.applicationFilePath(), count);
        mergeFigures(count);
        searchFigures(count);
        std::fflush(stdout);
    }
    return 0;
}
