#pragma once

// A real file system whose disk can run out under it, for tests of writes
// that fail only when the kernel writes them out to the disk: an ext2 file
// system in a sparse image on a small tmpfs (SmallFilesystem), mounted
// through a loop device for the life of the object. Writes to it succeed
// while there is room in the file system; once the tmpfs below is full
// (diskFullLeaving), their writing to the disk fails later, as a failing
// disk would. Its inodes hold times to the nanosecond, as on the disks
// sites live on. Mounting needs the right to mount and mke2fs (root in the test
// machines); where either is missing, isMounted() is false.
#include "platform/Process.h"
#include "support/SmallFilesystem.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

class LoopFilesystem {
public:
    // A file system of `bytes` on a disk of `diskBytes`.
    explicit LoopFilesystem(qint64 bytes, qint64 diskBytes = 32 * 1024 * 1024)
        : _disk(diskBytes)
    {
        if (!_disk.isMounted() || !_dir.isValid())
            return;
        const QString image = _disk.filePath(QStringLiteral("disk.img"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
            return;
        file.close();
        if (!lq::runProcess(QStringLiteral("/sbin/mke2fs"), { QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-t"), QStringLiteral("ext2"), QStringLiteral("-I"), QStringLiteral("256"), image })
                 .succeeded())
            return;
        // The loop device is let go when the file system is unmounted.
        _mounted = lq::runProcess(QStringLiteral("/bin/mount"), { QStringLiteral("-o"), QStringLiteral("loop,nosuid,nodev"), image, _dir.path() })
                       .succeeded();
    }
    ~LoopFilesystem()
    {
        if (_mounted)
            ::umount2(QFile::encodeName(_dir.path()).constData(), MNT_DETACH);
    }
    LoopFilesystem(const LoopFilesystem&) = delete;
    LoopFilesystem& operator=(const LoopFilesystem&) = delete;

    bool isMounted() const { return _mounted; }
    QString path() const { return _dir.path(); }
    QString filePath(const QString& name) const { return path() + QLatin1Char('/') + name; }

    // Fills the disk below until only `left` bytes of it are free: what is
    // written to the file system beyond that fails on its way to the disk.
    void diskFullLeaving(qint64 left) { _disk.fillLeaving(left); }

private:
    SmallFilesystem _disk;
    QTemporaryDir _dir;
    bool _mounted = false;
};
