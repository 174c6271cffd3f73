/*
 * take fills _filling to BlockBytes and queues each full block, waiting while MostBlocksWaiting
 * blocks are queued. The worker hands blocks to the check outside the lock and keeps the emptied
 * buffers in _spare for reuse. One condition variable carries every change both ways. A refusal
 * sets _refused, drops the queue and makes take answer false.
 */
#include "ReadBackDigest.h"

namespace ftptool {

// _worker is the last member, so the thread starts only after the state it uses is built.
ReadBackDigest::ReadBackDigest(RemovalCheck& check)
    : _check(check)
    , _worker([this] { digest(); })
{
    _filling.reserve(BlockBytes);
}

ReadBackDigest::~ReadBackDigest()
{
    {
        const std::lock_guard<std::mutex> lock(_lock);
        _ending = true;
        // The cleared queue makes the worker return without passing the rest to the check.
        _waiting.clear();
    }
    _changed.notify_all();
    if (_worker.joinable())
        _worker.join();
}

bool ReadBackDigest::take(const char* data, size_t size)
{
    while (size > 0) {
        const size_t room = BlockBytes - _filling.size();
        const size_t piece = size < room ? size : room;
        _filling.append(data, piece);
        data += piece;
        size -= piece;
        if (_filling.size() < BlockBytes)
            break;
        std::unique_lock<std::mutex> lock(_lock);
        _changed.wait(lock, [&] { return _refused || _waiting.size() < MostBlocksWaiting; });
        if (_refused)
            return false;
        _waiting.push_back(std::move(_filling));
        if (_spare.empty()) {
            _filling = std::string();
            _filling.reserve(BlockBytes);
        } else {
            _filling = std::move(_spare.front());
            _spare.pop_front();
        }
        _changed.notify_all();
    }
    const std::lock_guard<std::mutex> lock(_lock);
    return !_refused;
}

void ReadBackDigest::finish()
{
    std::unique_lock<std::mutex> lock(_lock);
    // The partial last block goes too; the worker drains every waiting block before it returns.
    if (!_filling.empty() && !_refused)
        _waiting.push_back(std::move(_filling));
    _filling.clear();
    _ending = true;
    _changed.notify_all();
    lock.unlock();
    if (_worker.joinable())
        _worker.join();
}

void ReadBackDigest::digest()
{
    std::unique_lock<std::mutex> lock(_lock);
    for (;;) {
        _changed.wait(lock, [&] { return _ending || !_waiting.empty(); });
        if (_waiting.empty())
            return;
        std::string block = std::move(_waiting.front());
        _waiting.pop_front();
        _changed.notify_all();
        if (_refused)
            continue;
        lock.unlock();
        const bool taken = _check.take(block.data(), block.size());
        block.clear();
        lock.lock();
        _spare.push_back(std::move(block));
        if (!taken) {
            _refused = true;
            _waiting.clear();
            _changed.notify_all();
        }
    }
}

} // namespace ftptool
