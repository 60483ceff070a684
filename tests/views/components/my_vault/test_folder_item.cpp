// The file grid: its column rule by width, the two empty cells after the records, and taps
// that open a file's details except for files still on their way.
#include "views/components/my_vault/folder_item.h"

#include "support/file_records.h"
#include "support/screen_fixture.h"

#include <QTest>

using namespace vandrel;
using namespace vandrel::test;

class FolderItemTest : public QObject {
    Q_OBJECT
private slots:
    void theColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        const QList<std::pair<int, int>> table{{0, 1},   {324, 1},  {325, 2},  {499, 2},  {500, 3},  {749, 3},
                                               {750, 4}, {1079, 4}, {1080, 5}, {1599, 5}, {1600, 6}, {3000, 6}};
        for (const auto& [width, columns] : table) QTest::addRow("%d wide", width) << width << columns;
    }
    void theColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(folderColumnCount(width), columns);
    }

    void theGridLaysItsCellsInTheColumnsOfItsWidth()
    {
        ScreenFixture f({.size = QSize(1100, 700)});
        auto* grid = f.add(new FolderGridView(f.read()));
        IpfsFileMap files;
        for (int i = 0; i < 7; ++i) {
            const QString reqId = QStringLiteral("r%1").arg(i);
            files.insert(reqId, uploadedFile(reqId, QStringLiteral("/f%1.txt").arg(i)));
        }
        grid->setFiles(files);
        settle();
        QCOMPARE(grid->columnCount(), folderColumnCount(grid->width()));
        const int columns = grid->columnCount();
        QVERIFY(columns > 1);
        // Square cells, one row of them after another.
        const QRect first = grid->itemRect("r0");
        QCOMPARE(first.width(), first.height());
        QCOMPARE(grid->itemRect(QStringLiteral("r%1").arg(columns - 1)).top(), first.top());
        QCOMPARE(grid->itemRect(QStringLiteral("r%1").arg(columns)).top(), first.bottom() + 1);
        // Two empty cells follow the records.
        QCOMPARE(grid->fileModel()->rowCount(), 7 + 2);
        QCOMPARE(grid->fileModel()->index(7).data(FileListModel::KeyRole), QVariant());
    }

    void anEmptyVaultHoldsTheTwoEmptyCellsOnly()
    {
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        auto* grid = f.add(new FolderGridView(f.read()));
        grid->setFiles({});
        settle();
        QCOMPARE(grid->fileModel()->rowCount(), 2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->fileModel()->index(0)).center());
        QVERIFY(navigator->visited.isEmpty());
    }

    void aTapOpensTheDetailsUnlessTheFileIsLoading()
    {
        ScreenFixture f;
        auto* navigator = new RecordingNavigator(f.window.get());
        auto* grid = f.add(new FolderGridView(f.read()));
        grid->setFiles(fileMap({processingFile("hashing", "/a.txt"), uploadingFile("sending", "/b.txt"),
                                IpfsFile(uploadedFile("stored", "/c.txt")), failedUpload("failed", "/d.txt")}));
        settle();
        for (const char* reqId : {"hashing", "sending", "stored", "failed"})
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->itemRect(reqId).center());
        QCOMPARE(navigator->visited, (QStringList{"/details/stored", "/details/failed"}));
    }
};

QTEST_MAIN(FolderItemTest)
#include "test_folder_item.moc"
