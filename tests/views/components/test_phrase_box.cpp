// The phrase box: with a callback it is a button (a click or Enter calls it, the press stays
// with it); without one it only frames its phrase, and a press on its edge reaches the widget
// beneath, as a drag on the tour's slides needs.
#include "views/components/phrase_box.h"

#include "platform/ui/theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTest>

using namespace vandrel;

namespace {

// Counts the presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

class PhraseBoxTest : public QObject {
    Q_OBJECT

private slots:
    void pressesOnTheBox_data()
    {
        QTest::addColumn<bool>("withCallback");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("pressesBeneath");
        QTest::addColumn<bool>("takesFocus");
        QTest::newRow("a button") << true << 1 << 0 << true;
        QTest::newRow("a frame") << false << 0 << 1 << false;
    }
    void pressesOnTheBox()
    {
        QFETCH(bool, withCallback);
        QFETCH(int, calls);
        QFETCH(int, pressesBeneath);
        QFETCH(bool, takesFocus);
        PressCounter beneath;
        int called = 0;
        auto* phrase = new QLabel(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"));
        phrase->setWordWrap(true);
        auto* box = new PhraseBox(phrase, {.fill = theme::color(kBlackberryBackgroundColor), .radius = 12},
                                  QMargins(20, 20, 20, 20),
                                  withCallback ? std::function<void()>([&called] { ++called; }) : nullptr, &beneath);
        box->setGeometry(0, 0, 300, box->heightForWidth(300));
        beneath.resize(300, box->height());
        beneath.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beneath));
        QCOMPARE(phrase->parentWidget(), box);
        QVERIFY(phrase->geometry().top() >= 20);

        // On the padding, beside the phrase.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(called, calls);
        QCOMPARE(beneath.presses, pressesBeneath);
        QCOMPARE(box->focusPolicy() != Qt::NoFocus, takesFocus);

        if (!withCallback) return;
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(called, 2);
    }
};

QTEST_MAIN(PhraseBoxTest)
#include "test_phrase_box.moc"
