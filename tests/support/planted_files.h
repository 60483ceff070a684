#pragma once

// What someone else may leave at the name of a file the client keeps: a link (to one of the
// user's files, or to nothing), a folder, a pipe, a second name of one of the user's files.

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include "support/file_contents.h"
#include "support/file_mode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace vandrel::test {

enum class Planted { link, danglingLink, folder, fifo, hardLink };

inline const char* plantedName(Planted planted)
{
    switch (planted) {
    case Planted::link:
        return "link to a file of the user's";
    case Planted::danglingLink:
        return "dangling link";
    case Planted::folder:
        return "folder";
    case Planted::fifo:
        return "fifo";
    case Planted::hardLink:
        return "second name of a file of the user's";
    }
    return "";
}

// What the planted thing says of itself in the refusal.
inline QString plantedKind(Planted planted)
{
    switch (planted) {
    case Planted::link:
    case Planted::danglingLink:
        return QStringLiteral("a link");
    case Planted::folder:
        return QStringLiteral("a folder");
    case Planted::fifo:
        return QStringLiteral("a special file (a pipe, socket or device)");
    case Planted::hardLink:
        return QStringLiteral("a file that has other names too (a hard link)");
    }
    return {};
}

// Plants `planted` at `path`; a link leads to `target`, a file of the user's (0644, with known
// bytes) made here unless the link is to dangle. The user's file and what it was are kept to
// tell afterwards whether anything touched it.
class PlantedFile {
public:
    PlantedFile(Planted planted, const QString& path, const QString& target)
        : kind_(planted), path_(path), target_(target)
    {
        const QByteArray at = QFile::encodeName(path), to = QFile::encodeName(target);
        const bool needsTarget = planted == Planted::link || planted == Planted::hardLink;
        if (needsTarget) {
            QFile file(target);
            if (file.open(QIODevice::WriteOnly)) file.write(kUserBytes);
            file.close();
            ::chmod(to.constData(), 0644);
        }
        switch (planted) {
        case Planted::link:
        case Planted::danglingLink:
            planted_ = ::symlink(to.constData(), at.constData()) == 0;
            break;
        case Planted::folder:
            planted_ = QDir().mkpath(path);
            break;
        case Planted::fifo:
            planted_ = ::mkfifo(at.constData(), 0600) == 0;
            break;
        case Planted::hardLink:
            planted_ = ::link(to.constData(), at.constData()) == 0;
            break;
        }
        targetExpected_ = needsTarget;
    }

    bool planted() const { return planted_; }
    // The user's file as it was made: its bytes and its mode; or still absent for a dangling link.
    bool targetUntouched() const
    {
        if (!targetExpected_) return !QFileInfo::exists(target_);
        return contentsOf(target_) == kUserBytes && fileMode(target_) == mode_t(0644);
    }

    // Still what was planted, where it was planted.
    bool inPlace() const
    {
        struct stat status {};
        if (::lstat(QFile::encodeName(path_).constData(), &status) != 0) return false;
        switch (kind_) {
        case Planted::link:
        case Planted::danglingLink:
            return S_ISLNK(status.st_mode);
        case Planted::folder:
            return S_ISDIR(status.st_mode) && QDir(path_).isEmpty();
        case Planted::fifo:
            return S_ISFIFO(status.st_mode);
        case Planted::hardLink:
            return S_ISREG(status.st_mode) && status.st_nlink == 2;
        }
        return false;
    }

private:
    static constexpr char kUserBytes[] = "the user's own notes\n";
    Planted kind_;
    QString path_;
    QString target_;
    bool planted_ = false;
    bool targetExpected_ = false;
};

} // namespace vandrel::test
#endif
