// Search: case-sensitive over the whole path and the cid, results that follow the file list,
// the overview while nothing is found, and the clear button.
#include "views/screens/search/search_page.h"

#include "state/search_providers.h"
#include "support/file_records.h"
#include "support/screen_fixture.h"
#include "utils/exceptions.h"
#include "views/components/file_list/file_list_item.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVariantAnimation>

using namespace vandrel;
using namespace vandrel::test;

namespace {

// Builds the page over an unlocked user "ann" and three files in list order. Two are uploaded with
// cids: report with QmAbcXyz and photo with QmPhoto. The third, draft, is still processing and is
// made from only an id and a path. The file list is set before the page is built, so the page's
// first read already sees all three.
struct SearchScene {
    SearchScene()
    {
        navigator = new RecordingNavigator(f.window.get());
        f.auth().setState(unlockedUser("ann"));
        f.read()(ipfsFileProvider)
            .setState(AsyncValue<IpfsFileMap>::data(fileMap({
                IpfsFile(uploadedFile("report", "/home/ann/Reports/q1.pdf", "key", "QmAbcXyz")),
                IpfsFile(uploadedFile("photo", "/home/ann/photos/beach.jpg", "key", "QmPhoto")),
                processingFile("draft", "/home/ann/drafts/Report draft.txt"),
            })));
        page = f.add(new SearchPage(f.read()));
        settle();
    }
    // Selecting all first makes the typed text replace the previous term instead of adding to it.
    // Finishing the fades afterwards lets callers check visibility in its end state.
    void type(const QString& text)
    {
        QLineEdit* field = page->findChild<QLineEdit*>("SearchBarInputKey");
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        settle();
        finishFades();
    }
    // Moving a running fade to its duration puts it at its end value. Fades that are not running
    // are left as they are.
    void finishFades()
    {
        for (QVariantAnimation* fade : {page->overviewFade(), page->resultsFade()})
            if (fade->state() == QAbstractAnimation::Running) fade->setCurrentTime(fade->duration());
    }

    // A hidden results list counts as finding nothing, even if its model still holds rows.
    // Otherwise the keys come back in row order.
    QStringList results()
    {
        QStringList ids;
        if (!page->results()->isVisible()) return ids;
        for (int row = 0; row < page->results()->fileModel()->recordCount(); ++row)
            ids.append(page->results()->fileModel()->keyAt(row));
        return ids;
    }

    ScreenFixture f;
    RecordingNavigator* navigator;
    SearchPage* page;
};

} // namespace

