/*
 * Runs handed-over work on one background thread, strictly in the order hand() queued it, with
 * every method sharing one mutex. hand() counts a piece's bytes and names and then queues it.
 * run() runs each piece unlocked, records any failure line and uncounts the piece, then wakes
 * _done, which finish(), drop() and waitFor() wait on. The thread starts on the first hand() and
 * is joined only by the destructor.
 */
#include "platform/OrderedWriter.h"

#include <exception>
#include <utility>

namespace lq {

OrderedWriter::OrderedWriter(qint64 bytesAhead)
    : _bytesAhead(bytesAhead)
{
}

OrderedWriter::~OrderedWriter()
{
    // Finishing before setting _stopping lets every queued piece run first.
    finish();
    {
        const std::lock_guard locked(_lock);
        _stopping = true;
    }
    _handed.notify_all();
    // With no hand() ever made, no thread was started.
    if (_thread.joinable())
        _thread.join();
}

void OrderedWriter::hand(Work work, qint64 bytes, const QStringList& names)
{
    if (!work)
        return;
    {
        const std::lock_guard locked(_lock);
        // The thread starts with the first piece, and stays for the next.
        if (!_thread.joinable())
            _thread = std::thread([this] { run(); });
        // Counted under the lock before queuing, so hasRoom(), touches() and waitFor() see the
        // piece at once; forget() undoes both counts.
        _bytesHeld += bytes;
        for (const QString& name : names)
            ++_names[name];
        _waiting.push_back({ std::move(work), bytes, names });
    }
    _handed.notify_one();
}

bool OrderedWriter::hasRoom(qint64 bytes) const
{
    const std::lock_guard locked(_lock);
    // An idle writer accepts any piece, however large, so oversized work never waits forever. For
    // example, with 16 MiB ahead and 10 MiB held, a 7 MiB piece must wait.
    return (_waiting.empty() && !_underWay) || _bytesHeld + bytes <= _bytesAhead;
}

bool OrderedWriter::isBusy() const
{
    const std::lock_guard locked(_lock);
    return !_waiting.empty() || _underWay;
}

bool OrderedWriter::touches(const QString& name) const
{
    const std::lock_guard locked(_lock);
    return _names.contains(name);
}

void OrderedWriter::waitFor(const QStringList& names)
{
    std::unique_lock locked(_lock);
    _done.wait(locked, [&] {
        for (const QString& name : names)
            if (_names.contains(name))
                return false;
        return true;
    });
}

QStringList OrderedWriter::finish()
{
    std::unique_lock locked(_lock);
    _done.wait(locked, [&] { return _waiting.empty() && !_underWay; });
    return std::exchange(_failures, {});
}

QStringList OrderedWriter::drop()
{
    std::unique_lock locked(_lock);
    // Dropped pieces never run, so their counts are forgotten here; notifying _done releases
    // waitFor() callers whose names only dropped pieces held.
    for (const Piece& piece : _waiting)
        forget(piece);
    _waiting.clear();
    _done.notify_all();
    _done.wait(locked, [&] { return !_underWay; });
    return std::exchange(_failures, {});
}

QStringList OrderedWriter::takeFailures()
{
    const std::lock_guard locked(_lock);
    return std::exchange(_failures, {});
}

void OrderedWriter::setBeforeWork(std::function<void()> beforeWork)
{
    const std::lock_guard locked(_lock);
    _beforeWork = std::move(beforeWork);
}

void OrderedWriter::forget(const Piece& piece)
{
    _bytesHeld -= piece.bytes;
    for (const QString& name : piece.names) {
        const auto found = _names.find(name);
        // A name handed with two pieces counts 2 and leaves only when both are forgotten.
        if (found != _names.end() && --*found <= 0)
            _names.erase(found);
    }
}

void OrderedWriter::run()
{
    std::unique_lock locked(_lock);
    for (;;) {
        // Stopping with work still queued keeps running it; the thread returns only once the queue
        // is empty.
        _handed.wait(locked, [&] { return _stopping || !_waiting.empty(); });
        if (_waiting.empty())
            return;
        // The piece leaves the queue but keeps its names and bytes counted
        // until it is done, so that whoever waits for them waits for it.
        Piece piece = std::move(_waiting.front());
        _waiting.pop_front();
        _underWay = true;
        // Copied under the lock, so setBeforeWork() may replace it while the piece runs unlocked.
        const std::function<void()> beforeWork = _beforeWork;
        locked.unlock();
        QString failure;
        bool done = false;
        try {
            if (beforeWork)
                beforeWork();
            done = piece.work(&failure);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("the writing failed");
        }
        // What the work held goes before the writer says it is done.
        Work spent = std::move(piece.work);
        // Destroying the work here, outside the lock, frees what it captured before any waiter can
        // return.
        spent = nullptr;
        locked.lock();
        if (!done)
            _failures.append(failure.isEmpty() ? QStringLiteral("the writing failed") : failure);
        forget(piece);
        _underWay = false;
        _done.notify_all();
    }
}

} // namespace lq
