#pragma once

// The record of one vault file on its way through the upload pipeline and after it.

#include "models/packed_fields.h"
#include "models/record_support.h"
#include "models/union.h"

#include <QDateTime>
#include <QHashFunctions>

namespace vandrel {

// The fields of a stored file. They stand before its class, not in it: the class is laid out
// from their list, which must be whole by then.
struct UploadedChanges {
    std::optional<QString> fullpath{};
    std::optional<QString> encryptedFilepath{};
};

struct UploadedFields {
    QString reqId{};
    // The hash as the backend records it; it names the decrypted copy and is the legacy IV label.
    QString hash{};
    QString salt{};
    QString cid{};
    qint64 fileSizeBytes = 0;
    // Milliseconds since the epoch.
    qint64 requestedAt = 0;
    QString fullpath{};
    QString encryptedFilepath{};
    std::optional<QString> encryptionCorrespondingPubkey{};

    static constexpr auto list()
    {
        return std::tuple{
            field(&UploadedFields::reqId, "reqId"),
            field(&UploadedFields::hash, "hash"),
            field(&UploadedFields::salt, "salt"),
            field(&UploadedFields::cid, "cid"),
            field(&UploadedFields::fileSizeBytes, "fileSizeBytes"),
            field(&UploadedFields::requestedAt, "requestedAt"),
            field(&UploadedFields::fullpath, "fullpath", &UploadedChanges::fullpath),
            field(&UploadedFields::encryptedFilepath, "encryptedFilepath", &UploadedChanges::encryptedFilepath),
            field(&UploadedFields::encryptionCorrespondingPubkey, "encryptionCorrespondingPubkey"),
        };
    }
};

// A stored file: the backend holds it encrypted under its cid. JSON "runtimeType": "default".
class UploadedFile {
public:
    using Fields = UploadedFields;
    using Changes = UploadedChanges;

    explicit UploadedFile(Fields fields) : f_(std::move(fields)) {}

    QString reqId() const { return f_.get<&Fields::reqId>(); }
    QString hash() const { return f_.get<&Fields::hash>(); }
    QString salt() const { return f_.get<&Fields::salt>(); }
    QString cid() const { return f_.get<&Fields::cid>(); }
    qint64 fileSizeBytes() const { return f_.get<&Fields::fileSizeBytes>(); }
    qint64 requestedAt() const { return f_.get<&Fields::requestedAt>(); }
    QString fullpath() const { return f_.get<&Fields::fullpath>(); }
    QString encryptedFilepath() const { return f_.get<&Fields::encryptedFilepath>(); }
    const std::optional<QString>& encryptionCorrespondingPubkey() const
    {
        return f_.get<&Fields::encryptionCorrespondingPubkey>();
    }

    UploadedFile copyWith(const Changes& changes) const { return UploadedFile(changedFields(f_.unpacked(), changes)); }
    // Reads the fields without looking at "runtimeType" (the backend's upload results carry none).
    static UploadedFile fromJson(const Json& map);
    Json toJson() const;
    QString toString() const { return recordText(u"IpfsFile", f_.unpacked()); }

    friend bool operator==(const UploadedFile& a, const UploadedFile& b) { return a.f_ == b.f_; }
    friend size_t qHash(const UploadedFile& file, size_t seed = 0) { return qHash(file.f_, seed); }

private:
    PackedFields<Fields> f_;
};

// The fields of a file being hashed.
struct ProcessingChanges {
    std::optional<QString> fullpath{};
};

struct ProcessingFields {
    QString reqId{};
    QString fullpath{};
    QString salt{};
    std::optional<QString> encryptionCorrespondingPubkey{};

    static constexpr auto list()
    {
        return std::tuple{
            field(&ProcessingFields::reqId, "reqId"),
            field(&ProcessingFields::fullpath, "fullpath", &ProcessingChanges::fullpath),
            field(&ProcessingFields::salt, "salt"),
            field(&ProcessingFields::encryptionCorrespondingPubkey, "encryptionCorrespondingPubkey"),
        };
    }
};

// A file being hashed. JSON "runtimeType": "processing".
class ProcessingFile {
public:
    using Fields = ProcessingFields;
    using Changes = ProcessingChanges;

