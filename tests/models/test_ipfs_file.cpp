/*
 * Tests IpfsFile, a union of four record variants: UploadedFile (tagged "default" in JSON),
 * ProcessingFile, UploadingFile and FailedUpload. It also tests the LocalDBFullpath record and the
 * request-id generator. samples() builds one record of each variant, and its index matches
 * variant().index() as well as the order of the handlers passed to map. The tests check the text
 * form, equality and hashing, copyWith on single variants and on the union, dispatch through map
 * and maybeMap, and JSON writing with a runtimeType tag. They also cover reading by tag in
 * fromJson and by field presence in getIpfsFileFromMap, the exact error messages, the per-variant
 * query helpers and the range limits of date conversion.
 */
#include "models/ipfs_file.h"
#include "models/local_db_fullpath.h"
#include "platform/provider.h"
#include "record_checks.h"
#include "state/req_id_provider.h"
#include "utils/exceptions.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace vandrel;
using vandrel::test::json;
using vandrel::test::thrownMessage;

namespace {

// Every field gets a distinct value, so each one can be changed in turn and detected. The 2048
// size and the requestedAt value reappear in the expected JSON and in the query checks.
UploadedFile::Fields storedFields()
{
    return {
        .reqId = "r-1",
        .hash = "HASH",
        .salt = "SALT",
        .cid = "QmCid",
        .fileSizeBytes = 2048,
        .requestedAt = 1700000000123,
        .fullpath = "/home/ana/a.pdf",
        .encryptedFilepath = "ENC",
        .encryptionCorrespondingPubkey = "PUB",
    };
}

UploadedFile storedFile()
{
    return UploadedFile(storedFields());
}

ProcessingFile processingFile()
{
    // encryptionCorrespondingPubkey is left unset, so this record's text and JSON show null for
    // the key.
    return ProcessingFile({.reqId = "r-2", .fullpath = "/home/ana/b.png", .salt = "SALT"});
}

// The same fields build both the uploading and the failed sample, so those two records differ only
// in their variant. The backslashed Windows path checks escaping in toString and toJson.
UploadFields uploadFields()
{
    return {
        .reqId = "r-3",
        .fullpath = "C:\\Users\\ana\\c.mp3",
        .encryptedFilepath = "ENC",
        .singleHash = "ONE",
        .hash = "TWO",
        .salt = "SALT",
        .encryptedTempFile = "TMP",
        .encryptionCorrespondingPubkey = "PUB",
    };
}

// One record of each variant, in handler order.
QList<IpfsFile> samples()
{
    return {storedFile(), processingFile(), UploadingFile(uploadFields()), FailedUpload(uploadFields())};
}

// Row names for the round-trip table, in the same order as samples().
const char* const kVariantNames[] = {"stored", "processing", "uploading", "failed"};

} // namespace

class IpfsFileTest : public QObject {
    Q_OBJECT
private slots:
    void textForms_data()
    {
        // The sample column is an index into samples(). The stored variant prints as plain
        // "IpfsFile(", while the others add a suffix such as ".processing".
        QTest::addColumn<int>("sample");
        QTest::addColumn<QString>("text");
        QTest::newRow("stored") << 0
                                << "IpfsFile(reqId: r-1, hash: HASH, salt: SALT, cid: QmCid, fileSizeBytes: 2048, "
                                   "requestedAt: 1700000000123, fullpath: /home/ana/a.pdf, encryptedFilepath: ENC, "
                                   "encryptionCorrespondingPubkey: PUB)";
        QTest::newRow("processing with null key")
            << 1
            << "IpfsFile.processing(reqId: r-2, fullpath: /home/ana/b.png, salt: SALT, "
               "encryptionCorrespondingPubkey: null)";
        QTest::newRow("uploading") << 2
                                   << "IpfsFile.uploading(reqId: r-3, fullpath: C:\\Users\\ana\\c.mp3, "
                                      "encryptedFilepath: ENC, singleHash: ONE, hash: TWO, salt: SALT, "
                                      "encryptedTempFile: TMP, encryptionCorrespondingPubkey: PUB)";
        QTest::newRow("failed") << 3
                                << "IpfsFile.failed(reqId: r-3, fullpath: C:\\Users\\ana\\c.mp3, "
                                   "encryptedFilepath: ENC, singleHash: ONE, hash: TWO, salt: SALT, "
                                   "encryptedTempFile: TMP, encryptionCorrespondingPubkey: PUB)";
    }
    void textForms()
    {
        QFETCH(int, sample);
        QFETCH(QString, text);
        QCOMPARE(samples()[sample].toString(), text);
    }

