/*
 * Exercises the providers derived from the file list notifier: finding one record by reqId or by
 * cid, the loading, successful and per-vault filtered views, and how batch merges, single updates
 * and removals reorder the list. Tests either set the whole list with setState or change it
 * through the notifier's update and delete calls, then read derived providers from the same
 * container. Small helpers turn compact text such as "a1 b2" into records and back, so expected
 * orders can be written as strings. Several tests also check that the list's reqId index still
 * matches each entry's position after a change.
 */
#include "state/ipfs_file_notifier.h"
#include "support/file_records.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace vandrel;
using namespace vandrel::test;

namespace {
// Every record built here shares one hash and one cid, so only reqId and path tell them apart.
IpfsFile uploaded(const QString& reqId, const QString& path)
{
    return UploadedFile({.reqId = reqId, .hash = QStringLiteral("h"), .cid = QStringLiteral("c"), .fullpath = path});
}

// Entries keep the order of the given records.
AsyncValue<IpfsFileMap> listOf(const QList<IpfsFile>& files)
{
    IpfsFileMap map;
    for (const IpfsFile& file : files) map.insert(file.reqId(), file);
    return AsyncValue<IpfsFileMap>::data(map);
}

// "a1 b2": stored files a at "/1", b at "/2".
QList<IpfsFile> filesOf(const QString& text)
{
    QList<IpfsFile> files;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        files << uploaded(word.left(1), u'/' + word.mid(1));
    return files;
}

QString textOf(const IpfsFileMap& files)
{
    QStringList words;
    // The inverse of filesOf, in the list's entry order, which the expected strings compare
    // against.
    for (const auto& [reqId, file] : files.entries()) words << reqId + file.fullpath().mid(1);
    return words.join(u' ');
}

const IpfsFileMap& listIn(ProviderContainer& c)
{
    // The loaded list value, read fresh each time so it reflects the latest change.
    return c.read(ipfsFileProvider).state().requireValue();
}

// What a filtered entry must hold: the list's records that keep accepts, in order.
template <typename Keep>
QStringList keptIn(const IpfsFileMap& files, Keep keep)
{
    QStringList kept;
    for (const auto& [reqId, file] : files.entries())
        if (keep(file)) kept << reqId;
    return kept;
}

QStringList reqIdsOf(const AsyncValue<IpfsFileMap>& files)
{
    QStringList reqIds;
    for (const auto& [reqId, file] : files.requireValue().entries()) reqIds << reqId;
    return reqIds;
}
} // namespace

class IpfsFileDerivedTest : public QObject {
    Q_OBJECT

private slots:
    // A list still loading gives nothing rather than an error, as do an unknown or empty reqId.
    void theRecordOrNothing()
    {
        ProviderContainer c;
        IpfsFileNotifier& files = c.read(ipfsFileProvider);
        files.setState(AsyncValue<IpfsFileMap>::loading());
        QCOMPARE(c.read(singleIpfsFile(QStringLiteral("a"))), std::nullopt);
        files.setState(listOf({uploaded("a", "/x"), uploaded("b", "/y")}));
        QCOMPARE(c.read(singleIpfsFile(QStringLiteral("a"))), std::optional(uploaded("a", "/x")));
        QCOMPARE(c.read(singleIpfsFile(QStringLiteral("z"))), std::nullopt);
        QCOMPARE(c.read(singleIpfsFile(QString())), std::nullopt);
    }

    void failsWithTheListsError()
    {
        ProviderContainer c;
        c.read(ipfsFileProvider)
            .setState(AsyncValue<IpfsFileMap>::error(std::make_exception_ptr(APIException(QStringLiteral("offline")))));
        // An errored list is rethrown to readers with its own exception type.
        QVERIFY_THROWS_EXCEPTION(APIException, c.read(singleIpfsFile(QStringLiteral("a"))));
    }

    void watchersHearOnlyOfThatRecord()
    {
        ProviderContainer c;
        IpfsFileNotifier& files = c.read(ipfsFileProvider);
        files.setState(listOf({uploaded("a", "/x")}));
        int heard = 0;
        QObject owner;
        // The callback counts changes to record a only: adding b leaves it at 0, renaming a brings
        // it to 1, removing a brings it to 2.
        watch(&owner, c.reader(), singleIpfsFile(QStringLiteral("a")), [&] { ++heard; });
        files.setState(listOf({uploaded("a", "/x"), uploaded("b", "/y")})); // another record
        QCOMPARE(heard, 0);
        files.setState(listOf({uploaded("a", "/renamed"), uploaded("b", "/y")}));
        QCOMPARE(heard, 1);
        files.setState(listOf({uploaded("b", "/y")}));
        QCOMPARE(heard, 2);
        QCOMPARE(c.read(singleIpfsFile(QStringLiteral("a"))), std::nullopt);
    }

