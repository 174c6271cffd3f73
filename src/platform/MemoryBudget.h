#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace lq {

// Bytes of memory that work on several threads holds at most together. A
// piece of work asks for what it is about to hold before it holds it, and
// waits while the others hold too much; it gives the bytes back once it no
// longer holds them. A piece that needs more than the whole budget waits
// until it can have the budget to itself, and then goes: the budget is
// never overdrawn but by a single piece.
//
// Who may go first is the caller's to say: `inTurn` and `givenUp` are asked
// under the budget's lock, each time what they test may have changed
// (change() runs such a change under the lock and has the waiters ask
// again, as giveBack does).
class MemoryBudget {
public:
    explicit MemoryBudget(qint64 bytes);
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    qint64 bytes() const { return _bytes; }

    // Waits until it is the caller's turn and the bytes fit beside what is
    // held, then holds them: answers what it holds for the caller (the bytes,
    // or the whole budget for more than it), to give back. 0, holding
    // nothing, once `givenUp` answers true first.
    qint64 take(qint64 bytes, const std::function<bool()>& inTurn, const std::function<bool()>& givenUp);
    // Holds the bytes without waiting, even past the budget (what work
    // already holds, and keeps a while longer, is counted).
    void hold(qint64 bytes);
    void giveBack(qint64 bytes);
    // Runs the change under the budget's lock and has the waiters ask again.
    void change(const std::function<void()>& change);
    // What is held now.
    qint64 held() const;

private:
    const qint64 _bytes;
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    qint64 _held = 0;
};

} // namespace lq
