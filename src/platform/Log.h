#pragma once

#include <QString>

#include <functional>

namespace lq {

// The application's diagnostic log. Lines go to standard error, unbuffered;
// at start-up standard error is redirected into the support folder's
// "activity.log".
void log(const QString& line);

// The file standard error was redirected into is kept within a bound: a
// line about to be written there while it is larger than `bytes` (grown
// by this program's lines, or moved aside by another program that writes
// there) first calls `full` on the thread that writes it (one thread at a
// time, never from within itself), which may move the file aside and begin
// another. Lines that go to a sink leave it alone. An empty function ends
// the bound.
void setLogFileBound(qint64 bytes, std::function<void()> full);

// Tests capture the log through a sink; while one is installed, lines go to
// the sink instead of standard error. Pass an empty function to restore.
using LogSink = std::function<void(const QString&)>;
void setLogSink(LogSink sink);

// While the object lives, lines logged on the calling thread go to its sink
// alone (and nowhere else): a thread that works ahead of the main one keeps
// what it would have logged, so that the main thread decides what becomes
// of it.
class ThreadLogSink {
public:
    explicit ThreadLogSink(LogSink sink);
    ~ThreadLogSink();
    ThreadLogSink(const ThreadLogSink&) = delete;
    ThreadLogSink& operator=(const ThreadLogSink&) = delete;

private:
    LogSink _sink;
    LogSink* _previous;
};

} // namespace lq
