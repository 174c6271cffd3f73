#pragma once

// What a kill (SIGKILL, or the power going) leaves of a publication at one
// moment of its run, taken while the run goes on and put back once it
// ended, so that the next publication starts from it: the site's records
// and the destination's files as they were then (KilledState), taken once
// the run says the destination shows its new id (KillOnceTheMarkShowsTheNewId),
// or once it tells that a file is about to go (KillOnceAFileStarts).
#include "publish/PublicationMark.h"
#include "publish/PublishObserver.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <functional>
#include <utility>

// The site's records and the destination's files as they are at one moment
// of a run: what a kill (SIGKILL, or the power going) at that moment
// leaves, put back once the run went on.
struct KilledState {
    QHash<QString, QByteArray> records;
    QHash<QString, QByteArray> served;
    bool taken = false;

    static QHash<QString, QByteArray> filesOf(const QString& root, const QStringList& names)
    {
        QHash<QString, QByteArray> files;
        for (const QString& name : names) {
            const QString path = root + QLatin1Char('/') + name;
            if (QFileInfo(path).isFile()) {
                files.insert(name, readAll(path));
                continue;
            }
            QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                files.insert(QDir(root).relativeFilePath(file), readAll(file));
            }
        }
        return files;
    }
    void take(const QString& site, const QString& destination)
    {
        records = filesOf(site, { QStringLiteral("lastboms"), QStringLiteral("exporting.xmlbase"), QStringLiteral("leftovers.txt") });
        served = filesOf(destination, { QString() });
        taken = true;
    }
    void putBack(const QString& site, const QString& destination) const
    {
        QDir(site + QStringLiteral("/lastboms")).removeRecursively();
        QFile::remove(site + QStringLiteral("/exporting.xmlbase"));
        QFile::remove(site + QStringLiteral("/leftovers.txt"));
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            writeAll(site + QLatin1Char('/') + it.key(), it.value());
        QDir(destination).removeRecursively();
        QDir().mkpath(destination);
        for (auto it = served.cbegin(); it != served.cend(); ++it)
            writeAll(destination + QLatin1Char('/') + it.key(), it.value());
    }
};

// Takes the state a kill leaves once the run says the destination shows
// its new id (the line of the tools' talk every road gives then).
struct KillOnceTheMarkShowsTheNewId : PublishObserver {
    std::function<void()> kill;
    void toolLine(const QString& line) override
    {
        if (kill && line.startsWith(PublicationMark::fileName() + QStringLiteral(" shows the run's id ")))
            std::exchange(kill, {})();
    }
};

// Takes the state a kill leaves once the run tells that the file at the
// path is about to go (its transfer or removal): the record on disk holds
// it as it may be, and the road has not handed it on yet.
struct KillOnceAFileStarts : PublishObserver {
    QString path;
    std::function<void()> kill;
    void stageChanged(const QString&, const QString& detail) override
    {
        if (kill && (detail.startsWith(QStringLiteral("Sending ") + path + QLatin1Char(';')) || detail == QStringLiteral("Removing ") + path))
            std::exchange(kill, {})();
    }
};
