/*
 * Checks PackedFields, which stores a record's fields so that all its texts share one buffer, and
 * UploadedFile, which keeps its texts the same way. SampleFields puts a number, an optional text
 * and an enum between its texts, so the packing has to step over fields that are not texts; its
 * list() tuple names each member. Each test packs plain fields, reads them back one at a time with
 * get<member>() or all at once with unpacked(), and checks round trips, buffer sharing, nul
 * endings, how long extracted texts live, and equality and hashing.
 */
#include "models/ipfs_file.h"
#include "models/packed_fields.h"

#include <QTest>

using namespace vandrel;

namespace {

enum class Shade { Light, Dark };

struct SampleFields {
    QString first{};
    qint64 count = 0;
    QString second{};
    std::optional<QString> note{};
    QString third{};
    Shade shade = Shade::Light;

    // The order of this tuple is the order in which the members are listed to PackedFields, with
    // no two texts next to each other.
    static constexpr auto list()
    {
        return std::tuple{
            field(&SampleFields::first, "first"),   field(&SampleFields::count, "count"),
            field(&SampleFields::second, "second"), field(&SampleFields::note, "note"),
            field(&SampleFields::third, "third"),   field(&SampleFields::shade, "shade"),
        };
    }
};

// SampleFields has no operator==, so the tests compare member by member; note compares as an
// optional, so nullopt differs from an empty text.
bool sameFields(const SampleFields& a, const SampleFields& b)
{
    return a.first == b.first && a.count == b.count && a.second == b.second && a.note == b.note && a.third == b.third &&
           a.shade == b.shade;
}

SampleFields sample()
{
    // The second text holds characters beyond ASCII and a surrogate pair, so its UTF-16 length
    // differs from its count of code points and from its UTF-8 byte count.
    return {.first = "req-1", .count = 7, .second = "/home/ana/Fotos/año nuevo 🎉.jpg", .note = "key", .third = "x"};
}

} // namespace

// Lets SampleFields serve as a QTest data column in equalityAndHashFollowEveryField_data.
Q_DECLARE_METATYPE(SampleFields)

class PackedFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void fieldsComeBackAsTheyWent_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("third");
        QTest::newRow("all set, one beyond ASCII") << "req-1"
                                                   << "/home/ana/año nuevo 🎉.jpg"
                                                   << "x";
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "";
        // An empty text between two set ones must come back empty and leave both neighbours whole.
        QTest::newRow("empty between set ones") << "a"
                                                << ""
                                                << "c";
        // Texts that hold nul characters must keep their full length, so lengths cannot come from
        // searching for an ending nul.
        QTest::newRow("a nul inside a text")
            << QStringView(u"a\0b", 3).toString() << QStringView(u"\0", 1).toString() << "c";
        // More than 65 535 units, so a 16-bit length or offset would overflow.
        QTest::newRow("one long text") << QString(70'000, u'p') << "s"
                                       << "";
    }
    void fieldsComeBackAsTheyWent()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, third);
        const SampleFields fields{
            .first = first, .count = -3, .second = second, .note = std::nullopt, .third = third, .shade = Shade::Dark};
        const PackedFields<SampleFields> packed(fields);
        QVERIFY(sameFields(packed.unpacked(), fields));
        QCOMPARE(packed.get<&SampleFields::first>(), first);
        QCOMPARE(packed.get<&SampleFields::second>(), second);
        QCOMPARE(packed.get<&SampleFields::third>(), third);
        QCOMPARE(packed.get<&SampleFields::second>().size(), second.size());
        QCOMPARE(packed.get<&SampleFields::count>(), -3);
        QVERIFY(packed.get<&SampleFields::shade>() == Shade::Dark);
        QVERIFY(!packed.get<&SampleFields::note>().has_value());
    }

    void textsShareOneBufferAndEndInANul()
    {
        const PackedFields<SampleFields> packed(sample());
        const QString first = packed.get<&SampleFields::first>();
        const QString second = packed.get<&SampleFields::second>();
        // isSharedWith is true when both strings point into the same data, which means the two
        // texts live in one allocation.
        QVERIFY(first.isSharedWith(second));
        // Callers hand texts to APIs that read up to a '\0'.
        QCOMPARE(first.utf16()[first.size()], u'\0');
        QCOMPARE(second.utf16()[second.size()], u'\0');
    }

    // Run under AddressSanitizer: a text read from the buffer after its record went, or a change
    // of one written into its neighbours, is found there.
    void aKeptTextOutlivesItsRecordAndChangesAlone()
    {
        QString kept;
        QString changed;
        {
            const PackedFields<SampleFields> packed(sample());
            // Copies are taken while the record lives; the block then ends the record before the
            // checks that follow it.
            kept = packed.get<&SampleFields::second>();
            changed = packed.get<&SampleFields::first>();
            // Growing one text past its length must not write into the next text of the shared
            // buffer; the checks after it read both texts back unchanged.
            changed.append(QStringLiteral("-and-more-than-the-room-after-it"));
            QCOMPARE(packed.get<&SampleFields::first>(), "req-1");
            QCOMPARE(packed.get<&SampleFields::second>(), sample().second);
        }
        // After the record is gone, the kept copy still holds its value and can still grow.
        QCOMPARE(kept, sample().second);
        kept.append(u'!');
        QCOMPARE(kept, sample().second + u'!');
        QCOMPARE(changed, "req-1-and-more-than-the-room-after-it");
    }

    void equalityAndHashFollowEveryField_data()
    {
        QTest::addColumn<SampleFields>("one");
        QTest::addColumn<SampleFields>("other");
        // The same characters, nuls among them, split in other places.
        SampleFields splitOnce = sample();
        // Joined together, both records give the same characters, so equality and the hash must
        // take account of where each text ends and not only the joined content.
        splitOnce.first = QStringView(u"a\0b", 3).toString();
        splitOnce.second = "c";
        SampleFields splitElsewhere = sample();
        splitElsewhere.first = "a";
        splitElsewhere.second = QStringView(u"b\0c", 3).toString();
        QTest::newRow("texts split elsewhere") << splitOnce << splitElsewhere;
        SampleFields counted = sample();
        counted.count = 8;
        QTest::newRow("another number") << sample() << counted;
        SampleFields noted = sample();
        noted.note = std::nullopt;
        QTest::newRow("a note taken away") << sample() << noted;
        SampleFields shaded = sample();
        shaded.shade = Shade::Dark;
        QTest::newRow("another enum value") << sample() << shaded;
    }
    void equalityAndHashFollowEveryField()
    {
        QFETCH(SampleFields, one);
        QFETCH(SampleFields, other);
        const PackedFields<SampleFields> packed(one);
        QVERIFY(packed == PackedFields<SampleFields>(one));
        // Both sides get seed 5, and equal values must hash equal under the same seed.
        QCOMPARE(qHash(packed, 5), qHash(PackedFields<SampleFields>(one), 5));
        QVERIFY(!(packed == PackedFields<SampleFields>(other)));
        // Each row changes one kind of field, so a hash that skipped any of these fields would
        // fail here.
        QVERIFY(qHash(packed, 5) != qHash(PackedFields<SampleFields>(other), 5));
    }

    void aStoredFileKeepsItsTextsInOneAllocation()
    {
        // Fields not given in the struct keep their defaults.
        const UploadedFile file({.reqId = "req-9",
                                 .hash = "hash9",
                                 .cid = "bafkreia",
                                 .fileSizeBytes = 12,
                                 .requestedAt = 34,
                                 .fullpath = "/home/ana/a.txt",
                                 .encryptionCorrespondingPubkey = "key"});
        // reqId with fullpath, and hash with cid, each share one allocation.
        QVERIFY(file.reqId().isSharedWith(file.fullpath()));
        QVERIFY(file.hash().isSharedWith(file.cid()));
        QCOMPARE(file.cid(), "bafkreia");
        // copyWith replaces one text and keeps the rest; cid reads the same after the change.
        QCOMPARE(file.copyWith({.fullpath = "/home/ana/b.txt"}).fullpath(), "/home/ana/b.txt");
        QCOMPARE(file.copyWith({.fullpath = "/home/ana/b.txt"}).cid(), "bafkreia");
    }
};

// Runs without any application object, since these tests use no signals or event loop.
QTEST_APPLESS_MAIN(PackedFieldsTest)
#include "test_packed_fields.moc"
