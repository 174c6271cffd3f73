#pragma once

// Holds a save's writing until released: the thread that writes the files
// waits before it begins, so a test sees the window's thread go on
// meanwhile, and tells whether any writing began on the window's thread
// instead. A writing the holder never released is let go when it ends.
#include "document/MyDocument.h"

#include <atomic>
#include <future>
#include <memory>
#include <thread>

class HeldSaveWriting {
public:
    explicit HeldSaveWriting(MyDocument& document)
        : _state(std::make_shared<State>())
    {
        // The writing thread holds the state of its own, so a save that
        // outlives the holder waits on nothing gone.
        document.setBeforeWriting([state = _state, windowThread = std::this_thread::get_id()] {
            if (std::this_thread::get_id() == windowThread)
                state->onTheWindowsThread = true;
            else
                state->opened.wait();
        });
    }
    ~HeldSaveWriting() { release(); }
    HeldSaveWriting(const HeldSaveWriting&) = delete;
    HeldSaveWriting& operator=(const HeldSaveWriting&) = delete;

    void release()
    {
        if (!_state->released.exchange(true))
            _state->gate.set_value();
    }
    bool beganOnTheWindowsThread() const { return _state->onTheWindowsThread; }

private:
    struct State {
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        std::atomic<bool> onTheWindowsThread { false };
        std::atomic<bool> released { false };
    };
    std::shared_ptr<State> _state;
};
