/*
 * Counts bytes held against a fixed total under a mutex: take waits on a condition variable until
 * the caller's turn predicate holds and its request fits. giveBack and change wake every waiter to
 * check again. hold adds without waiting or checking, so the held count can pass the total.
 */
#include "platform/MemoryBudget.h"

#include <algorithm>

namespace lq {

MemoryBudget::MemoryBudget(qint64 bytes)
    : _bytes(std::max<qint64>(1, bytes))
{
}

qint64 MemoryBudget::take(qint64 bytes, const std::function<bool()>& inTurn, const std::function<bool()>& givenUp)
{
    // A request of 150 against a total of 100 becomes 100, so it can be granted once nothing else
    // is held; a negative request becomes 0.
    const qint64 wanted = std::clamp<qint64>(bytes, 0, _bytes);
    std::unique_lock lock(_mutex);
    for (;;) {
        // A waiter notices givenUp only when woken, by giveBack, change or a spurious wakeup.
        if (givenUp && givenUp())
            return 0;
        if ((!inTurn || inTurn()) && _held + wanted <= _bytes) {
            _held += wanted;
            return wanted;
        }
        _changed.wait(lock);
    }
}

void MemoryBudget::hold(qint64 bytes)
{
    if (bytes <= 0)
        return;
    const std::lock_guard lock(_mutex);
    _held += bytes;
}

void MemoryBudget::giveBack(qint64 bytes)
{
    if (bytes <= 0)
        return;
    {
        const std::lock_guard lock(_mutex);
        _held = std::max<qint64>(0, _held - bytes);
    }
    _changed.notify_all();
}

void MemoryBudget::change(const std::function<void()>& change)
{
    {
        const std::lock_guard lock(_mutex);
        // Running the change under the mutex lets waiters' predicates read the state it alters
        // consistently; the notify follows the unlock.
        if (change)
            change();
    }
    _changed.notify_all();
}

qint64 MemoryBudget::held() const
{
    const std::lock_guard lock(_mutex);
    return _held;
}

} // namespace lq
