#pragma once

#include "models/ipfs_file.h"

namespace vandrel {

// One backend transaction map as a file record whose fullpath is the clear-text path: its
// "encryptedFilepath" decrypted under dek (label: the legacy IV source, the transaction's
// "hash"). A path that does not decrypt (an argument error) or does not read as a URI reference
// keeps the map's own "fullpath", or the empty text. Malformed base64 and values of the wrong
// type fail the call.
IpfsFile decryptTx(const Json& tx, const QString& dek, const QString& label);

// The storage-gateway address of a stored file; for any other file the prompt to register.
QString getUrlForIpfsFile(const IpfsFile& file);

} // namespace vandrel