class SearchPageTest : public QObject {
    Q_OBJECT
private slots:
    // Only paths and cids are searched, and case matters. "report" finds nothing: both matching
    // paths hold "Report" with a capital R, and the record id is not searched. "Report" finds
    // report through /Reports/ and draft through "Report draft", including the processing file, in
    // list order. "AbcX" matches only the cid QmAbcXyz.
    void termsFindByPathAndCid_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("a name") << "beach" << QStringList{"photo"};
        QTest::newRow("case matters") << "report" << QStringList{};
        QTest::newRow("capitalised") << "Report" << QStringList{"report", "draft"};
        QTest::newRow("a folder of the path") << "photos/" << QStringList{"photo"};
        QTest::newRow("part of a cid") << "AbcX" << QStringList{"report"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void termsFindByPathAndCid()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, found);
        SearchScene s;
        s.type(term);
        // The term reaches searchTermProvider exactly as typed.
        QCOMPARE(s.f.read()(searchTermProvider).value(), term);
        QCOMPARE(s.results(), found);
        // The overview shows exactly when the term finds nothing.
        QCOMPARE(s.page->overview()->isVisible(), found.isEmpty());
    }

    // The results follow the list under a term that stays: a file that arrives and matches
    // joins them, a deleted one leaves them, a renamed one shows its new path, and the term
    // still decides whether a renamed file matches at all.
    void resultsFollowTheListUnderTheSameTerm_data()
    {
        // "ann/p" matches /home/ann/photos/ and, once it arrives, /home/ann/pics.png; the new file
        // comes first. Renaming report to q2.pdf keeps it under "Report" through its folder, but
        // drops it from "q1".
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("a matching upload arrives") << "ann/p"
                                                   << "add" << QStringList{"later", "photo"}
                                                   << QStringList{"/home/ann/pics.png", "/home/ann/photos/beach.jpg"};
        QTest::newRow("a found file is deleted")
            << "Report"
            << "delete" << QStringList{"draft"} << QStringList{"/home/ann/drafts/Report draft.txt"};
        QTest::newRow("a found file is renamed")
            << "Report"
            << "rename" << QStringList{"report", "draft"}
            << QStringList{"/home/ann/Reports/q2.pdf", "/home/ann/drafts/Report draft.txt"};
        QTest::newRow("renamed out of the term") << "q1"
                                                 << "rename" << QStringList{} << QStringList{};
    }
    void resultsFollowTheListUnderTheSameTerm()
    {
        QFETCH(QString, term);
        QFETCH(QString, change);
        QFETCH(QStringList, found);
        QFETCH(QStringList, paths);
        SearchScene s;
        s.type(term);
        // The term must find something before the change, so an empty result afterwards is caused
        // by the change.
        QVERIFY(!s.results().isEmpty());
        IpfsFileNotifier& files = s.f.read()(ipfsFileProvider);
        // uploadedFile with only an id and a path gives the new file no cid from this test.
        if (change == "add") files.updateFile(uploadedFile("later", "/home/ann/pics.png"));
        if (change == "delete") files.deleteFile("report");
        // Updating with the same id "report" replaces that record instead of adding one.
        if (change == "rename") files.updateFile(uploadedFile("report", "/home/ann/Reports/q2.pdf", "key", "QmAbcXyz"));
        settle();
        s.finishFades();
        QCOMPARE(s.f.read()(searchTermProvider).value(), term);
        QCOMPARE(s.results(), found);
        QStringList shown;
        const FileListModel* model = s.page->results()->fileModel();
        // Each result's record is looked up by key, so the path checked is the one the model holds
        // now.
        for (const QString& reqId : s.results()) shown.append(model->recordAt(model->rowOf(reqId))->fullpath());
        QCOMPARE(shown, paths);
        QCOMPARE(s.page->overview()->isVisible(), found.isEmpty());
    }

    void clearingShowsTheOverviewAgain()
    {
        SearchScene s;
        s.type("beach");
        QVERIFY(!s.page->overview()->isVisible());
        // Only the clear button is used here, so the field is never edited by hand.
        s.page->findChild<QAbstractButton*>("SearchBarClearKey")->click();
        settle();
        s.finishFades();
        QCOMPARE(s.page->findChild<QLineEdit*>("SearchBarInputKey")->text(), "");
        QCOMPARE(s.f.read()(searchTermProvider).value(), "");
        QVERIFY(s.page->overview()->isVisible());
        QVERIFY(s.results().isEmpty());
        // Besides the overview itself, the widget keyed MyVaultKey must be shown again.
        QVERIFY(s.page->findChild<QWidget*>("MyVaultKey")->isVisible());
    }

    // A list that failed to load finds nothing, and the page keeps its overview; once the
    // list holds files again, the next term finds them.
    void aListInItsErrorStateFindsNothing()
    {
        SearchScene s;
        // The loaded state is kept so it can be put back after the error case.
        const auto held = s.f.read()(ipfsFileProvider).state();
        s.f.read()(ipfsFileProvider)
            .setState(AsyncValue<IpfsFileMap>::error(std::make_exception_ptr(APIException(QStringLiteral("down")))));
        s.type("Report");
        QCOMPARE(s.f.read()(searchTermProvider).value(), "Report");
        QVERIFY(s.page->overview()->isVisible());
        QVERIFY(s.results().isEmpty());
        s.f.read()(ipfsFileProvider).setState(held);
        // A new term is typed after the restore; the test reads results only for that term.
        s.type("beach");
        QCOMPARE(s.results(), QStringList{"photo"});
    }

    // From the field, Tab passes the clear button and reaches the results, also while the
    // overview still fades out under them; Enter opens a file.
    void theKeyboardReachesAndOpensAResult()
    {
        // Keys are typed without finishing the fades, so the overview is still shown while it
        // fades out.
        SearchScene s;
        QWidget* field = s.page->findChild<QLineEdit*>("SearchBarInputKey");
        field->setFocus();
        QTest::keyClicks(field, "Report");
        settle();
        QVERIFY(s.page->overview()->isVisible());
        QTest::keyClick(field, Qt::Key_Tab);
        // Tab order runs from the field to the clear button and then to the results.
        QCOMPARE(QApplication::focusWidget()->objectName(), "SearchBarClearKey");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s.page->results());
        // The second result is still being hashed: Enter there does nothing.
        QTest::keyClick(s.page->results(), Qt::Key_Down);
        QTest::keyClick(s.page->results(), Qt::Key_Return);
        QTest::keyClick(s.page->results(), Qt::Key_Up);
        QTest::keyClick(s.page->results(), Qt::Key_Return);
        settle();
        // Only Return on the first row, report, opened a page.
        QCOMPARE(s.navigator->visited, QStringList{"/details/report"});
    }

    // Results fade in over 300 ms and the overview out over 200 ms, under the results and
    // without taking taps; when the results go, they go at once and the overview fades back.
    void theLayersFadeIntoEachOther()
    {
        // The overview starts fully opaque, before any term is typed.
        SearchScene s;
        QCOMPARE(s.page->overviewOpacity(), 1.0);
        QLineEdit* field = s.page->findChild<QLineEdit*>("SearchBarInputKey");
        QTest::keyClicks(field, "beach");
        settle();
        QVariantAnimation* overviewFade = s.page->overviewFade();
        QVariantAnimation* resultsFade = s.page->resultsFade();
        QCOMPARE(resultsFade->duration(), 300);
        QCOMPARE(overviewFade->duration(), 200);
        QVERIFY(s.page->results()->isVisible());
        QVERIFY(s.page->overview()->isVisible());
        // While it fades out, the overview ignores the mouse, so taps reach the results above it.
        QVERIFY(s.page->overview()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(s.page->results()->contentOpacity(), 0.0);

        // The fades are linear: 150 of 300 ms and 100 of 200 ms both give 0.5.
        resultsFade->setCurrentTime(150);
        overviewFade->setCurrentTime(100);
        QCOMPARE(s.page->results()->contentOpacity(), 0.5);
        QCOMPARE(s.page->overviewOpacity(), 0.5);
        s.finishFades();
        QCOMPARE(s.page->results()->contentOpacity(), 1.0);
        QVERIFY(!s.page->overview()->isVisible());
        // Once the fades are done, the widget at the centre of the results is their viewport, so
        // nothing lies over them.
        const QPoint middle = s.page->results()->geometry().center();
        QCOMPARE(s.page->results()->parentWidget()->childAt(middle), s.page->results()->viewport());

        // Midway back, the results are gone and the overview fades in from where it stands.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        settle();
        QVERIFY(!s.page->results()->isVisible());
        QVERIFY(s.page->overview()->isVisible());
        // Fading back in, the overview takes mouse events again.
        QVERIFY(!s.page->overview()->testAttribute(Qt::WA_TransparentForMouseEvents));
        overviewFade->setCurrentTime(100);
        QCOMPARE(s.page->overviewOpacity(), 0.5);
        QTest::keyClicks(field, "beach");
        settle();
        // Typing again restarts the fade-out from the 0.5 opacity it had reached, not from 1.0, so
        // the overview does not jump.
        QCOMPARE(overviewFade->startValue().toReal(), 0.5);
        QCOMPARE(overviewFade->endValue().toReal(), 0.0);
    }
};

QTEST_MAIN(SearchPageTest)
#include "test_search_page.moc"
