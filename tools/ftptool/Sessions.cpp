/*
 * Runs a pool of worker threads, each owning one Session, fed from a shared ItemQueue under one
 * mutex and condition variable. The constructor starts the first worker; add queues a file command
 * and may start another, which must log in through openMore before taking work. Each worker loops
 * in takeWork, and the first also runs the jobs runInFirst hands over once the queue is empty. The
 * destructor waits for the queue to empty, sets _closing and joins every thread.
 */
#include "Sessions.h"

#include "LoginsDropped.h"
#include "Session.h"
#include "ToolOutput.h"
#include "publish/FtpToolProtocol.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace ftptool {

namespace protocol = lq::ftptool;

Sessions::Sessions(const Protocol& protocol)
    : _protocol(protocol)
{
    // The first session skips openMore, which is why _open and _mostOpen start at 1.
    _threads.emplace_back([this] { serve(true); });
}

Sessions::~Sessions()
{
    {
        std::unique_lock<std::mutex> lock(_lock);
        // Closing waits for the queue to empty, so workers never quit while files are still
        // queued.
        _changed.wait(lock, [&] { return _items.empty(); });
        _closing = true;
        _changed.notify_all();
    }
    // Every file is answered: the logins still in progress serve nothing.
    LoginsDropped::dropAll();
    for (std::thread& thread : _threads)
        thread.join();
    // The count is printed only when at least one further session was started.
    if (_threads.size() > 1)
        std::fprintf(stderr, "ftptool: connections open at once: %d\n", _protocol.mostOpen ? _protocol.mostOpen() : _mostOpen);
}

std::string Sessions::runInFirst(std::function<std::string(Session&)> job)
{
    std::unique_lock<std::mutex> lock(_lock);
    // A job is handed over only once every earlier file is answered; the first session then sets
    // _jobDone.
    _changed.wait(lock, [&] { return _items.empty(); });
    _job = std::move(job);
    _jobDone = false;
    _changed.notify_all();
    _changed.wait(lock, [&] { return _jobDone; });
    return _jobAnswer;
}

void Sessions::loggedIn()
{
    const std::lock_guard<std::mutex> lock(_lock);
    _loggedIn = true;
}

void Sessions::add(const std::string& verb, const std::string& argument, std::vector<std::string> path)
{
    const std::lock_guard<std::mutex> lock(_lock);
    _items.add(verb, argument, std::move(path), verb == protocol::Put);
    // Example: 3 waiting items against 1 free and 1 connecting session gives 3 > 2, so one more
    // thread starts. _connecting rises at once, so the next add already counts that login.
    if (_loggedIn && !_refused && static_cast<int>(_threads.size()) < mostSessions()
        && _items.waiting() > static_cast<size_t>(_free + _connecting)) {
        ++_connecting;
        _threads.emplace_back([this] { serve(false); });
    }
    _changed.notify_all();
}

// Over SFTP several sessions share each connection (see SftpConnections).
int Sessions::mostSessions() const
{
    return protocol::MostConnections * _protocol.sessionsPerConnection;
}

void Sessions::drain()
{
    std::unique_lock<std::mutex> lock(_lock);
    _changed.wait(lock, [&] { return _items.empty(); });
}

std::string Sessions::itemKey(const std::string& verb, const std::string& argument)
{
    // Only the argument's first space-separated word is kept: verb "V" with argument "a/b c/d"
    // gives "V a/b".
    return verb + " " + argument.substr(0, argument.find(' '));
}

void Sessions::stopWaiting()
{
    // The uploads under way stop before their renames.
    Session::stopUploads();
    const std::lock_guard<std::mutex> lock(_lock);
    for (const ItemQueue::Item& item : _items.takeWaiting())
        replyLines({ std::string(protocol::Item) + " " + itemKey(item.verb, item.argument),
            failure(protocol::Failure::Refused, "not made: the publication was cancelled") });
    _changed.notify_all();
}

void Sessions::serve(bool first)
{
    const std::unique_ptr<Session> session(_protocol.make(first));
    // A further session that the server refuses, or that connects while closing, ends its thread
    // without taking work.
    if (first || openMore(*session))
        takeWork(*session, first);
}

bool Sessions::openMore(Session& session)
{
    const std::string answer = session.connect();
    const std::lock_guard<std::mutex> lock(_lock);
    // This drops whether or not the login succeeded, keeping add's count of pending logins right.
    --_connecting;
    _changed.notify_all();
    if (_closing)
        return false;
    if (answer.rfind(protocol::Ok, 0) != 0) {
        // The server takes no more: the sessions open serve the run.
        _refused = true;
        std::fprintf(stderr, "ftptool: the server took no further connection: %s\n", answer.c_str());
        return false;
    }
    _mostOpen = std::max(_mostOpen, ++_open);
    return true;
}

void Sessions::takeWork(Session& session, bool first)
{
    std::unique_lock<std::mutex> lock(_lock);
    while (true) {
        // While this worker waits it counts as free, which add weighs against the waiting items.
        ++_free;
        _changed.wait(lock, [&] { return _closing || (first && _job) || _items.hasReady(); });
        --_free;
        if (first && _job) {
            const std::function<std::string(Session&)> job = std::move(_job);
            _job = nullptr;
            // The lock is released while the job runs, so add, drain and other workers can proceed
            // meanwhile.
            lock.unlock();
            const std::string answer = job(session);
            lock.lock();
            _jobAnswer = answer;
            _jobDone = true;
            _changed.notify_all();
        } else if (std::optional<ItemQueue::Item> item = _items.takeReady()) {
            lock.unlock();
            const std::string answer = item->verb == protocol::Put ? session.put(item->argument)
                : item->verb == protocol::Restore                 ? session.restore(item->argument)
                                                                  : session.remove(item->argument, item->verb);
            replyLines({ std::string(protocol::Item) + " " + itemKey(item->verb, item->argument), answer });
            lock.lock();
            // An answer starting with Ok marks the item as succeeded.
            _items.finish(item->number, answer.rfind(protocol::Ok, 0) == 0);
            _changed.notify_all();
        } else if (_closing) {
            return;
        }
    }
}

} // namespace ftptool
