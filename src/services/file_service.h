#pragma once

#include "platform/provider.h"

#include <QCoroTask>
#include <QString>

namespace vandrel {

// The one service through which the vault touches local files.
class FileService {
public:
    explicit FileService(Reader read) : read_(read) {}

    // Writes the file at path, encrypted under mnemonic, to the temporary directory under the
    // name doubleHash; gives the written file's path.
    QCoro::Task<QString> writeTempEncryptedFile(QString doubleHash, QString mnemonic, QString path);

private:
    Reader read_;
};

inline const Provider<FileService> fileServiceProvider{[](Reader read) { return std::make_unique<FileService>(read); }};

} // namespace vandrel
