/*
 * Checks that assetPixmap draws every known asset path and glyph name, at the requested device
 * pixel ratio and in an optional tint colour, and that hasAsset tells known keys from unknown
 * ones. paintedPixels counts pixels with any alpha and is the measure of how much a pixmap drew.
 * The per-asset rows, the per-ratio rows and the missing-key check all judge their result by that
 * count, while the tint check reads pixel colours.
 */
#include "platform/ui/icon_provider.h"
#include "platform/ui/theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace vandrel;

namespace {
// The data-driven test makes one row per entry, so an asset added here gets its own row and must
// be known to hasAsset.
const QStringList kAssetPaths{"assets/icons/audioSmall.png",
                              "assets/icons/backButtonRound.png",
                              "assets/icons/compareGreenIcon.png",
                              "assets/icons/compareMainGrey.png",
                              "assets/icons/downloadIcon.png",
                              "assets/icons/email.png",
                              "assets/icons/enterCircleGreenIcon.png",
                              "assets/icons/exitCircleIcon.png",
                              "assets/icons/faceIdIcon.png",
                              "assets/icons/fileInactive.png",
                              "assets/icons/fileSmall.png",
                              "assets/icons/fingerprintIcon.png",
                              "assets/icons/folderGreyIcon.png",
                              "assets/icons/folderInactiveIcon.png",
                              "assets/icons/gearIcon.png",
                              "assets/icons/greenFileIcon.png",
                              "assets/icons/greenFolderIcon.png",
                              "assets/icons/greenNextButton.png",
                              "assets/icons/greyNextButton.png",
                              "assets/icons/home.png",
                              "assets/icons/imageSmall.png",
                              "assets/icons/lockIcon.png",
                              "assets/icons/nextArrow.png",
                              "assets/icons/openGreenIcon.png",
                              "assets/icons/orangeLockIcon.png",
                              "assets/icons/orangeNextButton.png",
                              "assets/icons/personCircleIcon.png",
                              "assets/icons/phone.png",
                              "assets/icons/profile.png",
                              "assets/icons/relinkGreenIcon.png",
                              "assets/icons/sendGreenIcon.png",
                              "assets/icons/settings.png",
                              "assets/icons/shareGreenIcon.png",
                              "assets/icons/shareIcon.png",
                              "assets/icons/textRoundIcon.png",
                              "assets/icons/videoSmallIcon.png",
                              "assets/images/createAccount.png",
                              "assets/images/curvedArrow.png",
                              "assets/images/noInternetCard.png",
                              "assets/images/spotlight.png",
                              "assets/images/whatIsIPFSCard.png"};

// Counts pixels with any opacity, so antialiased edges count as painted; an empty or fully
// transparent image gives zero.
int paintedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) ++n;
    return n;
}
} // namespace

class IconProviderTest : public QObject {
    Q_OBJECT
private slots:
    void everyAssetPathDraws_data()
    {
        QTest::addColumn<QString>("path");
        // qPrintable names each row by its path, so a failure names the asset.
        for (const QString& p : kAssetPaths) QTest::newRow(qPrintable(p)) << p;
    }
    void everyAssetPathDraws()
    {
        QFETCH(QString, path);
        QVERIFY(hasAsset(path));
        const QImage image = assetPixmap(path, QSize(48, 48), 1.0).toImage();
        // More than 20 painted pixels out of 48x48 rules out an image that drew nothing or only
        // stray pixels.
        QVERIFY2(paintedPixels(image) > 20, qPrintable(path));
    }

    void pixmapsAreDrawnAtTheDevicePixelRatio_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("1.5x") << 1.5;
        QTest::newRow("2x") << 2.0;
        QTest::newRow("3x") << 3.0;
    }
    void pixmapsAreDrawnAtTheDevicePixelRatio()
    {
        QFETCH(qreal, ratio);
        const QPixmap pm = assetPixmap("assets/icons/home.png", QSize(24, 24), ratio);
        // The pixel size is the logical size times the ratio, rounded: at 1.5 that is qRound(36.0)
        // = 36 per side, at 3 it is 72.
        QCOMPARE(pm.size(), QSize(qRound(24 * ratio), qRound(24 * ratio)));
        QCOMPARE(pm.devicePixelRatio(), ratio);
        // Drawn anew at each scale, not scaled up: the filled area grows with the square of it.
        const qreal area = paintedPixels(pm.toImage()) / (ratio * ratio);
        const qreal base = paintedPixels(assetPixmap("assets/icons/home.png", QSize(24, 24), 1.0).toImage());
        // A relative difference under 0.2 passes; for example 110 against a base of 100 gives 0.1.
        QVERIFY2(qAbs(area - base) / base < 0.2, qPrintable(QString::number(area) + " vs " + QString::number(base)));
    }

    void aTintRecoloursTheGlyph()
    {
        const QImage image = assetPixmap("assets/icons/settings.png", QSize(48, 48), 1.0, QColor(Qt::red)).toImage();
        int red = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only fully opaque pixels are checked, since edge pixels blend the tint with
                // transparency; each opaque one must be exactly red.
                if (c.alpha() == 255) {
                    QCOMPARE(c.rgb(), QColor(Qt::red).rgb());
                    ++red;
                }
            }
        // More than 100 opaque pixels make sure the glyph drew enough for the colour check to mean
        // something.
        QVERIFY(red > 100);
    }

    void glyphNamesWorkAndUnknownKeysDrawNothing()
    {
        // A bare glyph name such as close is a valid key alongside asset paths.
        QVERIFY(hasAsset("close"));
        QVERIFY(!hasAsset("assets/icons/missing.png"));
        QVERIFY(!hasAsset("no_such_glyph_name"));
        // The missing path must log exactly this warning; an expected message that never appears
        // fails the test.
        QTest::ignoreMessage(QtWarningMsg, "Unknown icon or image: assets/icons/missing.png");
        // An unknown key yields a pixmap with nothing painted rather than stopping the test.
        QCOMPARE(paintedPixels(assetPixmap("assets/icons/missing.png", QSize(24, 24), 1.0).toImage()), 0);
    }
};

QTEST_MAIN(IconProviderTest)
#include "test_icon_provider.moc"
