#pragma once

// The clock of the listings for the length of a test: it stands ahead of
// the file system's by as much time as the test let pass, so that the files
// written so far are older for the next listing than its start by that
// much, without waiting for it.
#include "publish/DigestCache.h"

#include <ctime>
#include <optional>

class MovableClock {
public:
    MovableClock()
    {
        lq::setListingClock([this](qint64 stamped) { return (_held ? *_held : stamped) + _ahead; });
    }
    ~MovableClock() { lq::setListingClock({}); }
    MovableClock(const MovableClock&) = delete;
    MovableClock& operator=(const MovableClock&) = delete;

    // More time than the coarsest steps of a file system's clock (two
    // seconds): every file written so far may be remembered.
    void letTimePass() { _ahead += 3'000'000'000; }

    // The listings begin at that time of the file system's clock (plus the
    // time let pass since), however long the machine takes to reach them:
    // a file stamped then is as new as the listing, on a loaded machine too.
    void holdAt(const timespec& time) { _held = qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

private:
    qint64 _ahead = 0;
    std::optional<qint64> _held;
};