    // ----- merges -----

    void batchMergesInOneChange_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("merged");
        // Rows spell out the merge rule: new records go to the front in reverse batch order, a
        // held record is replaced where it stands, and among duplicates the last value wins at the
        // place the first would take. For "b8 c3 a9 c5" onto "a1 b2", a and b are held and become
        // a9 and b8 in place, and c is new, goes first and takes its last value 5, giving "c5 a9
        // b8".
        QTest::newRow("new records first, in reverse") << "a1 b2"
                                                       << "c3 d4"
                                                       << "d4 c3 a1 b2";
        QTest::newRow("a held record keeps its place") << "a1 b2 c3"
                                                       << "b9"
                                                       << "a1 b9 c3";
        QTest::newRow("the last duplicate wins, in the first one's place") << "a1"
                                                                           << "c3 d4 c7"
                                                                           << "d4 c7 a1";
        QTest::newRow("held and new together") << "a1 b2"
                                               << "b8 c3 a9 c5"
                                               << "c5 a9 b8";
        QTest::newRow("into an empty list") << ""
                                            << "a1 b2 a3"
                                            << "b2 a3";
        QTest::newRow("nothing") << "a1"
                                 << ""
                                 << "a1";
    }
    void batchMergesInOneChange()
    {
        QFETCH(QString, held);
        QFETCH(QString, batch);
        QFETCH(QString, merged);
        ProviderContainer c;
        IpfsFileNotifier& files = c.read(ipfsFileProvider);
        files.setState(listOf(filesOf(held)));
        QSignalSpy heard(&files, &ChangeNotifier::changed);

        IpfsFileNotifier::updateSharedVaultsFiles(c.reader(), filesOf(batch));

        // A batch of any size, empty included, raises exactly one change.
        QCOMPARE(heard.count(), 1);
        QCOMPARE(textOf(listIn(c)), merged);
        // Each entry's reqId must map back to its own position, so the index agrees with the
        // merged order.
        for (qsizetype at = 0; at < listIn(c).size(); ++at)
            QCOMPARE(listIn(c).indexOf(listIn(c).entries()[at].first), at);
    }

    void removalClosesTheGap_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("reqId");
        QTest::addColumn<QString>("left");
        QTest::newRow("first") << "a1 b2 c3"
                               << "a"
                               << "b2 c3";
        QTest::newRow("middle") << "a1 b2 c3"
                                << "b"
                                << "a1 c3";
        QTest::newRow("last") << "a1 b2 c3"
                              << "c"
                              << "a1 b2";
        QTest::newRow("unknown") << "a1 b2"
                                 << "z"
                                 << "a1 b2";
    }
    void removalClosesTheGap()
    {
        QFETCH(QString, held);
        QFETCH(QString, reqId);
        QFETCH(QString, left);
        ProviderContainer c;
        IpfsFileNotifier& files = c.read(ipfsFileProvider);
        files.setState(listOf(filesOf(held)));
        // A new reqId goes to the front, so every expected list starts with n0 and each held
        // record sits one place further on before the removal.
        files.updateFile(uploaded(QStringLiteral("n"), QStringLiteral("/0")));
        // An unknown reqId removes nothing.
        files.deleteFile(reqId);
        QCOMPARE(textOf(listIn(c)), QStringLiteral("n0 ") + left);
        for (qsizetype at = 0; at < listIn(c).size(); ++at)
            QCOMPARE(listIn(c).indexOf(listIn(c).entries()[at].first), at);
    }

    // A change is carried over into the filtered views by the records it touched; after every
    // kind of change each view holds what filtering the whole list gives.
    void filteredViewsFollowEveryChange()
    {
        ProviderContainer c;
        IpfsFileNotifier& files = c.read(ipfsFileProvider);
        QObject owner;
        for (const QString& key : {QStringLiteral("team"), QStringLiteral("mine")})
            watch(&owner, c.reader(), vaultFilesProvider(key), [] {});
        const auto inVault = [](const QString& key) {
            return [key](const IpfsFile& file) { return file.encryptionCorrespondingPubkey() == key; };
        };
        // The steps cover a full load, a new record, records leaving and joining a view in place,
        // a change within a view, a batch, a removal, a full replacement and emptying.
        const QList<std::pair<const char*, std::function<void()>>> steps{
            {"loaded",
             [&] {
                 files.setState(listOf({uploadedFile("a", "/a", "mine"), processingFile("b", "/b", "team")}));
             }},
            {"new first", [&] { files.updateFile(uploadingFile("c", "/c", "team")); }},
            {"left a view in its place", [&] { files.updateFile(uploadedFile("b", "/b", "mine")); }},
            {"joined a view in its place", [&] { files.updateFile(uploadedFile("a", "/a", "team")); }},
            {"changed within a view", [&] { files.updateFile(uploadedFile("c", "/c2", "team")); }},
            {"a batch",
             [&] {
                 files.updateFiles({processingFile("d", "/d", "team"), uploadedFile("c", "/c", "mine"),
                                    uploadedFile("e", "/e", "mine")});
             }},
            {"removed", [&] { files.deleteFile("a"); }},
            {"replaced whole",
             [&] {
                 files.setState(listOf({uploadedFile("e", "/e", "team"), uploadedFile("f", "/f", "mine")}));
             }},
            {"emptied", [&] { files.setState(listOf({})); }},
        };
        for (const auto& [name, step] : steps) {
            step();
            const IpfsFileMap& list = listIn(c);
            // Each view must hold exactly the reqIds that filtering the current whole list gives,
            // in the same order.
            QVERIFY2(reqIdsOf(c.read(loadingIpfsFileProvider)) == keptIn(list, isIpfsFileLoading), name);
            QVERIFY2(reqIdsOf(c.read(successfulIpfsFileProvider)) == keptIn(list, isCidIpfsFile), name);
            for (const QString& key : {QStringLiteral("team"), QStringLiteral("mine")}) {
                QVERIFY2(reqIdsOf(c.read(vaultFilesProvider(key))) == keptIn(list, inVault(key)), name);
                const IpfsFileMap kept = c.read(vaultFilesProvider(key)).requireValue();
                // Beyond membership, each vault entry must equal the list's current record, so a
                // change within a view, such as c's new path, reaches that view.
                for (const auto& [reqId, file] : kept.entries()) QVERIFY2(file == *list.find(reqId), name);
            }
        }
    }

    void recordByCidFollowsTheList()
    {
        ProviderContainer c;
        IpfsFileNotifier& files = c.read(ipfsFileProvider);
        const QString cid = QStringLiteral("same");
        // Two records share the cid; the first in list order is the one found.
        files.setState(listOf({uploadedFile("other", "/o"), uploadedFile("first", "/1", "key", cid),
                               uploadedFile("second", "/2", "key", cid)}));
        int heard = 0;
        QObject owner;
        watch(&owner, c.reader(), singleIpfsFileByCid(cid), [&] { ++heard; });
        const auto found = [&] {
            const std::optional<UploadedFile> file = c.read(singleIpfsFileByCid(cid));
            return file ? file->reqId() + file->fullpath() : QString();
        };
        QCOMPARE(found(), QStringLiteral("first/1"));

        // Changes to records that do not hold this cid do not notify its watchers.
        files.updateFile(uploadedFile("other", "/renamed"));
        files.updateFile(processingFile("p", "/p"));
        QCOMPARE(heard, 0);
        // A new record goes to the front, so it now comes first among those with the cid.
        files.updateFile(uploadedFile("newest", "/n", "key", cid));
        QCOMPARE(found(), QStringLiteral("newest/n"));
        files.deleteFile("newest");
        QCOMPARE(found(), QStringLiteral("first/1"));
        files.updateFile(uploadedFile("first", "/1b", "key", cid));
        QCOMPARE(found(), QStringLiteral("first/1b"));
        files.updateFile(uploadedFile("first", "/1b", "key", QStringLiteral("elsewhere")));
        QCOMPARE(found(), QStringLiteral("second/2"));
        files.deleteFile("second");
        QCOMPARE(found(), QString());
        // Five notifications: newest added, newest removed, first renamed, first moved to another
        // cid, second removed.
        QCOMPARE(heard, 5);
    }
};

QTEST_GUILESS_MAIN(IpfsFileDerivedTest)
#include "test_ipfs_file_derived.moc"