    explicit ProcessingFile(Fields fields) : f_(std::move(fields)) {}

    QString reqId() const { return f_.get<&Fields::reqId>(); }
    QString fullpath() const { return f_.get<&Fields::fullpath>(); }
    QString salt() const { return f_.get<&Fields::salt>(); }
    const std::optional<QString>& encryptionCorrespondingPubkey() const
    {
        return f_.get<&Fields::encryptionCorrespondingPubkey>();
    }

    ProcessingFile copyWith(const Changes& changes) const
    {
        return ProcessingFile(changedFields(f_.unpacked(), changes));
    }
    static ProcessingFile fromJson(const Json& map);
    Json toJson() const;
    QString toString() const { return recordText(u"IpfsFile.processing", f_.unpacked()); }

    friend bool operator==(const ProcessingFile& a, const ProcessingFile& b) { return a.f_ == b.f_; }
    friend size_t qHash(const ProcessingFile& file, size_t seed = 0) { return qHash(file.f_, seed); }

private:
    PackedFields<Fields> f_;
};

struct UploadChanges {
    std::optional<QString> fullpath{};
};

// The fields of a file being uploaded, and of one whose upload failed.
struct UploadFields {
    QString reqId{};
    QString fullpath{};
    QString encryptedFilepath{};
    QString singleHash{};
    QString hash{};
    QString salt{};
    QString encryptedTempFile{};
    std::optional<QString> encryptionCorrespondingPubkey{};

    static constexpr auto list()
    {
        return std::tuple{
            field(&UploadFields::reqId, "reqId"),
            field(&UploadFields::fullpath, "fullpath", &UploadChanges::fullpath),
            field(&UploadFields::encryptedFilepath, "encryptedFilepath"),
            field(&UploadFields::singleHash, "singleHash"),
            field(&UploadFields::hash, "hash"),
            field(&UploadFields::salt, "salt"),
            field(&UploadFields::encryptedTempFile, "encryptedTempFile"),
            field(&UploadFields::encryptionCorrespondingPubkey, "encryptionCorrespondingPubkey"),
        };
    }
};

// UploadingFile and FailedUpload: the same fields, told apart by Kind.
template <typename Kind>
class UploadRecord {
public:
    using Fields = UploadFields;
    using Changes = UploadChanges;

    explicit UploadRecord(Fields fields) : f_(std::move(fields)) {}

    QString reqId() const { return f_.get<&Fields::reqId>(); }
    QString fullpath() const { return f_.get<&Fields::fullpath>(); }
    QString encryptedFilepath() const { return f_.get<&Fields::encryptedFilepath>(); }
    QString singleHash() const { return f_.get<&Fields::singleHash>(); }
    QString hash() const { return f_.get<&Fields::hash>(); }
    QString salt() const { return f_.get<&Fields::salt>(); }
    QString encryptedTempFile() const { return f_.get<&Fields::encryptedTempFile>(); }
    const std::optional<QString>& encryptionCorrespondingPubkey() const
    {
        return f_.get<&Fields::encryptionCorrespondingPubkey>();
    }
    // All fields, to carry an upload over into the other kind.
    Fields fields() const { return f_.unpacked(); }

    UploadRecord copyWith(const Changes& changes) const { return UploadRecord(changedFields(f_.unpacked(), changes)); }
    // Reads the fields without looking at "runtimeType".
    static UploadRecord fromJson(const Json& map);
    Json toJson() const;
    QString toString() const { return recordText(Kind::textName, f_.unpacked()); }

