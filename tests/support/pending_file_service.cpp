// TEMPORARY: the encrypted temporary copy of FileService, so uploads can be tested until the
// real service lands. Delete at merge.
#include "services/file_service.h"

#include "utils/bytes.h"
#include "utils/crypto.h"
#include "utils/exceptions.h"

#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QtConcurrent>

namespace vandrel {

QCoro::Task<QString> FileService::writeTempEncryptedFile(QString doubleHash, QString mnemonic, QString path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Cannot open file %1: %2").arg(path, source.errorString()));
    // The whole source is read into memory and paired with a fresh random 16-byte value in base58;
    // encryptFile then runs on the Qt thread pool, not on the coroutine's thread.
    FileCryptoInputs inputs{source.readAll(), mnemonic, toBase58(random16Bytes())};
    const QByteArray encrypted = co_await QtConcurrent::run(encryptFile, std::move(inputs));
    const QString target = QDir::tempPath() + u'/' + doubleHash;
    QFile copy(target);
    // A file already named by doubleHash in the temp folder is returned as it is, without writing
    // the new encryption; otherwise a failed open or a short write throws FileSystemError.
    if (copy.exists()) {
        qWarning() << "PROBABLE ERROR? TEMP FILE ALREADY EXISTS";
        co_return target;
    }
    if (!copy.open(QIODevice::WriteOnly) || copy.write(encrypted) != encrypted.size())
        throw FileSystemError(QStringLiteral("Cannot write file %1: %2").arg(target, copy.errorString()));
    co_return target;
}

} // namespace vandrel
