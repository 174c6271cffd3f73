#pragma once

// The check scripts of the source tree (tools/check-layers,
// tools/check-disk-changes), run by the tests that show what they catch on
// a tree of their own.
#include "platform/Process.h"
#include "support/SystemPython.h"

#include <QString>

// Runs tools/<name> of the source tree the tests were built from on the
// tree at the root, waiting for its end. The scripts are Python 3: they run
// under the system's interpreter where there is one, as the test servers do,
// rather than through whatever "python3" comes first on the path (a version
// manager's shim there costs a second of every run).
inline lq::ProcessResult runSourceTool(const QString& name, const QStringList& arguments)
{
    const QString script = QStringLiteral(LQ_SOURCE_DIR "/tools/") + name;
    const QString python = systemPython();
    if (python.isEmpty())
        return lq::runProcess(script, arguments);
    return lq::runProcess(python, QStringList { script } + arguments);
}
inline lq::ProcessResult runSourceTool(const QString& name, const QString& root)
{
    return runSourceTool(name, QStringList { root });
}