    friend bool operator==(const UploadRecord& a, const UploadRecord& b) { return a.f_ == b.f_; }
    friend size_t qHash(const UploadRecord& file, size_t seed = 0) { return qHash(file.f_, seed); }

private:
    PackedFields<Fields> f_;
};

struct UploadingKind {
    static constexpr const char* runtimeType = "uploading";
    static constexpr QStringView recordName = u"UploadingFile";
    static constexpr QStringView textName = u"IpfsFile.uploading";
};
struct FailedKind {
    static constexpr const char* runtimeType = "failed";
    static constexpr QStringView recordName = u"FailedUpload";
    static constexpr QStringView textName = u"IpfsFile.failed";
};

// A file being uploaded. JSON "runtimeType": "uploading".
using UploadingFile = UploadRecord<UploadingKind>;
// An upload the backend reported as failed. JSON "runtimeType": "failed".
using FailedUpload = UploadRecord<FailedKind>;

extern template class UploadRecord<UploadingKind>;
extern template class UploadRecord<FailedKind>;

// The file list holds 100,000 of these: a record is its packed fields and nothing more.
static_assert(sizeof(UploadedFile) == sizeof(PackedFields<UploadedFile::Fields>));
static_assert(sizeof(ProcessingFile) == sizeof(PackedFields<ProcessingFile::Fields>));
static_assert(sizeof(UploadingFile) == sizeof(PackedFields<UploadFields>) &&
              sizeof(FailedUpload) == sizeof(PackedFields<UploadFields>));

// One vault file: stored, being hashed, being uploaded, or failed.
class IpfsFile : public Union<UploadedFile, ProcessingFile, UploadingFile, FailedUpload> {
public:
    using Union::Union;

    template <typename R>
    struct Handlers {
        std::function<R(const UploadedFile&)> uploaded{};
        std::function<R(const ProcessingFile&)> processing{};
        std::function<R(const UploadingFile&)> uploading{};
        std::function<R(const FailedUpload&)> failed{};
    };
    // map(uploaded, processing, uploading, failed) comes from Union.
    template <typename R>
    R maybeMap(const Handlers<R>& handlers, const std::function<R()>& orElse) const
    {
        return maybeMapWith<R>({handlers.uploaded, handlers.processing, handlers.uploading, handlers.failed}, orElse);
    }

    // The fields that every variant has.
    QString reqId() const;
    QString fullpath() const;
    QString salt() const;
    const std::optional<QString>& encryptionCorrespondingPubkey() const;

    struct Changes {
        std::optional<QString> fullpath{};
    };
    IpfsFile copyWith(const Changes& changes) const;

    // Chooses the variant by "runtimeType": a text that must be "default", "processing",
    // "uploading" or "failed". Absent or not a text: TypeError; another word: FormatError.
    static IpfsFile fromJson(const Json& map);
    // The variant's fields, then "runtimeType".
    Json toJson() const;
};

// ----- queries ------------------------------------------------------------------------------

bool isIpfsFileLoading(const IpfsFile& file); // processing or uploading
bool isIpfsFileHashing(const IpfsFile& file); // processing
bool isCidIpfsFile(const IpfsFile& file);     // stored
// The stored file's values; nothing for the other variants.
std::optional<QString> getCidFromIpfsFile(const IpfsFile& file);
std::optional<QString> getHashFromIpfsFile(const IpfsFile& file);
std::optional<qint64> getFileByteSizeFromIpfsFile(const IpfsFile& file);
// requestedAt as a local date-time; RangeError beyond 8,640,000,000,000,000 ms either way.
std::optional<QDateTime> getDateFromIpfsFile(const IpfsFile& file);
// "confirmed", "initiated", "pending" or "error".
QString ipfsFileStatusToString(const IpfsFile& file);

// A backend transaction map or a stored map: a non-null "cid" reads a stored file; else a null
// or absent "encryptedFilepath" reads by "runtimeType"; else an upload under way, or a failed
// upload when "runtimeType" says "failed".
IpfsFile getIpfsFileFromMap(const Json& map);

} // namespace vandrel
