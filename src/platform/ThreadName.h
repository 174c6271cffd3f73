#pragma once

#include <QString>

namespace lq {

// Names the calling thread as the system shows it (in a debugger, in top's
// threads, in a test that tells whose work a call was): at most 15 bytes
// of the name are kept.
void nameThisThread(const QString& name);
// The calling thread's name as the system holds it.
QString thisThreadsName();

} // namespace lq
