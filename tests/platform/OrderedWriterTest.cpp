// The writer that takes a build's files off the window's thread: it does its
// work on one thread of its own in the order it was handed over, holds no
// more than it was made for, lets a caller wait for the work on one name
// alone, and keeps what could not be written to tell.
#include "platform/OrderedWriter.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using lq::OrderedWriter;

namespace {

// A gate the writer's thread waits at until the test opens it.
class Gate {
public:
    void wait() { _opened.wait(); }
    void open()
    {
        if (!_done.exchange(true))
            _promise.set_value();
    }
    ~Gate() { open(); }

private:
    std::promise<void> _promise;
    std::shared_future<void> _opened = _promise.get_future().share();
    std::atomic<bool> _done { false };
};

} // namespace

TEST(OrderedWriter, DoesItsWorkInTheOrderHandedOnAThreadOfItsOwn)
{
    OrderedWriter writer;
    std::mutex lock;
    std::vector<int> done;
    std::vector<std::thread::id> threads;
    Gate gate;
    // The first piece holds the writer, so that every piece is handed over before any runs.
    writer.hand([&](QString*) {
        gate.wait();
        return true;
    });
    for (int piece = 0; piece < 50; ++piece)
        writer.hand([&, piece](QString*) {
            const std::lock_guard locked(lock);
            done.push_back(piece);
            threads.push_back(std::this_thread::get_id());
            return true;
        });
    EXPECT_TRUE(writer.isBusy());
    gate.open();
    EXPECT_TRUE(writer.finish().isEmpty());
    EXPECT_FALSE(writer.isBusy());
    ASSERT_EQ(done.size(), 50u);
    for (int piece = 0; piece < 50; ++piece)
        EXPECT_EQ(done[piece], piece);
    for (const std::thread::id thread : threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, threads.front());
    }
}

// What waits holds its bytes until written: past the writer's bound it has
// no room, but a piece larger than the bound still goes when nothing waits.
TEST(OrderedWriter, HasRoomOnlyWhileWhatWaitsHoldsLessThanItsBound)
{
    OrderedWriter writer(1000);
    EXPECT_TRUE(writer.hasRoom(5000)) << "nothing waits";
    Gate gate;
    writer.hand([&](QString*) {
        gate.wait();
        return true;
    }, 600);
    EXPECT_TRUE(writer.hasRoom(400));
    EXPECT_FALSE(writer.hasRoom(401));
    writer.hand([](QString*) { return true; }, 300);
    EXPECT_TRUE(writer.hasRoom(100));
    EXPECT_FALSE(writer.hasRoom(101));
    gate.open();
    writer.finish();
    EXPECT_TRUE(writer.hasRoom(1000));
}

// Whoever is about to touch a name waits for the pieces naming it, and for
// no piece after them.
TEST(OrderedWriter, WaitsForTheWorkOnANameAlone)
{
    OrderedWriter writer;
    Gate first;
    Gate last;
    std::atomic<bool> pageWritten { false };
    writer.hand([&](QString*) {
        first.wait();
        return true;
    }, 0, { QStringLiteral("homepage/a.html") });
    writer.hand([&](QString*) {
        pageWritten = true;
        return true;
    }, 0, { QStringLiteral("homepage/b.html") });
    writer.hand([&](QString*) {
        last.wait();
        return true;
    }, 0, { QStringLiteral("homepage/c.html") });
    EXPECT_TRUE(writer.touches(QStringLiteral("homepage/b.html")));
    EXPECT_FALSE(writer.touches(QStringLiteral("homepage/d.html")));
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        first.open();
    });
    writer.waitFor({ QStringLiteral("homepage/b.html") });
    EXPECT_TRUE(pageWritten);
    EXPECT_FALSE(writer.touches(QStringLiteral("homepage/b.html")));
    EXPECT_TRUE(writer.touches(QStringLiteral("homepage/c.html"))) << "the piece after it is still held";
    writer.waitFor({ QStringLiteral("homepage/d.html") });
    last.open();
    opener.join();
    writer.finish();
    EXPECT_FALSE(writer.touches(QStringLiteral("homepage/c.html")));
}

// What could not be written is told in the order it failed, once; a piece
// that throws fails with what it threw, and the writer goes on.
TEST(OrderedWriter, KeepsWhatCouldNotBeWrittenToTell)
{
    OrderedWriter writer;
    writer.hand([](QString* failure) {
        *failure = QStringLiteral("cannot write homepage/a.html: No space left on device");
        return false;
    });
    writer.hand([](QString*) -> bool { throw std::runtime_error("the disk went away"); });
    std::atomic<bool> after { false };
    writer.hand([&](QString*) {
        after = true;
        return true;
    });
    writer.hand([](QString*) { return false; });
    const QStringList failures = writer.finish();
    EXPECT_TRUE(after);
    EXPECT_EQ(failures, (QStringList { QStringLiteral("cannot write homepage/a.html: No space left on device"),
                            QStringLiteral("the disk went away"), QStringLiteral("the writing failed") }));
    EXPECT_TRUE(writer.finish().isEmpty());
    EXPECT_TRUE(writer.takeFailures().isEmpty());
}

// Dropped, the pieces not begun are never done, the one under way ends, and
// the writer takes new work after it.
TEST(OrderedWriter, DroppedLeavesThePiecesNotBegunUndone)
{
    OrderedWriter writer(100);
    Gate gate;
    std::atomic<bool> began { false };
    std::atomic<int> done { 0 };
    writer.hand([&](QString*) {
        began = true;
        gate.wait();
        ++done;
        return true;
    }, 50, { QStringLiteral("a") });
    for (int piece = 0; piece < 5; ++piece)
        writer.hand([&](QString*) {
            ++done;
            return true;
        }, 50, { QStringLiteral("b") });
    while (!began)
        std::this_thread::yield();
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.open();
    });
    writer.drop();
    opener.join();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(writer.isBusy());
    EXPECT_FALSE(writer.touches(QStringLiteral("b")));
    EXPECT_TRUE(writer.hasRoom(100));
    writer.hand([&](QString*) {
        ++done;
        return true;
    });
    writer.finish();
    EXPECT_EQ(done, 2);
}

// The writer is gone only once what it was handed is written.
TEST(OrderedWriter, WritesEverythingHandedBeforeItIsGone)
{
    std::atomic<int> done { 0 };
    {
        OrderedWriter writer;
        for (int piece = 0; piece < 20; ++piece)
            writer.hand([&](QString*) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++done;
                return true;
            });
    }
    EXPECT_EQ(done, 20);
}
