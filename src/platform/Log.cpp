#include "platform/Log.h"

#include <QDateTime>
#include <QCoreApplication>

#include <cstdio>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace lq {

namespace {
LogSink& sink()
{
    static LogSink theSink;
    return theSink;
}

LogSink*& threadSink()
{
    thread_local LogSink* own = nullptr;
    return own;
}

struct FileBound {
    qint64 bytes = 0;
    std::function<void()> full;
};
FileBound& fileBound()
{
    static FileBound bound;
    return bound;
}

// Tells the bound's keeper when the file standard error writes to has
// grown past it: one thread at a time, and not from within the keeper's
// own lines.
void keepWithinBound()
{
    thread_local bool keeping = false;
    static std::mutex oneAtATime;
    const FileBound& bound = fileBound();
    if (!bound.full || keeping)
        return;
    struct stat status {};
    if (::fstat(STDERR_FILENO, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= bound.bytes)
        return;
    const std::unique_lock<std::mutex> held(oneAtATime, std::try_to_lock);
    if (!held.owns_lock())
        return;
    keeping = true;
    bound.full();
    keeping = false;
}
} // namespace

void log(const QString& line)
{
    if (const LogSink* own = threadSink()) {
        (*own)(line);
        return;
    }
    if (const LogSink& s = sink()) {
        s(line);
        return;
    }
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        + QStringLiteral(" Lumenquill[") + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("] ")
        + line + QLatin1Char('\n');
    const QByteArray bytes = stamped.toUtf8();
    // Looked at before the line goes: a file past its bound (grown by this
    // program's lines, or moved aside by another's) gives way first.
    keepWithinBound();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void setLogFileBound(qint64 bytes, std::function<void()> full)
{
    fileBound() = FileBound { bytes, std::move(full) };
}

void setLogSink(LogSink s)
{
    sink() = std::move(s);
}

ThreadLogSink::ThreadLogSink(LogSink sink)
    : _sink(std::move(sink))
    , _previous(threadSink())
{
    threadSink() = &_sink;
}

ThreadLogSink::~ThreadLogSink()
{
    threadSink() = _previous;
}

} // namespace lq
