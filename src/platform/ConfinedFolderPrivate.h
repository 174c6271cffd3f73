#pragma once

// What the files of lq::ConfinedFolder share (ConfinedFolder.cpp, the
// questions, changes and copies; ConfinedFolderDisk.cpp, the forcing of
// files to the disk): names as the system takes them, and the status of an
// entry as the gateway tells it.

#include "platform/ConfinedFolder.h"
#include "platform/Strings.h"

#include <QFile>

#include <sys/stat.h>

namespace lq::confined {

inline bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

inline QByteArray native(const QString& name)
{
    return QFile::encodeName(name);
}

inline QString decoded(const QByteArray& name)
{
    return lq::fileNameFromUtf8(name);
}

inline ConfinedFolder::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return ConfinedFolder::Kind::File;
    if (S_ISDIR(mode))
        return ConfinedFolder::Kind::Folder;
    if (S_ISLNK(mode))
        return ConfinedFolder::Kind::Link;
    return ConfinedFolder::Kind::Other;
}

inline ConfinedFolder::Status statusOf(const struct stat& status)
{
    ConfinedFolder::Status answer;
    answer.kind = kindOf(status.st_mode);
    answer.size = status.st_size;
    answer.mode = status.st_mode & 07777;
    // In UTC: a time in the local zone asks the C library for the zone of
    // every entry listed (a look at /etc/localtime each time).
    answer.modified = QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000, Qt::UTC);
    answer.modifiedNanoseconds = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    answer.changedNanoseconds = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    answer.device = status.st_dev;
    answer.inode = status.st_ino;
    return answer;
}

} // namespace lq::confined
