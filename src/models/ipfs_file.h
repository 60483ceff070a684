#pragma once

// The record of one vault file on its way through the upload pipeline and after it.

#include "models/record_support.h"
#include "models/union.h"

#include <QDateTime>
#include <QHashFunctions>

namespace vandrel {

// A stored file: the backend holds it encrypted under its cid. JSON "runtimeType": "default".
class UploadedFile {
public:
    struct Fields {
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
                field(&Fields::reqId, "reqId"),
                field(&Fields::hash, "hash"),
                field(&Fields::salt, "salt"),
                field(&Fields::cid, "cid"),
                field(&Fields::fileSizeBytes, "fileSizeBytes"),
                field(&Fields::requestedAt, "requestedAt"),
                field(&Fields::fullpath, "fullpath", &Changes::fullpath),
                field(&Fields::encryptedFilepath, "encryptedFilepath", &Changes::encryptedFilepath),
                field(&Fields::encryptionCorrespondingPubkey, "encryptionCorrespondingPubkey"),
            };
        }
    };
    struct Changes {
        std::optional<QString> fullpath{};
        std::optional<QString> encryptedFilepath{};
    };

    explicit UploadedFile(Fields fields) : f_(std::move(fields)) {}

    const QString& reqId() const { return f_.reqId; }
    const QString& hash() const { return f_.hash; }
    const QString& salt() const { return f_.salt; }
    const QString& cid() const { return f_.cid; }
    qint64 fileSizeBytes() const { return f_.fileSizeBytes; }
    qint64 requestedAt() const { return f_.requestedAt; }
    const QString& fullpath() const { return f_.fullpath; }
    const QString& encryptedFilepath() const { return f_.encryptedFilepath; }
    const std::optional<QString>& encryptionCorrespondingPubkey() const { return f_.encryptionCorrespondingPubkey; }

    UploadedFile copyWith(const Changes& changes) const { return UploadedFile(changedFields(f_, changes)); }
    // Reads the fields without looking at "runtimeType" (the backend's upload results carry none).
    static UploadedFile fromJson(const Json& map);
    Json toJson() const;
    QString toString() const { return recordText(u"IpfsFile", f_); }

    friend bool operator==(const UploadedFile& a, const UploadedFile& b) { return a.f_ == b.f_; }
    friend size_t qHash(const UploadedFile& file, size_t seed = 0) { return qHash(file.f_, seed); }

private:
    Fields f_;
};

// A file being hashed. JSON "runtimeType": "processing".
class ProcessingFile {
public:
    struct Fields {
        QString reqId{};
        QString fullpath{};
        QString salt{};
        std::optional<QString> encryptionCorrespondingPubkey{};

        static constexpr auto list()
        {
            return std::tuple{
                field(&Fields::reqId, "reqId"),
                field(&Fields::fullpath, "fullpath", &Changes::fullpath),
                field(&Fields::salt, "salt"),
                field(&Fields::encryptionCorrespondingPubkey, "encryptionCorrespondingPubkey"),
            };
        }
    };
    struct Changes {
        std::optional<QString> fullpath{};
    };

    explicit ProcessingFile(Fields fields) : f_(std::move(fields)) {}

    const QString& reqId() const { return f_.reqId; }
    const QString& fullpath() const { return f_.fullpath; }
    const QString& salt() const { return f_.salt; }
    const std::optional<QString>& encryptionCorrespondingPubkey() const { return f_.encryptionCorrespondingPubkey; }

    ProcessingFile copyWith(const Changes& changes) const { return ProcessingFile(changedFields(f_, changes)); }
    static ProcessingFile fromJson(const Json& map);
    Json toJson() const;
    QString toString() const { return recordText(u"IpfsFile.processing", f_); }

    friend bool operator==(const ProcessingFile& a, const ProcessingFile& b) { return a.f_ == b.f_; }
    friend size_t qHash(const ProcessingFile& file, size_t seed = 0) { return qHash(file.f_, seed); }

private:
    Fields f_;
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

    const QString& reqId() const { return f_.reqId; }
    const QString& fullpath() const { return f_.fullpath; }
    const QString& encryptedFilepath() const { return f_.encryptedFilepath; }
    const QString& singleHash() const { return f_.singleHash; }
    const QString& hash() const { return f_.hash; }
    const QString& salt() const { return f_.salt; }
    const QString& encryptedTempFile() const { return f_.encryptedTempFile; }
    const std::optional<QString>& encryptionCorrespondingPubkey() const { return f_.encryptionCorrespondingPubkey; }
    // All fields, to carry an upload over into the other kind.
    const Fields& fields() const { return f_; }

    UploadRecord copyWith(const Changes& changes) const { return UploadRecord(changedFields(f_, changes)); }
    // Reads the fields without looking at "runtimeType".
    static UploadRecord fromJson(const Json& map);
    Json toJson() const;
    QString toString() const { return recordText(Kind::textName, f_); }

    friend bool operator==(const UploadRecord& a, const UploadRecord& b) { return a.f_ == b.f_; }
    friend size_t qHash(const UploadRecord& file, size_t seed = 0) { return qHash(file.f_, seed); }

private:
    Fields f_;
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

// The file list holds 100,000 of these: a record is its fields and nothing more.
static_assert(sizeof(UploadedFile) == sizeof(UploadedFile::Fields));
static_assert(sizeof(ProcessingFile) == sizeof(ProcessingFile::Fields));
static_assert(sizeof(UploadingFile) == sizeof(UploadFields) && sizeof(FailedUpload) == sizeof(UploadFields));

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
    const QString& reqId() const;
    const QString& fullpath() const;
    const QString& salt() const;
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
