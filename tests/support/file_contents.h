#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vandrel::test {

// The bytes of the file at path; nothing when it cannot be read.
inline QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vandrel::test
