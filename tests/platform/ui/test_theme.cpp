#include "platform/ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace vandrel;

namespace {

// How many pixels of the label, drawn as the window would, have exactly the colour.
int pixelsOf(QLabel& label, QColor colour)
{
    label.adjustSize();
    const QImage image = label.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb()) ++count;
    return count;
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { theme::applyTheme(*qApp); }

    // The application's style sheet styles every label; a named look must still win over it.
    void aNamedLookDrawsInItsColourUnderTheStyleSheet_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("title") << theme::title().color;
        QTest::newRow("link") << theme::link().color;
        QTest::newRow("error") << theme::color(kSunsetAccentColor);
    }
    void aNamedLookDrawsInItsColourUnderTheStyleSheet()
    {
        QFETCH(QColor, colour);
        QLabel label(QStringLiteral("IIII"));
        theme::applyText(&label, theme::title().coloured(colour));
        QCOMPARE(label.font().pixelSize(), 30);
        QVERIFY(pixelsOf(label, colour) > 20);
    }

    // An unavailable control's text reads as such: disabled, it takes the dimmed colour.
    void aDisabledLabelIsDimmed()
    {
        QLabel label(QStringLiteral("IIII"));
        theme::applyText(&label, theme::title());
        label.setEnabled(false);
        QCOMPARE(pixelsOf(label, theme::title().color), 0);
    }

    void derivedLooksChangeOnlyWhatTheyName()
    {
        const theme::TextLook look = theme::heading().sized(24).weighted(QFont::Bold);
        QCOMPARE(look.pixelSize, 24);
        QCOMPARE(look.weight, QFont::Bold);
        QCOMPARE(look.color, theme::heading().color);
        QCOMPARE(look.font().family(), theme::displayFamily());
        QCOMPARE(theme::body().font().family(), theme::textFamily());
    }
};

QTEST_MAIN(ThemeTest)
#include "test_theme.moc"
