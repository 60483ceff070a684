/*
 * Checks EncryptedFileReader, a QIODevice that produces encryptFile's output for a file on disk,
 * given the phrase, the IV text and a ContentDigest (SHA-256 and size) of the contents taken
 * beforehand. Each test writes a patterned fixture into a temporary directory and opens the
 * reader. It then compares what read() returns with encryptFile of the same bytes across chunk
 * sizes, offsets, seek and reset. failure() holds a message when the file is missing or its length
 * no longer matches the digest, and errorString() repeats that message.
 */
#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/encrypted_file_reader.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;

namespace {

const QString kPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");
const QString kIvText = QStringLiteral("4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi");

QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The i/251 term shifts the byte pattern every 251 bytes, so blocks at different offsets do
    // not simply repeat its 256-byte period.
    for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 251) & 0xFF);
    return bytes;
}

ContentDigest digestOf(const QByteArray& content)
{
    // This mirrors what hashing yields before an upload: the SHA-256 of the contents alone and
    // their length.
    return {QCryptographicHash::hash(content, QCryptographicHash::Sha256), content.size()};
}

// Everything the reader gives, read `chunk` bytes at a time; stops at the first failure.
QByteArray readInChunks(QIODevice& device, qint64 chunk)
{
    QByteArray all;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(buffer.data(), chunk);
        // A return of 0 (end) or -1 (failure) ends the loop, so a failed reader yields only what
        // came before the failure.
        if (n <= 0) break;
        all.append(buffer.constData(), n);
    }
    return all;
}

} // namespace

class EncryptedFileReaderTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString writeFile(const QByteArray& content)
    {
        // Fixtures are named by size, so a second fixture of the same size in the same test would
        // replace the first.
        const QString path = dir_.filePath(QStringLiteral("file-%1").arg(content.size()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write the fixture");
        return path;
    }

private slots:
    // The bytes on the wire are encryptFile's, whatever the size and however they are read.
    void givesWhatEncryptFileGives_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("chunk");
        // The sizes sit on either side of 16-byte blocks, the 32 and 48 bytes that hold the digest
        // and padding, and the 16 KiB and 64 KiB marks.
        const qint64 sizes[] = {0,
                                1,
                                15,
                                16,
                                17,
                                31,
                                32,
                                33,
                                47,
                                48,
                                49,
                                16 * 1024 - 1,
                                16 * 1024,
                                16 * 1024 + 1,
                                64 * 1024 - 1,
                                64 * 1024,
                                64 * 1024 + 1,
                                300'007};
        for (const qint64 size : sizes) {
            QTest::addRow("%lld bytes, read 16 KiB at a time", size) << size << qint64(16 * 1024);
            QTest::addRow("%lld bytes, read 7 at a time", size) << size << qint64(7);
        }
        // A single read asking for far more than the whole output must return everything and stop.
        QTest::newRow("a read far larger than the file") << qint64(100) << qint64(1 << 20);
        // With 64 bytes of content, a 64-byte read ends exactly where the digest begins in the
        // encrypted stream.
        QTest::newRow("reads that end on the digest's edge") << qint64(64) << qint64(64);
    }
    void givesWhatEncryptFileGives()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, chunk);
        const QByteArray content = patterned(size);
        const QByteArray expected = encryptFile({content, kPhrase, kIvText});
        EncryptedFileReader reader(writeFile(content), kPhrase, kIvText, digestOf(content));
        QVERIFY(reader.open(QIODevice::ReadOnly));
        // size() reports the full encrypted length before anything is read.
        QCOMPARE(reader.size(), expected.size());
        QCOMPARE(readInChunks(reader, chunk), expected);
        QVERIFY(reader.atEnd());
        QVERIFY(!reader.failure());
        // The empty IV text is enough because decryptFile reads the IV from the trailer.
        QCOMPARE(decryptFile({expected, kPhrase, QString()}), content);
    }

    // A request sent again starts again from the start; any offset reads as it would in one pass.
    void readsFromAnyOffset_data()
    {
        QTest::addColumn<qint64>("offset");
        const qint64 size = 70'000;
        // Here tail = 16 * (70032 / 16 + 1) = 70048 is where the IV trailer starts, and tail + 16
        // is the end. Offsets size to size + 31 fall in the digest.
        const qint64 tail = 16 * ((size + 32) / 16 + 1);
        for (const qint64 offset : {qint64(0), qint64(1), qint64(17), qint64(65'536), size - 1, size, size + 31,
                                    tail - 1, tail, tail + 15, tail + 16})
            QTest::addRow("offset %lld", offset) << offset;
    }
    void readsFromAnyOffset()
    {
        QFETCH(qint64, offset);
        const QByteArray content = patterned(70'000);
        const QByteArray expected = encryptFile({content, kPhrase, kIvText});
        EncryptedFileReader reader(writeFile(content), kPhrase, kIvText, digestOf(content));
        QVERIFY(reader.open(QIODevice::ReadOnly));
        // Reading to the end first means the seek below has to go backwards.
        QCOMPARE(readInChunks(reader, 4096), expected);
        QVERIFY(reader.seek(offset));
        QCOMPARE(readInChunks(reader, 1000), expected.sliced(offset));
        QVERIFY(reader.reset());
        QCOMPARE(readInChunks(reader, 16 * 1024), expected);
    }

    // The encrypted form is only right for the bytes that were hashed: a file whose length is
    // not theirs any more is refused, not sent with a digest and a length that do not match.
    void aFileThatChangedLengthFails_data()
    {
        QTest::addColumn<qint64>("hashed");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("beforeOpening");
        QTest::newRow("grown before opening") << qint64(5000) << qint64(5001) << true;
        QTest::newRow("cut short before opening") << qint64(5000) << qint64(10) << true;
        QTest::newRow("emptied before opening") << qint64(5000) << qint64(0) << true;
        QTest::newRow("cut short while read") << qint64(200'000) << qint64(100'000) << false;
        QTest::newRow("grown while read") << qint64(200'000) << qint64(200'001) << false;
        QTest::newRow("an empty file grown") << qint64(0) << qint64(3) << true;
    }
    void aFileThatChangedLengthFails()
    {
        QFETCH(qint64, hashed);
        QFETCH(qint64, now);
        QFETCH(bool, beforeOpening);
        const QByteArray content = patterned(hashed);
        const QString path = writeFile(content);
        EncryptedFileReader reader(path, kPhrase, kIvText, digestOf(content));
        const auto change = [&] { QVERIFY(QFile::resize(path, now)); };
        if (beforeOpening) {
            change();
            QVERIFY(!reader.open(QIODevice::ReadOnly));
        } else {
            QVERIFY(reader.open(QIODevice::ReadOnly));
            QByteArray start(1000, Qt::Uninitialized);
            QCOMPARE(reader.read(start.data(), start.size()), 1000);
            change();
            // After the resize, fewer bytes than remain come back before reads stop.
            QVERIFY(readInChunks(reader, 16 * 1024).size() < reader.size() - 1000);
            // Once failed, the reader returns -1 rather than 0, so the failure is not mistaken for
            // end of file.
            QCOMPARE(reader.read(start.data(), start.size()), -1);
        }
        QVERIFY(reader.failure());
        QVERIFY2(reader.failure()->contains(QStringLiteral("changed after it was hashed")),
                 qPrintable(*reader.failure()));
        // errorString() carries the same text as failure().
        QCOMPARE(reader.errorString(), *reader.failure());
    }

    void aMissingFileDoesNotOpen()
    {
        EncryptedFileReader reader(dir_.filePath(QStringLiteral("not there")), kPhrase, kIvText, digestOf("x"));
        QVERIFY(!reader.open(QIODevice::ReadOnly));
        QVERIFY(reader.failure());
        // The failure message names the path that could not be opened.
        QVERIFY(reader.failure()->contains(QStringLiteral("not there")));
    }
};

QTEST_GUILESS_MAIN(EncryptedFileReaderTest)
#include "test_encrypted_file_reader.moc"
