/*
 * Builds IpfsFile values for each upload stage, with fixed placeholder text in every field the
 * caller does not pass, keyed by the caller's reqId and path. The uploading and failed records
 * share uploadFields, so the two differ only in the stage that wraps the same fields. The uploaded
 * record derives its hash and cid from the reqId, and fileMap gathers any mix of these records
 * under their reqIds, in list order.
 */
#pragma once

// Vault records of each kind for the tests of the screens and lists that show them, and the
// file list holding them.

#include "models/ipfs_file.h"
#include "state/ipfs_file_notifier.h"

#include <QDateTime>

#include <initializer_list>
#include <optional>

namespace vandrel::test {

// The key defaults to "key"; pass std::nullopt for a record that carries no corresponding public
// key.
inline IpfsFile processingFile(const QString& reqId, const QString& path, std::optional<QString> key = "key")
{
    return ProcessingFile({.reqId = reqId, .fullpath = path, .salt = "salt", .encryptionCorrespondingPubkey = key});
}

// The key has no default here: each caller passes its own.
inline UploadFields uploadFields(const QString& reqId, const QString& path, std::optional<QString> key)
{
    return {.reqId = reqId,
            .fullpath = path,
            .encryptedFilepath = "enc",
            .singleHash = "single",
            .hash = "double",
            .salt = "salt",
            .encryptedTempFile = "temp",
            .encryptionCorrespondingPubkey = key};
}

inline IpfsFile uploadingFile(const QString& reqId, const QString& path, std::optional<QString> key = "key")
{
    return UploadingFile(uploadFields(reqId, path, key));
}

inline IpfsFile failedUpload(const QString& reqId, const QString& path, std::optional<QString> key = "key")
{
    return FailedUpload(uploadFields(reqId, path, key));
}

// Requested at noon, local time, on 7 March 2024 unless told otherwise.
inline UploadedFile uploadedFile(const QString& reqId, const QString& path, std::optional<QString> key = "key",
                                 const QString& cid = {},
                                 qint64 requestedAt = QDateTime(QDate(2024, 3, 7), QTime(12, 0)).toMSecsSinceEpoch())
{
    // Each value derived from reqId keeps the records of one map distinct; for example, reqId "r1"
    // gives hash "hash-r1" and cid "cid-r1" unless a non-empty cid is passed. The size is always
    // 2048 bytes.
    return UploadedFile({.reqId = reqId,
                         .hash = "hash-" + reqId,
                         .salt = "salt",
                         .cid = cid.isEmpty() ? "cid-" + reqId : cid,
                         .fileSizeBytes = 2048,
                         .requestedAt = requestedAt,
                         .fullpath = path,
                         .encryptedFilepath = "enc",
                         .encryptionCorrespondingPubkey = key});
}

inline IpfsFileMap fileMap(std::initializer_list<IpfsFile> files)
{
    IpfsFileMap map;
    // Each record is inserted under its own reqId, so the caller's reqIds decide the map's keys.
    for (const IpfsFile& file : files) map.insert(file.reqId(), file);
    return map;
}

} // namespace vandrel::test
