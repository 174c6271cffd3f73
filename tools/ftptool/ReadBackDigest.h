#pragma once

// A read-back's bytes handed to its check (RemovalCheck) on a thread of
// their own: the digest takes each piece while the next ones come over the
// link, so that reading a file back costs the time of the link, not that of
// the link and the digest one after the other. Pieces are gathered into
// blocks of a megabyte; at most a few blocks wait at once (the reader waits
// when they do), so a file of any size holds no more than those in memory.
// A block the digest took is kept for the next bytes: a fresh block would
// cost the system a megabyte of new pages at each turn.

#include "RemovalCheck.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace ftptool {

class ReadBackDigest {
public:
    explicit ReadBackDigest(RemovalCheck& check);
    // Ends the thread, the bytes not taken yet dropped.
    ~ReadBackDigest();
    ReadBackDigest(const ReadBackDigest&) = delete;
    ReadBackDigest& operator=(const ReadBackDigest&) = delete;

    // Hands the piece on; false once the check ended the read (its bytes
    // passed what may prove anything): the read then ends.
    bool take(const char* data, size_t size);
    // Waits until the check took every byte handed on. Once only, before
    // the check's verdict is asked.
    void finish();

    static constexpr size_t BlockBytes = 1 << 20;
    static constexpr size_t MostBlocksWaiting = 4;

private:
    void digest();

    RemovalCheck& _check;
    std::mutex _lock;
    std::condition_variable _changed;
    std::deque<std::string> _waiting;
    std::deque<std::string> _spare;
    std::string _filling;
    bool _ending = false;
    bool _refused = false;
    std::thread _worker;
};

} // namespace ftptool
