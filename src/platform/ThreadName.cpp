#include "platform/ThreadName.h"

#include <pthread.h>

namespace lq {

void nameThisThread(const QString& name)
{
    // The system takes 15 bytes and the end of the string.
    QByteArray bytes = name.toUtf8().left(15);
    ::pthread_setname_np(::pthread_self(), bytes.constData());
}

QString thisThreadsName()
{
    char name[16] = {};
    if (::pthread_getname_np(::pthread_self(), name, sizeof name) != 0)
        return QString();
    return QString::fromUtf8(name);
}

} // namespace lq
