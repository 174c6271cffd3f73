#pragma once

// The system's Python 3 (/usr/bin/python3), which the tests' scripts and
// servers run under: its packages (pyftpdlib) are the system's, and it starts
// without going through a version manager's shim on the path.
#include <QFileInfo>
#include <QString>

// The interpreter's path, or nothing where the system has none.
inline QString systemPython()
{
    const QString python = QStringLiteral("/usr/bin/python3");
    return QFileInfo(python).isExecutable() ? python : QString();
}
