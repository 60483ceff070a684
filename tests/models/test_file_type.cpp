/*
 * Tests identifyFileType, which maps a path to Audio, Image, Video or File from the file name
 * alone, without touching the disk. It also tests mimeTypeForName, which returns an optional MIME
 * type.
 */
#include "models/file_type.h"
#include "platform/mime_lookup.h"

#include <QTest>

using namespace vandrel;

Q_DECLARE_METATYPE(FileType)

class FileTypeTest : public QObject {
    Q_OBJECT
private slots:
    void kindComesFromTheNameAlone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FileType>("kind");
        QTest::newRow("mp3") << "song.mp3" << FileType::Audio;
        QTest::newRow("flac in a Windows path") << "C:\\Users\\ana\\Music\\track.flac" << FileType::Audio;
        QTest::newRow("png") << "/home/ana/photo.png" << FileType::Image;
        // Extensions are matched without regard to case, so JPG counts as an image.
        QTest::newRow("upper-case extension") << "/home/ana/PHOTO.JPG" << FileType::Image;
        QTest::newRow("mp4") << "clip.mp4" << FileType::Video;
        QTest::newRow("pdf") << "report.pdf" << FileType::File;
        QTest::newRow("text") << "notes.txt" << FileType::File;
        // No extension, an unknown extension and an empty path all fall back to File.
        QTest::newRow("no extension") << "README" << FileType::File;
        QTest::newRow("unknown extension") << "data.zzqq" << FileType::File;
        QTest::newRow("empty") << "" << FileType::File;
        // Only the name counts: a directory of that name on disk changes nothing.
        QTest::newRow("dot in a directory") << "/home/ana/music.mp3/cover" << FileType::File;
    }
    void kindComesFromTheNameAlone()
    {
        QFETCH(QString, path);
        QFETCH(FileType, kind);
        QCOMPARE(identifyFileType(path), kind);
    }

    void lookupGivesNothingForAnUnknownName()
    {
        // A name with no extension gives no MIME type at all, rather than a generic one.
        QCOMPARE(mimeTypeForName(QStringLiteral("holiday-notes")), std::nullopt);
        QCOMPARE(mimeTypeForName(QStringLiteral("photo.png")), std::optional<QString>(QStringLiteral("image/png")));
    }
};

QTEST_GUILESS_MAIN(FileTypeTest)
#include "test_file_type.moc"
