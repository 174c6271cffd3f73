#pragma once

// Reading and writing whole files in the tests' temporary folders.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPair>
#include <QString>

#include <sys/stat.h>

#include <gtest/gtest.h>

// The permission bits of the file or folder (0600, 0755...), or -1 when there is none.
inline int unixMode(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// The file's bytes, or nothing when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file, making the folders above it; a failure fails the test.
inline void writeAll(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

// Which file is at each name below the folder (its inode) and when it was
// last written (in nanoseconds): a file written again, or replaced, differs.
inline QMap<QString, QPair<qint64, qint64>> writeTimes(const QString& root)
{
    QMap<QString, QPair<qint64, qint64>> times;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0)
            times.insert(QDir(root).relativeFilePath(path),
                { static_cast<qint64>(status.st_ino), status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec });
    }
    return times;
}
