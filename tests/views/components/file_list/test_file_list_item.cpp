// The file row and list: the date line of each kind of record, taps that open a file's
// details or are ignored, the progress bar that repaints its own row, and the resume that
// asks once for each record still on its way.
#include "views/components/file_list/file_list_item.h"

#include "platform/app_lifecycle.h"
#include "state/hash_progress_provider.h"
#include "support/file_records.h"
#include "support/screen_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using namespace vandrel::test;

// IpfsFile and std::optional<QString> are declared as metatypes so QTest can hold them in data
// columns and QFETCH them back.
Q_DECLARE_METATYPE(vandrel::IpfsFile)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A list on the fixture's page, with a navigator that records where taps lead.
struct ListScene {
    // The navigator is parented to the fixture's window, so it lives as long as the window, and it
    // exists before the list is added and built from the fixture's read function.
    explicit ListScene(ScreenOptions options = {}) : f(std::move(options))
    {
        navigator = new RecordingNavigator(f.window.get());
        list = f.add(new FileListView(f.read()));
    }
    void tap(const QString& reqId)
    {
        // QVERIFY in this void helper records a failure and returns from tap only; the calling
        // test keeps running with no click sent.
        const QRect row = list->itemRect(reqId);
        QVERIFY(row.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    }

    ScreenFixture f;
    RecordingNavigator* navigator;
    FileListView* list;
};

} // namespace

class FileListItemTest : public QObject {
    Q_OBJECT
private slots:
    // The shared program session is initialised once before any test; the resume test later uses
    // the same session and its backend.
    void initTestCase() { programSession(); }

