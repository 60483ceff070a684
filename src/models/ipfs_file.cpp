/*
 * Converts each upload-pipeline variant to and from JSON, hands IpfsFile's shared accessors to
 * whichever variant it holds, and answers queries that pull stored-file values out of an IpfsFile.
 * Each variant's toJson writes its fields plus a "runtimeType" tag. IpfsFile::fromJson reads that
 * tag to pick the variant, while the per-variant fromJson ignore it. getIpfsFileFromMap instead
 * picks the variant from which keys are present, for maps that may lack the tag. Each query
 * answers nothing or false for every variant but the ones it names.
 */
#include "models/ipfs_file.h"

#include "utils/exceptions.h"

namespace vandrel {

// ----- the variants -------------------------------------------------------------------------

namespace {

// The variant's fields, then "runtimeType".
template <typename Fields>
Json jsonWithType(const Fields& fields, const char* runtimeType)
{
    Json json = jsonOf(fields);
    json["runtimeType"] = runtimeType;
    return json;
}

} // namespace

UploadedFile UploadedFile::fromJson(const Json& map)
{
    return UploadedFile(readFields<Fields>(map, u"UploadedFile"));
}

Json UploadedFile::toJson() const
{
    return jsonWithType(f_.unpacked(), "default");
}

ProcessingFile ProcessingFile::fromJson(const Json& map)
{
    return ProcessingFile(readFields<Fields>(map, u"ProcessingFile"));
}

Json ProcessingFile::toJson() const
{
    return jsonWithType(f_.unpacked(), "processing");
}

// Kind supplies the record name used when reading and the tag written on output. This lets
// UploadingFile and FailedUpload share one body yet round-trip to different tags.
template <typename Kind>
UploadRecord<Kind> UploadRecord<Kind>::fromJson(const Json& map)
{
    return UploadRecord(readFields<Fields>(map, Kind::recordName));
}

template <typename Kind>
Json UploadRecord<Kind>::toJson() const
{
    return jsonWithType(f_.unpacked(), Kind::runtimeType);
}

// The template's member definitions live only in this file. These instantiations emit them for
// both kinds, so the extern declarations other files use have something to link to.
template class UploadRecord<UploadingKind>;
template class UploadRecord<FailedKind>;

// ----- IpfsFile -----------------------------------------------------------------------------

QString IpfsFile::reqId() const
{
    return std::visit([](const auto& file) { return file.reqId(); }, variant());
}

QString IpfsFile::fullpath() const
{
    return std::visit([](const auto& file) { return file.fullpath(); }, variant());
}

QString IpfsFile::salt() const
{
    return std::visit([](const auto& file) { return file.salt(); }, variant());
}

// The explicit reference return type stops the lambda from returning a copy. The result therefore
// points into the held variant and stays valid while this IpfsFile lives unchanged.
const std::optional<QString>& IpfsFile::encryptionCorrespondingPubkey() const
{
    return std::visit(
        [](const auto& file) -> const std::optional<QString>& { return file.encryptionCorrespondingPubkey(); },
        variant());
}

// Every variant's Changes has fullpath, so only that is forwarded and the variant kind is kept.
// UploadedFile's encryptedFilepath cannot be changed through IpfsFile::Changes.
IpfsFile IpfsFile::copyWith(const Changes& changes) const
{
    return std::visit([&](const auto& file) { return IpfsFile(file.copyWith({.fullpath = changes.fullpath})); },
                      variant());
}

IpfsFile IpfsFile::fromJson(const Json& map)
{
    // The tag is read before any variant field, so a map with a bad tag fails on the tag alone.
    const QString runtimeType = JsonFields(map, u"IpfsFile").text("runtimeType");
    if (runtimeType == u"default") return UploadedFile::fromJson(map);
    if (runtimeType == u"processing") return ProcessingFile::fromJson(map);
    if (runtimeType == u"uploading") return UploadingFile::fromJson(map);
    if (runtimeType == u"failed") return FailedUpload::fromJson(map);
    throw FormatError(QStringLiteral("IpfsFile: no variant matches \"runtimeType\" \"%1\"").arg(runtimeType));
}

Json IpfsFile::toJson() const
{
    return std::visit([](const auto& file) { return file.toJson(); }, variant());
}

// ----- queries ------------------------------------------------------------------------------

bool isIpfsFileLoading(const IpfsFile& file)
{
    // Failed and stored files do not count as loading.
    return std::holds_alternative<ProcessingFile>(file.variant()) ||
           std::holds_alternative<UploadingFile>(file.variant());
}

bool isIpfsFileHashing(const IpfsFile& file)
{
    return std::holds_alternative<ProcessingFile>(file.variant());
}

bool isCidIpfsFile(const IpfsFile& file)
{
    return std::holds_alternative<UploadedFile>(file.variant());
}

std::optional<QString> getCidFromIpfsFile(const IpfsFile& file)
{
    // get_if gives null for the other three variants, so they yield nullopt instead of throwing.
    const auto* stored = std::get_if<UploadedFile>(&file.variant());
    return stored ? std::optional(stored->cid()) : std::nullopt;
}

std::optional<QString> getHashFromIpfsFile(const IpfsFile& file)
{
    const auto* stored = std::get_if<UploadedFile>(&file.variant());
    return stored ? std::optional(stored->hash()) : std::nullopt;
}

std::optional<qint64> getFileByteSizeFromIpfsFile(const IpfsFile& file)
{
    const auto* stored = std::get_if<UploadedFile>(&file.variant());
    return stored ? std::optional(stored->fileSizeBytes()) : std::nullopt;
}

std::optional<QDateTime> getDateFromIpfsFile(const IpfsFile& file)
{
    const auto* stored = std::get_if<UploadedFile>(&file.variant());
    if (!stored) return std::nullopt;
    constexpr qint64 kMaxMillisecondsFromEpoch = 8'640'000'000'000'000;
    const qint64 ms = stored->requestedAt();
    // For example, requestedAt 1,000 gives one second past the epoch in local time, while
    // 8,640,000,000,000,001 throws.
    if (ms > kMaxMillisecondsFromEpoch || ms < -kMaxMillisecondsFromEpoch)
        throw RangeError(QStringLiteral("Date-time out of range: %1 ms from the epoch").arg(ms));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

QString ipfsFileStatusToString(const IpfsFile& file)
{
    return file.map([](const UploadedFile&) { return QStringLiteral("confirmed"); },
                    [](const ProcessingFile&) { return QStringLiteral("initiated"); },
                    [](const UploadingFile&) { return QStringLiteral("pending"); },
                    [](const FailedUpload&) { return QStringLiteral("error"); });
}

IpfsFile getIpfsFileFromMap(const Json& map)
{
    const JsonFields fields(map, u"IpfsFile");
    // An absent key and a JSON null count alike.
    const auto isNull = [&](const char* key) {
        const Json* value = fields.find(key);
        return !value || value->is_null();
    };
    // A non-null cid wins over every other key, even a "runtimeType" of "failed". For example,
    // {"cid": null, "encryptedFilepath": "e", "runtimeType": "failed"} skips this line and reaches
    // FailedUpload below. With "uploading" as the tag, the same map gives UploadingFile.
    if (!isNull("cid")) return UploadedFile::fromJson(map);
    // Without an encrypted path there are no upload keys to judge by, so the tag decides, with
    // fromJson's errors.
    if (isNull("encryptedFilepath")) return IpfsFile::fromJson(map);
    // A failed upload has the same keys as one under way; a map that says it failed stays failed
    // rather than showing as pending for ever.
    const Json* runtimeType = fields.find("runtimeType");
    if (runtimeType && *runtimeType == "failed") return FailedUpload::fromJson(map);
    return UploadingFile::fromJson(map);
}

} // namespace vandrel
