#pragma once

// Holds the document's reading of its saved files aside (the look of a
// rebuild, a sweep or the trash at the saved site and its snapshots) until
// released: the thread that reads waits before it begins, so a test sees
// the window's thread go on meanwhile. A reading the holder never released
// is let go when it ends.
#include "document/MyDocument.h"
#include "support/EventLoop.h"

#include <QTimer>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

class HeldReadingAside {
public:
    explicit HeldReadingAside(MyDocument& document)
        : _document(document)
        , _state(std::make_shared<State>())
    {
        // The reading thread holds the state of its own, so a reading that
        // outlives the holder waits on nothing gone.
        document.setBeforeReadingAside([state = _state] {
            state->readOn = std::this_thread::get_id();
            state->reading = true;
            state->opened.wait();
        });
    }
    ~HeldReadingAside()
    {
        release();
        _document.setBeforeReadingAside({});
    }
    HeldReadingAside(const HeldReadingAside&) = delete;
    HeldReadingAside& operator=(const HeldReadingAside&) = delete;

    void release()
    {
        if (!_state->released.exchange(true))
            _state->gate.set_value();
    }
    // True once a reading has begun and is held on a thread other than the
    // window's, and the window's thread has turned its event loop since.
    bool heldWhileTheWindowTurns() const
    {
        if (!processEventsUntil([this] { return _state->reading.load(); }) || _state->readOn.load() == std::this_thread::get_id())
            return false;
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        return processEventsUntil([&turned] { return turned; }) && !_state->released;
    }

private:
    struct State {
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        std::atomic<bool> reading { false };
        std::atomic<std::thread::id> readOn {};
        std::atomic<bool> released { false };
    };
    MyDocument& _document;
    std::shared_ptr<State> _state;
};
