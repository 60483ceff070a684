#pragma once

#include "utils/crypto_detail.h"
#include "utils/file_hash.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <optional>

namespace vandrel {

// A file in its current encrypted form (encryptFile's bytes: the ciphertext of the contents,
// their digest and the padding, then the IV), made as it is read: neither the file nor its
// encrypted form is ever held whole, and no copy is written. Random access, since counter mode
// starts anywhere: a request that is sent again reads it again from its start.
//
// `content` is what the hash of the file found. The encrypted form is only right for those
// bytes, so a file whose length differs when the reader opens or while it reads fails: open()
// gives false, a read gives -1, and failure() tells why.
class EncryptedFileReader : public QIODevice {
public:
    // dek: the phrase whose key is used; ivText: the text whose MD5 is the IV.
    EncryptedFileReader(QString path, const QString& dek, const QString& ivText, ContentDigest content,
                        QObject* parent = nullptr);

    // Read-only and unbuffered; false when the file does not open or no longer has its length.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

    // Why the reader failed, if it did.
    const std::optional<QString>& failure() const { return failure_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Each returns the bytes it gave, or -1 after a failure.
    qint64 readContents(char* data, qint64 maxSize);
    bool fail(const QString& why);

    QFile file_;
    detail::Aes256Ctr cipher_;
    QByteArray tail_; // the digest and padding, in plain
    QByteArray iv_;
    qint64 contentSize_;
    qint64 position_ = 0;
    std::optional<QString> failure_;
};

} // namespace vandrel