    // Uploaded records show month/day/year without leading zeros, and a record being hashed shows
    // Pending. Uploading and failed records, and an out-of-range timestamp, give an empty optional
    // rather than an empty string.
    void theDateLineFollowsTheRecord_data()
    {
        QTest::addColumn<IpfsFile>("file");
        QTest::addColumn<std::optional<QString>>("line");
        QTest::newRow("uploaded on 7 March 2024")
            << IpfsFile(uploadedFile("r", "/a/b.txt")) << std::optional<QString>("3/7/2024");
        // The fifth argument gives the upload time explicitly, in milliseconds since the epoch,
        // for 25 December 2023 at 09:05.
        QTest::newRow("uploaded on 25 December 2023")
            << IpfsFile(uploadedFile("r", "/b.txt", "key", {},
                                     QDateTime(QDate(2023, 12, 25), QTime(9, 5)).toMSecsSinceEpoch()))
            << std::optional<QString>("12/25/2023");
        QTest::newRow("being hashed") << processingFile("r", "/b.txt") << std::optional<QString>("Pending");
        QTest::newRow("uploading") << uploadingFile("r", "/b.txt") << std::optional<QString>();
        QTest::newRow("failed") << failedUpload("r", "/b.txt") << std::optional<QString>();
        QTest::newRow("beyond any calendar")
            << IpfsFile(uploadedFile("r", "/b.txt", "key", {}, 9'000'000'000'000'000)) << std::optional<QString>();
    }
    void theDateLineFollowsTheRecord()
    {
        QFETCH(IpfsFile, file);
        QFETCH(std::optional<QString>, line);
        QCOMPARE(FileListItemMiddle::dateLine(file), line);
    }

    // The extension is matched case-insensitively (cat.PNG is an image), backslash paths split
    // like slash paths, and an unknown extension falls back to the generic file icon.
    void theIconFollowsTheTypeOfTheName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("icon");
        QTest::newRow("audio") << "/music/song.mp3"
                               << "assets/icons/audioSmall.png";
        QTest::newRow("image") << "/pics/cat.PNG"
                               << "assets/icons/imageSmall.png";
        QTest::newRow("video") << "C:\\videos\\clip.mp4"
                               << "assets/icons/videoSmallIcon.png";
        QTest::newRow("document") << "/docs/report.pdf"
                                  << "assets/icons/fileSmall.png";
        QTest::newRow("no known type") << "/docs/notes.zzq"
                                       << "assets/icons/fileSmall.png";
        // The folder's name does not count, only the file's own.
        QTest::newRow("folder named like a video") << "/clip.mp4/readme"
                                                   << "assets/icons/fileSmall.png";
    }
    void theIconFollowsTheTypeOfTheName()
    {
        QFETCH(QString, path);
        QFETCH(QString, icon);
        QCOMPARE(fileTypeIconPath(path), icon);
    }

    // Only the stored and failed records navigate; taps on the hashing and sending rows are
    // ignored, so exactly two entries are visited, in tap order.
    void aTapOpensTheDetailsUnlessTheFileIsLoading()
    {
        ListScene s;
        s.list->setFiles(fileMap({processingFile("hashing", "/a.txt"), uploadingFile("sending", "/b.txt"),
                                  IpfsFile(uploadedFile("stored", "/c.txt")), failedUpload("failed", "/d.txt")}));
        for (const char* reqId : {"hashing", "sending", "stored", "failed"}) s.tap(reqId);
        QCOMPARE(s.navigator->visited, (QStringList{"/details/stored", "/details/failed"}));
        // Enter on the current row does what a tap does.
        s.list->setFocus();
        // The check needs row 2 to be the stored record: were it a loading row, nothing would be
        // appended and last() would still be the failed record's details.
        s.list->setCurrentIndex(s.list->fileModel()->index(2));
        QTest::keyClick(s.list, Qt::Key_Return);
        QCOMPARE(s.navigator->visited.last(), "/details/stored");
    }

    void aDragAcrossARowIsNoTap()
    {
        ListScene s;
        s.list->setFiles(fileMap({IpfsFile(uploadedFile("stored", "/c.txt"))}));
        const QRect row = s.list->itemRect("stored");
        // Press and release are 120 pixels apart with a move between, both on the same row, so
        // only the movement tells this apart from a tap.
        QTest::mousePress(s.list->viewport(), Qt::LeftButton, {}, row.center() - QPoint(60, 0));
        QTest::mouseMove(s.list->viewport(), row.center() + QPoint(60, 0));
        QTest::mouseRelease(s.list->viewport(), Qt::LeftButton, {}, row.center() + QPoint(60, 0));
        QVERIFY(s.navigator->visited.isEmpty());
    }

    void hashProgressRepaintsItsRowOnly()
    {
        ListScene s;
        s.list->setFiles(fileMap({IpfsFile(uploadedFile("stored", "/c.txt")), processingFile("hashing", "/a.txt")}));
        FileListModel* model = s.list->fileModel();
        // A stored record has no hash progress, so the role yields an invalid QVariant.
        QCOMPARE(model->index(0).data(FileListModel::HashProgressRole), QVariant());
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        // Setting progress for the hashing request must emit one dataChanged whose top-left and
        // bottom-right are both row 1, leaving the stored row untouched.
        s.f.read()(hashProgressProvider("hashing")).set(0.4);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes[0][0].value<QModelIndex>().row(), 1);
        QCOMPARE(changes[0][1].value<QModelIndex>().row(), 1);
        QCOMPARE(model->index(1).data(FileListModel::HashProgressRole).toDouble(), 0.4);
        // Once hashed, its progress no longer concerns the list.
        s.list->setFiles(fileMap({IpfsFile(uploadedFile("stored", "/c.txt")), uploadingFile("hashing", "/a.txt")}));
        changes.clear();
        s.f.read()(hashProgressProvider("hashing")).set(0.9);
        QCOMPARE(changes.size(), 0);
    }

    void resumingAsksOnceForEachLoadingRecord()
    {
        // Runs against the shared program session so requests go to its recording backend; an
        // unlocked user and a filled file provider are set up before the lifecycle events.
        ListScene s({.session = &programSession()});
        s.f.auth().setState(unlockedUser("ann"));
        const IpfsFileMap files =
            fileMap({processingFile("hashing", "/a.txt"), uploadingFile("sending", "/b.txt"),
                     IpfsFile(uploadedFile("stored", "/c.txt")), failedUpload("failed", "/d.txt")});
        s.f.read()(ipfsFileProvider).setState(AsyncValue<IpfsFileMap>::data(files));
        s.list->setFiles(files);
        // A pause followed by a resume starts the lookups; QTRY_COMPARE waits for the asynchronous
        // requests to reach two, one per hashing or sending record and none for stored or failed.
        s.f.lifecycle().notify(AppLifecycleState::paused);
        s.f.lifecycle().notify(AppLifecycleState::resumed);
        QTRY_COMPARE(programSession().backend.requestsTo("/transaction/reqid").size(), 2);
        QStringList asked;
        for (const auto& request : programSession().backend.requestsTo("/transaction/reqid"))
            asked.append(request.path);
        // Sorted because the two requests may arrive in either order.
        asked.sort();
        QCOMPARE(asked, (QStringList{"/transaction/reqid/hashing", "/transaction/reqid/sending"}));
    }
};

QTEST_MAIN(FileListItemTest)
#include "test_file_list_item.moc"
