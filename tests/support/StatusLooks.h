#pragma once

// The looks the program takes at entries of the disk (stat, lstat, fstat,
// fstatat, statx and their 64-bit names, on every thread) while a
// StatusLooks lives, by the path looked at: a path and a name below a
// folder's descriptor are told as the whole path, a look at an open
// descriptor as the path it was opened at. Calls the C library makes
// within itself are not seen. One StatusLooks at a time.
#include <QHash>
#include <QString>

class StatusLooks {
public:
    StatusLooks();
    ~StatusLooks();
    StatusLooks(const StatusLooks&) = delete;
    StatusLooks& operator=(const StatusLooks&) = delete;

    // Looks taken on threads of that name (lq::nameThisThread) are not
    // counted from now on.
    void leaveOutThreadsNamed(const QString& name);
    // The looks so far at each path (cleaned, absolute).
    QHash<QString, int> byPath() const;
    // The looks so far at the path.
    int at(const QString& path) const;
};
