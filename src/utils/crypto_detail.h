#pragma once

#include <QByteArray>

namespace vandrel::detail {

// Raw AES-256 in counter mode (the whole 16-byte block counts up, big-endian): the primitive
// under the encrypted formats, exposed for its published test vectors. Throws ArgumentError
// unless key has 32 bytes and iv 16.
void aes256CtrInPlace(const QByteArray& key, const QByteArray& iv, char* data, qsizetype size);
QByteArray aes256Ctr(const QByteArray& key, const QByteArray& iv, QByteArray data);

} // namespace vandrel::detail