    void equalityIsByVariantAndEveryField()
    {
        const QList<IpfsFile> a = samples();
        const QList<IpfsFile> b = samples();
        for (qsizetype i = 0; i < a.size(); ++i) {
            for (qsizetype j = 0; j < b.size(); ++j) {
                // Every pair across two separately built lists is compared. Only records at the
                // same index may be equal, and equal records must also hash equally.
                QCOMPARE(a[i] == b[j], i == j);
                if (i == j) QCOMPARE(qHash(a[i]), qHash(b[j]));
            }
        }
        // Uploading and failed share every field: only the variant tells them apart, in the hash too.
        QVERIFY(qHash(a[2]) != qHash(a[3]));
        // All four records stay distinct inside a QSet, which depends on both equality and qHash.
        QCOMPARE(QSet<IpfsFile>(a.begin(), a.end()).size(), 4);
    }

    void oneChangedFieldMakesADifferentRecord_data()
    {
        QTest::addColumn<int>("field");
        // Nine rows, one for each field of UploadedFile::Fields, in the order the switch below
        // handles them.
        for (int i = 0; i < 9; ++i) QTest::newRow(QByteArray::number(i)) << i;
    }
    void oneChangedFieldMakesADifferentRecord()
    {
        QFETCH(int, field);
        UploadedFile::Fields f = storedFields();
        switch (field) {
        case 0:
            f.reqId += 'x';
            break;
        case 1:
            f.hash += 'x';
            break;
        case 2:
            f.salt += 'x';
            break;
        case 3:
            f.cid += 'x';
            break;
        case 4:
            ++f.fileSizeBytes;
            break;
        case 5:
            ++f.requestedAt;
            break;
        case 6:
            f.fullpath += 'x';
            break;
        case 7:
            f.encryptedFilepath += 'x';
            break;
        case 8:
            // For the optional key, the change is from "PUB" to no key at all, rather than an
            // edited string.
            f.encryptionCorrespondingPubkey.reset();
            break;
        }
        // Whichever field changed, the record must compare unequal to the original and hash
        // differently too.
        const UploadedFile changed(f);
        QVERIFY(!(changed == storedFile()));
        QVERIFY(qHash(changed) != qHash(storedFile()));
    }

    void nullKeyDiffersFromEmptyKey()
    {
        const ProcessingFile none = processingFile();
        const ProcessingFile empty({.reqId = "r-2",
                                    .fullpath = "/home/ana/b.png",
                                    .salt = "SALT",
                                    .encryptionCorrespondingPubkey = QString()});
        // A key set to an empty QString is not the same as no key. Both equality and the hash must
        // tell them apart.
        QVERIFY(!(none == empty));
        QVERIFY(qHash(none) != qHash(empty));
    }

    void copyWithReplacesOnlyTheListedFields()
    {
        const UploadedFile original = storedFile();
        QCOMPARE(original.copyWith({}), original);

        const UploadedFile renamed = original.copyWith({.fullpath = "/new.pdf"});
        QCOMPARE(renamed.fullpath(), "/new.pdf");
        // Renaming the file and then setting the old path back must give a record equal to the
        // original. This proves copyWith touched no other field.
        QCOMPARE(renamed.copyWith({.fullpath = original.fullpath()}), original);

        const UploadedFile both = original.copyWith({.fullpath = "/new.pdf", .encryptedFilepath = "ENC2"});
        QCOMPARE(both.encryptedFilepath(), "ENC2");
        QCOMPARE(both.copyWith({.fullpath = original.fullpath(), .encryptedFilepath = "ENC"}), original);

        const UploadingFile uploading(uploadFields());
        const UploadingFile moved = uploading.copyWith({.fullpath = "/moved.mp3"});
        UploadFields expected = uploadFields();
        expected.fullpath = "/moved.mp3";
        // The copy is compared with a fully built record, so every UploadingFile field is checked,
        // not just fullpath.
        QCOMPARE(moved, UploadingFile(expected));
    }

