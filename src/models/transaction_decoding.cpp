#include "models/transaction_decoding.h"

#include "constants.h"
#include "utils/crypto.h"
#include "utils/exceptions.h"
#include "utils/uri_reference.h"

namespace vandrel {

IpfsFile decryptTx(const Json& tx, const QString& dek, const QString& label)
{
    const JsonFields fields(tx, u"transaction");
    QString fullpath = fields.optionalText("fullpath").value_or(QString());
    const QString encryptedFilepath = fields.optionalText("encryptedFilepath").value_or(QString());
    if (!encryptedFilepath.isEmpty()) {
        try {
            const QString decrypted = decryptStringLegacy(encryptedFilepath, dek, label);
            if (isUriReference(decrypted)) fullpath = decrypted;
        } catch (const ArgumentError&) {
            // Not encrypted under this phrase: keep the plain or empty path.
        }
    }
    // The backend keeps only the encrypted path: the clear one goes into the map before it is
    // read, so a transaction without "fullpath" still reads.
    Json withPath = tx;
    withPath["fullpath"] = jsonOf(fullpath);
    return getIpfsFileFromMap(withPath);
}

QString getUrlForIpfsFile(const IpfsFile& file)
{
    if (const auto cid = getCidFromIpfsFile(file)) return ipfsUrlFor(*cid);
    return QStringLiteral("Register to save your files securely on IPFS");
}

} // namespace vandrel
