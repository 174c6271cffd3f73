#pragma once

// What the test program's transfer tools and their connections are doing,
// read from /proc: how many of a tool run, and how many connections a
// server on 127.0.0.1 keeps open.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <unistd.h>

// The program's running transfer tools of the given name (zombies aside).
inline int runningTools(const QString& name)
{
    int count = 0;
    const QString parent = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...".
        const QString line = QString::fromUtf8(stat.readAll());
        const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
        const QStringList after = line.mid(close + 2).split(QLatin1Char(' '));
        if (close > 0 && after.size() > 1 && line.mid(line.indexOf(QLatin1Char('(')) + 1, close - line.indexOf(QLatin1Char('(')) - 1) == name
            && after.at(0) != QStringLiteral("Z") && after.at(1) == parent)
            ++count;
    }
    return count;
}


// The connections to a port of 127.0.0.1 that the server keeps open
// (established, as its side of each sees it).
inline int openConnectionsTo(int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    const QString local = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        // "sl local_address rem_address st ...": 01 is established.
        if (fields.size() > 3 && fields.at(1) == local && fields.at(3) == QStringLiteral("01"))
            ++count;
    }
    return count;
}