    void unionCopyWithKeepsTheVariant()
    {
        for (const IpfsFile& file : samples()) {
            // fullpath exists in all four variants, so the union-level copyWith can set it without
            // changing which variant the record is.
            const IpfsFile moved = file.copyWith({.fullpath = "/elsewhere"});
            QCOMPARE(moved.variant().index(), file.variant().index());
            QCOMPARE(moved.fullpath(), "/elsewhere");
            QCOMPARE(moved.reqId(), file.reqId());
            QCOMPARE(moved.copyWith({.fullpath = file.fullpath()}), file);
            QCOMPARE(file.copyWith({}), file);
        }
    }

    void sharedFieldsReadThroughTheUnion()
    {
        const QList<IpfsFile> all = samples();
        // These shared accessors read through the union whatever the variant. A missing key reads
        // as std::nullopt.
        QCOMPARE(all[0].reqId(), "r-1");
        QCOMPARE(all[1].fullpath(), "/home/ana/b.png");
        QCOMPARE(all[3].salt(), "SALT");
        QCOMPARE(all[1].encryptionCorrespondingPubkey(), std::nullopt);
        QCOMPARE(all[2].encryptionCorrespondingPubkey(), std::optional<QString>("PUB"));
    }

    void mapCallsTheHandlerOfTheVariantInOrder()
    {
        const QList<IpfsFile> all = samples();
        for (qsizetype i = 0; i < all.size(); ++i) {
            // map takes one handler per variant, in the order stored, processing, uploading,
            // failed, and returns what the matching handler returns.
            const QString got = all[i].map([](const UploadedFile& f) { return "stored " + f.cid(); },
                                           [](const ProcessingFile& f) { return "processing " + f.reqId(); },
                                           [](const UploadingFile& f) { return "uploading " + f.singleHash(); },
                                           [](const FailedUpload& f) { return "failed " + f.hash(); });
            const QStringList expected{"stored QmCid", "processing r-2", "uploading ONE", "failed TWO"};
            QCOMPARE(got, expected[i]);
        }
    }

    void maybeMapFallsBackToOrElse()
    {
        const QList<IpfsFile> all = samples();
        QStringList got;
        for (const IpfsFile& file : all) {
            // maybeMap takes a struct of optional handlers keyed by variant, with .uploaded as the
            // stored variant's handler, plus a fallback. The stored and processing samples have no
            // handler here, so they yield "else".
            got << file.maybeMap<QString>({.uploading = [](const UploadingFile&) { return QString("up"); },
                                           .failed = [](const FailedUpload&) { return QString("fail"); }},
                                          [] { return QString("else"); });
        }
        QCOMPARE(got, QStringList({"else", "else", "up", "fail"}));
        // When a handler for the stored variant is present, it runs instead of the fallback and
        // returns 2048.
        QCOMPARE(all[0].maybeMap<int>({.uploaded = [](const UploadedFile& f) { return int(f.fileSizeBytes()); }},
                                      [] { return -1; }),
                 2048);
    }

