#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace vandrel::test {

// The permission bits of a file, as the system keeps them (07777 when there is none).
inline mode_t fileMode(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : mode_t(07777);
}

// While it lives, files are created with every permission their creator asks for.
class PermissiveUmask {
public:
    PermissiveUmask() : saved_(::umask(0)) {}
    ~PermissiveUmask() { ::umask(saved_); }
    PermissiveUmask(const PermissiveUmask&) = delete;
    PermissiveUmask& operator=(const PermissiveUmask&) = delete;

private:
    mode_t saved_;
};

} // namespace vandrel::test
#endif
