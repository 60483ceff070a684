#include "models/ipfs_file.h"

#include "utils/exceptions.h"

namespace vandrel {

// ----- UploadedFile -------------------------------------------------------------------------

UploadedFile UploadedFile::copyWith(const Changes& changes) const
{
    Fields f = f_;
    f.fullpath = changes.fullpath.value_or(f_.fullpath);
    f.encryptedFilepath = changes.encryptedFilepath.value_or(f_.encryptedFilepath);
    return UploadedFile(std::move(f));
}

UploadedFile UploadedFile::fromJson(const Json& map)
{
    const JsonFields fields(map, u"UploadedFile");
    return UploadedFile({
        .reqId = fields.text("reqId"),
        .hash = fields.text("hash"),
        .salt = fields.text("salt"),
        .cid = fields.text("cid"),
        .fileSizeBytes = fields.integer("fileSizeBytes"),
        .requestedAt = fields.integer("requestedAt"),
        .fullpath = fields.text("fullpath"),
        .encryptedFilepath = fields.text("encryptedFilepath"),
        .encryptionCorrespondingPubkey = fields.optionalText("encryptionCorrespondingPubkey"),
    });
}

Json UploadedFile::toJson() const
{
    Json json = Json::object();
    json["reqId"] = jsonOf(f_.reqId);
    json["hash"] = jsonOf(f_.hash);
    json["salt"] = jsonOf(f_.salt);
    json["cid"] = jsonOf(f_.cid);
    json["fileSizeBytes"] = f_.fileSizeBytes;
    json["requestedAt"] = f_.requestedAt;
    json["fullpath"] = jsonOf(f_.fullpath);
    json["encryptedFilepath"] = jsonOf(f_.encryptedFilepath);
    json["encryptionCorrespondingPubkey"] = jsonOf(f_.encryptionCorrespondingPubkey);
    json["runtimeType"] = "default";
    return json;
}

QString UploadedFile::toString() const
{
    return recordText(u"IpfsFile", {
                                       {u"reqId", f_.reqId},
                                       {u"hash", f_.hash},
                                       {u"salt", f_.salt},
                                       {u"cid", f_.cid},
                                       {u"fileSizeBytes", textOf(f_.fileSizeBytes)},
                                       {u"requestedAt", textOf(f_.requestedAt)},
                                       {u"fullpath", f_.fullpath},
                                       {u"encryptedFilepath", f_.encryptedFilepath},
                                       {u"encryptionCorrespondingPubkey", textOf(f_.encryptionCorrespondingPubkey)},
                                   });
}

size_t qHash(const UploadedFile& file, size_t seed)
{
    seed = qHashMulti(seed, file.reqId(), file.hash(), file.salt(), file.cid(), file.fileSizeBytes(),
                      file.requestedAt(), file.fullpath(), file.encryptedFilepath());
    return hashOptional(file.encryptionCorrespondingPubkey(), seed);
}

// ----- ProcessingFile -----------------------------------------------------------------------

ProcessingFile ProcessingFile::copyWith(const Changes& changes) const
{
    return ProcessingFile({.reqId = f_.reqId,
                           .fullpath = changes.fullpath.value_or(f_.fullpath),
                           .salt = f_.salt,
                           .encryptionCorrespondingPubkey = f_.encryptionCorrespondingPubkey});
}

ProcessingFile ProcessingFile::fromJson(const Json& map)
{
    const JsonFields fields(map, u"ProcessingFile");
    return ProcessingFile({
        .reqId = fields.text("reqId"),
        .fullpath = fields.text("fullpath"),
        .salt = fields.text("salt"),
        .encryptionCorrespondingPubkey = fields.optionalText("encryptionCorrespondingPubkey"),
    });
}

Json ProcessingFile::toJson() const
{
    Json json = Json::object();
    json["reqId"] = jsonOf(f_.reqId);
    json["fullpath"] = jsonOf(f_.fullpath);
    json["salt"] = jsonOf(f_.salt);
    json["encryptionCorrespondingPubkey"] = jsonOf(f_.encryptionCorrespondingPubkey);
    json["runtimeType"] = "processing";
    return json;
}

QString ProcessingFile::toString() const
{
    return recordText(u"IpfsFile.processing",
                      {
                          {u"reqId", f_.reqId},
                          {u"fullpath", f_.fullpath},
                          {u"salt", f_.salt},
                          {u"encryptionCorrespondingPubkey", textOf(f_.encryptionCorrespondingPubkey)},
                      });
}

size_t qHash(const ProcessingFile& file, size_t seed)
{
    return hashOptional(file.encryptionCorrespondingPubkey(),
                        qHashMulti(seed, file.reqId(), file.fullpath(), file.salt()));
}

// ----- UploadingFile and FailedUpload -------------------------------------------------------

template <typename Kind>
UploadRecord<Kind> UploadRecord<Kind>::copyWith(const Changes& changes) const
{
    Fields f = f_;
    f.fullpath = changes.fullpath.value_or(f_.fullpath);
    return UploadRecord(std::move(f));
}

template <typename Kind>
UploadRecord<Kind> UploadRecord<Kind>::fromJson(const Json& map)
{
    const JsonFields fields(map, Kind::recordName);
    return UploadRecord({
        .reqId = fields.text("reqId"),
        .fullpath = fields.text("fullpath"),
        .encryptedFilepath = fields.text("encryptedFilepath"),
        .singleHash = fields.text("singleHash"),
        .hash = fields.text("hash"),
        .salt = fields.text("salt"),
        .encryptedTempFile = fields.text("encryptedTempFile"),
        .encryptionCorrespondingPubkey = fields.optionalText("encryptionCorrespondingPubkey"),
    });
}

template <typename Kind>
Json UploadRecord<Kind>::toJson() const
{
    Json json = Json::object();
    json["reqId"] = jsonOf(f_.reqId);
    json["fullpath"] = jsonOf(f_.fullpath);
    json["encryptedFilepath"] = jsonOf(f_.encryptedFilepath);
    json["singleHash"] = jsonOf(f_.singleHash);
    json["hash"] = jsonOf(f_.hash);
    json["salt"] = jsonOf(f_.salt);
    json["encryptedTempFile"] = jsonOf(f_.encryptedTempFile);
    json["encryptionCorrespondingPubkey"] = jsonOf(f_.encryptionCorrespondingPubkey);
    json["runtimeType"] = Kind::runtimeType;
    return json;
}

template <typename Kind>
QString UploadRecord<Kind>::toString() const
{
    return recordText(Kind::textName, {
                                          {u"reqId", f_.reqId},
                                          {u"fullpath", f_.fullpath},
                                          {u"encryptedFilepath", f_.encryptedFilepath},
                                          {u"singleHash", f_.singleHash},
                                          {u"hash", f_.hash},
                                          {u"salt", f_.salt},
                                          {u"encryptedTempFile", f_.encryptedTempFile},
                                          {u"encryptionCorrespondingPubkey", textOf(f_.encryptionCorrespondingPubkey)},
                                      });
}

template <typename Kind>
size_t UploadRecord<Kind>::hashUploadFields(const Fields& f, size_t seed)
{
    seed =
        qHashMulti(seed, f.reqId, f.fullpath, f.encryptedFilepath, f.singleHash, f.hash, f.salt, f.encryptedTempFile);
    return hashOptional(f.encryptionCorrespondingPubkey, seed);
}

template class UploadRecord<UploadingKind>;
template class UploadRecord<FailedKind>;

// ----- IpfsFile -----------------------------------------------------------------------------

const QString& IpfsFile::reqId() const
{
    return std::visit([](const auto& file) -> const QString& { return file.reqId(); }, variant());
}

const QString& IpfsFile::fullpath() const
{
    return std::visit([](const auto& file) -> const QString& { return file.fullpath(); }, variant());
}

const QString& IpfsFile::salt() const
{
    return std::visit([](const auto& file) -> const QString& { return file.salt(); }, variant());
}

const std::optional<QString>& IpfsFile::encryptionCorrespondingPubkey() const
{
    return std::visit(
        [](const auto& file) -> const std::optional<QString>& { return file.encryptionCorrespondingPubkey(); },
        variant());
}

IpfsFile IpfsFile::copyWith(const Changes& changes) const
{
    return std::visit([&](const auto& file) { return IpfsFile(file.copyWith({.fullpath = changes.fullpath})); },
                      variant());
}

IpfsFile IpfsFile::fromJson(const Json& map)
{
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
    const auto isNull = [&](const char* key) {
        const Json* value = fields.find(key);
        return !value || value->is_null();
    };
    if (!isNull("cid")) return UploadedFile::fromJson(map);
    if (isNull("encryptedFilepath")) return IpfsFile::fromJson(map);
    // A failed upload has the same keys as one under way; a map that says it failed stays failed
    // rather than showing as pending for ever.
    const Json* runtimeType = fields.find("runtimeType");
    if (runtimeType && *runtimeType == "failed") return FailedUpload::fromJson(map);
    return UploadingFile::fromJson(map);
}

} // namespace vandrel