    void toJsonWritesFieldsInOrderThenTheRuntimeType_data()
    {
        QTest::addColumn<int>("sample");
        QTest::addColumn<QString>("text");
        // toJson writes the fields in declaration order and appends runtimeType last. The stored
        // variant's tag is "default", and an unset key is written as null rather than left out.
        QTest::newRow("stored")
            << 0
            << R"({"reqId":"r-1","hash":"HASH","salt":"SALT","cid":"QmCid","fileSizeBytes":2048,)"
               R"("requestedAt":1700000000123,"fullpath":"/home/ana/a.pdf","encryptedFilepath":"ENC",)"
               R"("encryptionCorrespondingPubkey":"PUB","runtimeType":"default"})";
        QTest::newRow("processing")
            << 1
            << R"({"reqId":"r-2","fullpath":"/home/ana/b.png","salt":"SALT","encryptionCorrespondingPubkey":null,)"
               R"("runtimeType":"processing"})";
        QTest::newRow("uploading") << 2
                                   << R"({"reqId":"r-3","fullpath":"C:\\Users\\ana\\c.mp3","encryptedFilepath":"ENC",)"
                                      R"("singleHash":"ONE","hash":"TWO","salt":"SALT","encryptedTempFile":"TMP",)"
                                      R"("encryptionCorrespondingPubkey":"PUB","runtimeType":"uploading"})";
        QTest::newRow("failed") << 3
                                << R"({"reqId":"r-3","fullpath":"C:\\Users\\ana\\c.mp3","encryptedFilepath":"ENC",)"
                                   R"("singleHash":"ONE","hash":"TWO","salt":"SALT","encryptedTempFile":"TMP",)"
                                   R"("encryptionCorrespondingPubkey":"PUB","runtimeType":"failed"})";
    }
    void toJsonWritesFieldsInOrderThenTheRuntimeType()
    {
        QFETCH(int, sample);
        QFETCH(QString, text);
        QCOMPARE(jsonText(samples()[sample].toJson()), text);
    }

    void fromJsonReadsBackWhatToJsonWrote_data()
    {
        QTest::addColumn<int>("sample");
        for (int i = 0; i < 4; ++i) QTest::newRow(kVariantNames[i]) << i;
    }
    void fromJsonReadsBackWhatToJsonWrote()
    {
        QFETCH(int, sample);
        const IpfsFile file = samples()[sample];
        // Dumping to text and parsing again means fromJson reads real JSON. For every variant that
        // carries a runtimeType, getIpfsFileFromMap must return the same record.
        const Json text = Json::parse(file.toJson().dump());
        QCOMPARE(IpfsFile::fromJson(text), file);
        QCOMPARE(getIpfsFileFromMap(text), file);
    }

    void unicodePathsSurviveJson()
    {
        // Non-ASCII characters in a path must come through dump and parse unchanged.
        const IpfsFile file =
            ProcessingFile({.reqId = "r", .fullpath = QStringLiteral("/home/zoë/日本語 𝄞.txt"), .salt = "s"});
        QCOMPARE(IpfsFile::fromJson(Json::parse(file.toJson().dump())), file);
    }

    void anAbsentKeyReadsAsNull()
    {
        // An absent optional key is read as no key. Compare this with required text fields, where
        // an absent or null value throws (see the table below).
        const IpfsFile file =
            IpfsFile::fromJson(json(R"({"runtimeType":"processing","reqId":"r","fullpath":"p","salt":"s"})"));
        QCOMPARE(file, IpfsFile(ProcessingFile({.reqId = "r", .fullpath = "p", .salt = "s"})));
    }

