// The file grid: its column rule by width, the two empty cells after the records, and taps
// that open a file's details except for files still on their way.
#include "views/components/my_vault/folder_item.h"

#include "support/file_records.h"
#include "support/screen_fixture.h"

#include <QScrollBar>
#include <QSet>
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

    // The vault screens set the grid in from the window's edges; its columns still come from
    // the window's width, and a row of cells fills the viewport, without a column-wide band.
    void theGridFillsRowsInTheColumnsOfTheWindowsWidth_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("columns");
        const QList<std::pair<int, int>> table{{900, 4},  {1079, 4}, {1080, 5}, {1100, 5}, {1128, 5},
                                               {1133, 5}, {1403, 5}, {1408, 5}, {1599, 5}, {1600, 6}};
        for (const auto& [window, columns] : table) QTest::addRow("%d wide", window) << window << columns;
    }
    void theGridFillsRowsInTheColumnsOfTheWindowsWidth()
    {
        QFETCH(int, window);
        QFETCH(int, columns);
        ScreenFixture f({.size = QSize(window, 800)});
        f.page()->layout()->setContentsMargins(24, 0, 24, 0); // as the vault screens
        auto* grid = f.add(new FolderGridView(f.read()));
        IpfsFileMap files;
        for (int i = 0; i < 2 * columns + 1; ++i) {
            const QString reqId = QStringLiteral("r%1").arg(i);
            files.insert(reqId, uploadedFile(reqId, QStringLiteral("/f%1.txt").arg(i)));
        }
        grid->setFiles(files);
        settle();
        QCOMPARE(f.window->width(), window);
        QCOMPARE(grid->columnCount(), columns);
        // Square cells, a full row of them, then the next row right under it.
        const QRect first = grid->itemRect("r0");
        const QRect last = grid->itemRect(QStringLiteral("r%1").arg(columns - 1));
        QCOMPARE(first.width(), first.height());
        QCOMPARE(first.left(), 0);
        QCOMPARE(last.top(), first.top());
        QCOMPARE(grid->itemRect(QStringLiteral("r%1").arg(columns)).top(), first.bottom() + 1);
        QCOMPARE(grid->itemRect(QStringLiteral("r%1").arg(columns)).left(), 0);
        // What is left at the row's end is a pixel a column at most.
        const int band = grid->viewport()->width() - (last.right() + 1);
        QVERIFY2(band >= 0 && band <= columns, qPrintable(QStringLiteral("a band of %1 px").arg(band)));
        // Two empty cells follow the records.
        QCOMPARE(grid->fileModel()->rowCount(), 2 * columns + 1 + 2);
        QCOMPARE(grid->fileModel()->index(2 * columns + 1).data(FileListModel::KeyRole), QVariant());
    }

    // The scroll bar keeps its room, but shows its handle only while there is something to
    // scroll: otherwise it would be a grey line the height of the grid.
    void theScrollBarShowsOnlyWhenThereIsSomethingToScroll_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("handle");
        QTest::newRow("three records") << 3 << false;
        QTest::newRow("sixty records") << 60 << true;
    }
    void theScrollBarShowsOnlyWhenThereIsSomethingToScroll()
    {
        QFETCH(int, records);
        QFETCH(bool, handle);
        ScreenFixture f({.size = QSize(1100, 800)});
        auto* grid = f.add(new FolderGridView(f.read()));
        IpfsFileMap files;
        for (int i = 0; i < records; ++i) {
            const QString reqId = QStringLiteral("r%1").arg(i);
            files.insert(reqId, uploadedFile(reqId, QStringLiteral("/f%1.txt").arg(i)));
        }
        grid->setFiles(files);
        settle();
        QScrollBar* bar = grid->verticalScrollBar();
        QVERIFY(bar->isVisible());
        const QImage shot = f.grab();
        const QRect area(bar->mapTo(f.window.get(), QPoint()), bar->size());
        QSet<QRgb> colours;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) colours.insert(shot.pixel(x, y));
        QCOMPARE(colours.size() > 1, handle);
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