    void badMapsFailToRead_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("message");
        // The text fields of a stored record, shared by the size and time rows, so those rows
        // differ only in the numbers.
        const QString stored = R"("reqId":"r","hash":"h","salt":"s","cid":"c","fullpath":"p","encryptedFilepath":"e")";
        QTest::newRow("no runtimeType") << R"({"reqId":"r","fullpath":"p","salt":"s"})"
                                        << R"(IpfsFile: "runtimeType" must be a text, but is absent)";
        QTest::newRow("runtimeType not a text") << R"({"runtimeType":1})"
                                                << R"(IpfsFile: "runtimeType" must be a text, but is an integer)";
        QTest::newRow("size with a fraction")
            << "{\"runtimeType\":\"default\"," + stored + R"(,"fileSizeBytes":1.5,"requestedAt":1})"
            << R"(UploadedFile: "fileSizeBytes" must be an integer, but is a real number)";
        QTest::newRow("size as a real without fraction")
            << "{\"runtimeType\":\"default\"," + stored + R"(,"fileSizeBytes":2.0,"requestedAt":1})"
            << R"(UploadedFile: "fileSizeBytes" must be an integer, but is a real number)";
        QTest::newRow("size as a text") << "{\"runtimeType\":\"default\"," + stored +
                                               R"(,"fileSizeBytes":"12","requestedAt":1})"
                                        << R"(UploadedFile: "fileSizeBytes" must be an integer, but is a text)";
        // A value that parses as an integer but does not fit in 64 bits gets its own message,
        // naming the 64-bit limit.
        QTest::newRow("time beyond 64 bits")
            << "{\"runtimeType\":\"default\"," + stored + R"(,"fileSizeBytes":1,"requestedAt":18446744073709551615})"
            << R"(UploadedFile: "requestedAt" must be an integer of at most 64 bits, but is an integer)";
        // Each message names the variant whose fields were being read. That shows runtimeType was
        // dispatched on before this field was read.
        QTest::newRow("null text") << R"({"runtimeType":"processing","reqId":null,"fullpath":"p","salt":"s"})"
                                   << R"(ProcessingFile: "reqId" must be a text, but is null)";
        QTest::newRow("key of the wrong type")
            << R"({"runtimeType":"processing","reqId":"r","fullpath":"p","salt":"s","encryptionCorrespondingPubkey":7})"
            << R"(ProcessingFile: "encryptionCorrespondingPubkey" must be a text, but is an integer)";
        QTest::newRow("uploading without singleHash")
            << R"({"runtimeType":"uploading","reqId":"r","fullpath":"p","encryptedFilepath":"e","hash":"h",)"
               R"("salt":"s","encryptedTempFile":"t"})"
            << R"(UploadingFile: "singleHash" must be a text, but is absent)";
        QTest::newRow("failed without hash")
            << R"({"runtimeType":"failed","reqId":"r","fullpath":"p","encryptedFilepath":"e","singleHash":"h",)"
               R"("salt":"s","encryptedTempFile":"t"})"
            << R"(FailedUpload: "hash" must be a text, but is absent)";
        // A list at the top level is refused before any key is looked up.
        QTest::newRow("not a map") << R"(["runtimeType","default"])"
                                   << "IpfsFile needs a map, but got a list";
    }
    void badMapsFailToRead()
    {
        QFETCH(QString, map);
        QFETCH(QString, message);
        QCOMPARE(thrownMessage<TypeError>([&] { IpfsFile::fromJson(Json::parse(map.toStdString())); }), message);
    }

    void anUnknownRuntimeTypeMatchesNoCase()
    {
        // An unknown tag throws FormatError rather than TypeError, and the message quotes the
        // tag's value.
        QCOMPARE(thrownMessage<FormatError>([] { IpfsFile::fromJson(json(R"({"runtimeType":"pinned"})")); }),
                 R"(IpfsFile: no variant matches "runtimeType" "pinned")");
    }

    void uploadedFileFromJsonIgnoresTheRuntimeType()
    {
        // UploadedFile::fromJson reads only its own fields, so a wrong tag or a missing
        // runtimeType does not change the result.
        Json map = storedFile().toJson();
        map["runtimeType"] = "uploading";
        QCOMPARE(UploadedFile::fromJson(map), storedFile());
        map.erase("runtimeType");
        QCOMPARE(UploadedFile::fromJson(map), storedFile());
    }

    // getIpfsFileFromMap picks the variant by field presence. A non-null cid gives the stored
    // variant (index 0), whatever runtimeType says. Otherwise a non-null encryptedFilepath gives
    // uploading (2), unless runtimeType is "failed" (3). Otherwise runtimeType decides.
    void getIpfsFileFromMapChoosesByCidThenEncryptedPath_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<int>("variant");
        QTest::newRow("cid wins over runtimeType")
            << R"({"runtimeType":"uploading","reqId":"r","hash":"h","salt":"s","cid":"c","fileSizeBytes":1,)"
               R"("requestedAt":2,"fullpath":"p","encryptedFilepath":"e","singleHash":"x","encryptedTempFile":"t"})"
            << 0;
        QTest::newRow("null cid and encrypted path: an upload under way")
            << R"({"cid":null,"reqId":"r","fullpath":"p","encryptedFilepath":"e","singleHash":"x","hash":"h",)"
               R"("salt":"s","encryptedTempFile":"t"})"
            << 2;
        // Here runtimeType says "processing", but because encryptedFilepath is present the record
        // is read as uploading.
        QTest::newRow("an upload under way whatever other runtimeType it names")
            << R"({"runtimeType":"processing","reqId":"r","fullpath":"p","encryptedFilepath":"e","singleHash":"x",)"
               R"("hash":"h","salt":"s","encryptedTempFile":"t"})"
            << 2;
        QTest::newRow("a failed upload stays failed")
            << R"({"runtimeType":"failed","reqId":"r","fullpath":"p","encryptedFilepath":"e","singleHash":"x",)"
               R"("hash":"h","salt":"s","encryptedTempFile":"t"})"
            << 3;
        // A null cid and a null encryptedFilepath count as absent, so runtimeType decides and the
        // result is processing (1).
        QTest::newRow("no cid, null encrypted path: by runtimeType")
            << R"({"runtimeType":"processing","cid":null,"encryptedFilepath":null,"reqId":"r","fullpath":"p",)"
               R"("salt":"s"})"
            << 1;
        QTest::newRow("no cid, no encrypted path: by runtimeType")
            << R"({"runtimeType":"processing","reqId":"r","fullpath":"p","salt":"s"})" << 1;
    }
    void getIpfsFileFromMapChoosesByCidThenEncryptedPath()
    {
        QFETCH(QString, map);
        QFETCH(int, variant);
        QCOMPARE(int(getIpfsFileFromMap(Json::parse(map.toStdString())).variant().index()), variant);
    }

    void getIpfsFileFromMapWithoutCidPathOrRuntimeTypeFails()
    {
        // With no cid, no encrypted path and no runtimeType, the error is the same TypeError that
        // fromJson raises. A JSON null at the top level is refused as not being a map.
        QCOMPARE(
            thrownMessage<TypeError>([] { getIpfsFileFromMap(json(R"({"reqId":"r","fullpath":"p","salt":"s"})")); }),
            R"(IpfsFile: "runtimeType" must be a text, but is absent)");
        QCOMPARE(thrownMessage<TypeError>([] { getIpfsFileFromMap(json("null")); }),
                 "IpfsFile needs a map, but got null");
    }

    void queriesByVariant()
    {
        const QList<IpfsFile> all = samples();
        // Expected answers for each variant, indexed as in samples(). Processing and uploading
        // count as loading, only processing counts as hashing, and only the stored variant has a
        // cid.
        const QList<bool> loading{false, true, true, false};
        const QList<bool> hashing{false, true, false, false};
        const QList<bool> withCid{true, false, false, false};
        const QStringList status{"confirmed", "initiated", "pending", "error"};
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(isIpfsFileLoading(all[i]), loading[i]);
            QCOMPARE(isIpfsFileHashing(all[i]), hashing[i]);
            QCOMPARE(isCidIpfsFile(all[i]), withCid[i]);
            QCOMPARE(ipfsFileStatusToString(all[i]), status[i]);
            // Only the stored variant yields a cid, hash, size and date; all the others give
            // std::nullopt.
            QCOMPARE(getCidFromIpfsFile(all[i]), i == 0 ? std::optional<QString>("QmCid") : std::nullopt);
            QCOMPARE(getHashFromIpfsFile(all[i]), i == 0 ? std::optional<QString>("HASH") : std::nullopt);
            QCOMPARE(getFileByteSizeFromIpfsFile(all[i]), i == 0 ? std::optional<qint64>(2048) : std::nullopt);
            QCOMPARE(getDateFromIpfsFile(all[i]).has_value(), i == 0);
        }
    }

    void theDateIsLocalTimeOfTheMilliseconds()
    {
        const QDateTime date = *getDateFromIpfsFile(storedFile());
        QCOMPARE(date.timeSpec(), Qt::LocalTime);
        // The date is in local time and keeps the exact millisecond count, 123 milliseconds
        // included.
        QCOMPARE(date.toMSecsSinceEpoch(), 1700000000123);
    }

    void datesBeyondTheRangeFail_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("fails");
        // Boundary rows: both extremes convert, but one millisecond past either end throws
        // RangeError, and so does the most negative qint64.
        QTest::newRow("latest") << qint64(8'640'000'000'000'000) << false;
        QTest::newRow("earliest") << qint64(-8'640'000'000'000'000) << false;
        QTest::newRow("one after") << qint64(8'640'000'000'000'001) << true;
        QTest::newRow("one before") << qint64(-8'640'000'000'000'001) << true;
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << true;
    }
    void datesBeyondTheRangeFail()
    {
        QFETCH(qint64, ms);
        QFETCH(bool, fails);
        // Only requestedAt matters for getDateFromIpfsFile, so the other fields keep their default
        // values.
        UploadedFile::Fields f{.reqId = "r", .requestedAt = ms};
        const IpfsFile file = UploadedFile(f);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(RangeError, getDateFromIpfsFile(file));
        } else {
            QCOMPARE(getDateFromIpfsFile(file)->toMSecsSinceEpoch(), ms);
        }
    }

    void localPathRecord()
    {
        // LocalDBFullpath is keyed "fullPath", with a capital P, unlike IpfsFile's "fullpath". Its
        // errors use the same "Record: key must be ..." format.
        const LocalDBFullpath path({.cid = "QmC", .fullPath = "/home/ana/old.txt"});
        QCOMPARE(path.toString(), "LocalDBFullpath(cid: QmC, fullPath: /home/ana/old.txt)");
        QCOMPARE(jsonText(path.toJson()), R"({"cid":"QmC","fullPath":"/home/ana/old.txt"})");
        QCOMPARE(LocalDBFullpath::fromJson(path.toJson()), path);
        // An empty fullPath counts as a different value, not as a missing one.
        QVERIFY(!(LocalDBFullpath({.cid = "QmC", .fullPath = ""}) == path));
        QCOMPARE(qHash(LocalDBFullpath::fromJson(path.toJson())), qHash(path));
        QCOMPARE(thrownMessage<TypeError>([] { LocalDBFullpath::fromJson(json(R"({"cid":"QmC"})")); }),
                 R"(LocalDBFullpath: "fullPath" must be a text, but is absent)");
        QCOMPARE(thrownMessage<TypeError>([] { LocalDBFullpath::fromJson(json(R"({"fullPath":"/p","cid":3})")); }),
                 R"(LocalDBFullpath: "cid" must be a text, but is an integer)");
    }

    void newReqIdsAreDistinctVersion4Uuids()
    {
        ProviderContainer container;
        // The container hands back the generator, and each call returns a new id.
        const ReqIdGenerator& next = container.read(newReqIdProvider);
        // The pattern requires lowercase hex in 8-4-4-4-12 groups, a version digit of 4, and a
        // first digit of 8, 9, a or b in the fourth group. It is static, so it is compiled only
        // once.
        static const QRegularExpression v4(
            QStringLiteral("\\A[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\z"));
        QSet<QString> seen;
        for (int i = 0; i < 100; ++i) {
            const QString id = next();
            QCOMPARE(id.size(), 36);
            QVERIFY2(v4.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // A hundred ids inserted into a set leave a hundred entries, so no id repeated.
        QCOMPARE(seen.size(), 100);
    }
};

// A GUI-less main is enough for these tests. The .moc include supports the Q_OBJECT class defined
// in this file.
QTEST_GUILESS_MAIN(IpfsFileTest)
#include "test_ipfs_file.moc"
