// A step that is not ready to run (what it needs is still being made on
// another thread) gives the window back: the queue ends its slice there,
// arms nothing and never asks the step again until its wake comes, from
// whatever thread; then the step runs once, in its place, and the queue
// goes on. Work done aside (XmlWorkAside) is such a step.
#include "pipeline/ProcessorQueue.h"
#include "pipeline/XmlProcessor.h"
#include "pipeline/XmlWorkAside.h"
#include "platform/Exception.h"
#include "support/EventLoop.h"
#include "support/QueueDocument.h"
#include "support/RecordingStep.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// A step that is ready only once the test says so; it keeps every wake the
// queue hands it and counts the asks.
class ReadyWhenTold final : public XmlRun {
public:
    explicit ReadyWhenTold(Key key)
        : XmlRun(key)
    {
    }
    static std::shared_ptr<ReadyWhenTold> create(QStringList& ran, const QString& name)
    {
        auto step = make<ReadyWhenTold>();
        step->_ran = &ran;
        step->_name = name;
        return step;
    }
    bool readyToRun(const Wake& wake) override
    {
        ++asks;
        wakes.append(wake);
        return ready;
    }
    bool run() override
    {
        _ran->append(_name);
        return false;
    }
    std::atomic<bool> ready = false;
    int asks = 0;
    QList<Wake> wakes;

private:
    QStringList* _ran = nullptr;
    QString _name;
};

std::shared_ptr<RecordingStep> recording(QStringList& ran, const QString& name)
{
    return RecordingStep::create([&ran, name] {
        ran.append(name);
        return false;
    });
}

class ProcessorQueueTest : public ::testing::Test {
protected:
    // Lets the event loop run a while: whatever is armed or posted happens.
    static void runLoopFor(int milliseconds)
    {
        bool over = false;
        QTimer::singleShot(milliseconds, [&over] { over = true; });
        processEventsUntil([&over] { return over; });
    }
    int statusLines() const { return static_cast<int>(document.queue.activityText().count(QStringLiteral("Importing"))); }

    QueueDocument document;
    QStringList ran;
};

} // namespace

TEST_F(ProcessorQueueTest, AStepNotReadyGivesTheWindowBackAndRunsOnceItsWakeComesFromAnotherThread)
{
    auto script = XmlProcessor::create();
    script->setStatusMessage(QStringLiteral("Importing"));
    const auto waiting = ReadyWhenTold::create(ran, QStringLiteral("W"));
    script->addChild(recording(ran, QStringLiteral("A")));
    script->addChild(waiting);
    script->addChild(recording(ran, QStringLiteral("B")));
    document.queue.startProcessor(script);
    document.queue.stopProcessor();

    // One slice: A runs, W is not ready: the slice ends with nothing armed.
    document.queue.processor();
    EXPECT_EQ(ran, QStringList { QStringLiteral("A") });
    EXPECT_TRUE(document.queue.isWaiting());
    EXPECT_FALSE(document.queue.isArmed());
    EXPECT_FALSE(document.queue.isIdle());
    EXPECT_EQ(script->firstChild().get(), waiting.get()) << "the step waits first in its script";
    EXPECT_EQ(statusLines(), 1) << "a step that did not run is not logged";
    EXPECT_EQ(waiting->asks, 1);

    // No spinning, no polling: the queue asks again only when woken.
    runLoopFor(300);
    EXPECT_EQ(waiting->asks, 1);
    EXPECT_EQ(ran, QStringList { QStringLiteral("A") });

    // The wake comes from another thread, once what the step needs is made.
    waiting->ready = true;
    std::thread maker([wake = waiting->wakes.last()] { wake(); });
    maker.join();
    document.drain();
    EXPECT_EQ(ran, (QStringList { QStringLiteral("A"), QStringLiteral("W"), QStringLiteral("B") }));
    EXPECT_EQ(waiting->asks, 2);
    EXPECT_EQ(statusLines(), 3) << "each step's line once";
    EXPECT_FALSE(document.queue.isWaiting());

    // A wake that comes late finds nothing to do.
    waiting->wakes.first()();
    runLoopFor(100);
    EXPECT_FALSE(document.queue.isArmed());
    EXPECT_EQ(ran.size(), 3);
}

// Work whose first turn began before it was queued has its first slice
// brought forward: with no time left of the turn it runs on the next turn
// of the event loop instead of a tenth of a second later; the slice never
// comes later than the queue armed it, and a queue that waits for a step
// or holds nothing is not armed by it.
TEST_F(ProcessorQueueTest, AFirstSliceBroughtForwardRunsOnTheNextTurnOfTheEventLoop)
{
    // Nothing queued: nothing armed.
    document.queue.armWithin(0);
    EXPECT_FALSE(document.queue.isArmed());

    struct Case {
        const char* label;
        double within;
        bool ranOnNextTurn;
    };
    const Case cases[] = {
        { "no time left of the turn", 0.0, true },
        { "less than nothing left", -1.0, true },
        { "the whole turn left", ProcessorQueue::rearmSeconds, false },
        { "more than a turn asked for", 10.0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ran.clear();
        auto script = XmlProcessor::create();
        script->addChild(recording(ran, QStringLiteral("A")));
        document.queue.startProcessor(script);
        ASSERT_TRUE(document.queue.isArmed());
        document.queue.armWithin(c.within);
        ASSERT_TRUE(document.queue.isArmed());
        // One turn of the event loop, which handles what was posted before.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(ran.size(), c.ranOnNextTurn ? 1 : 0);
        // Never later than a turn of the queue's own.
        runLoopFor(static_cast<int>(ProcessorQueue::rearmSeconds * 1000) + 50);
        EXPECT_EQ(ran, QStringList { QStringLiteral("A") });
        document.drain();
    }

    // A queue waiting for a step arms nothing until the step's wake comes.
    auto script = XmlProcessor::create();
    const auto waiting = ReadyWhenTold::create(ran, QStringLiteral("W"));
    script->addChild(waiting);
    document.queue.startProcessor(script);
    ASSERT_TRUE(processEventsUntil([&] { return document.queue.isWaiting(); }));
    document.queue.armWithin(0);
    EXPECT_FALSE(document.queue.isArmed());
    waiting->ready = true;
    waiting->wakes.last()();
    document.drain();
    EXPECT_EQ(ran.last(), QStringLiteral("W"));
}

// A wake that belongs to an ask the queue made before is ignored: the step
// is asked again only by the wake of the last ask. A script queued while a
// step waits arms a slice, which asks the step anew.
TEST_F(ProcessorQueueTest, OnlyTheWakeOfTheLastAskArmsASlice)
{
    auto script = XmlProcessor::create();
    const auto waiting = ReadyWhenTold::create(ran, QStringLiteral("W"));
    script->addChild(waiting);
    document.queue.startProcessor(script);
    ASSERT_TRUE(processEventsUntil([&] { return document.queue.isWaiting(); }));
    ASSERT_EQ(waiting->asks, 1);
    // Queued behind it: a slice comes, asks again, and the queue waits again.
    auto behind = XmlProcessor::create();
    behind->addChild(recording(ran, QStringLiteral("B")));
    document.queue.startProcessor(behind);
    ASSERT_TRUE(processEventsUntil([&] { return waiting->asks == 2 && document.queue.isWaiting(); }));
    // The first ask's wake is stale.
    waiting->ready = true;
    waiting->wakes.first()();
    runLoopFor(200);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(waiting->asks, 2);
    waiting->wakes.last()();
    document.drain();
    EXPECT_EQ(ran, (QStringList { QStringLiteral("W"), QStringLiteral("B") }));
}

// A script taken out of the queue while its step waits takes the step with
// it: the queue goes on with the next script, then tells whoever waits that
// it ran everything; the step's wake is ignored.
TEST_F(ProcessorQueueTest, AScriptDroppedWhileItsStepWaitsLetsTheQueueGoOn)
{
    auto import = XmlProcessor::create();
    import->setStatusMessage(QStringLiteral("Importing"));
    const auto waiting = ReadyWhenTold::create(ran, QStringLiteral("W"));
    import->addChild(waiting);
    import->addChild(recording(ran, QStringLiteral("W2")));
    auto build = XmlProcessor::create();
    build->addChild(recording(ran, QStringLiteral("B")));
    document.queue.startProcessor(import);
    document.queue.startProcessor(build);
    std::optional<bool> told;
    document.queue.whenIdle(this, [&told](bool ranEverything) { told = ranEverything; });
    ASSERT_TRUE(processEventsUntil([&] { return document.queue.isWaiting(); }));

    const QList<std::shared_ptr<XmlProcessor>> dropped
        = document.queue.dropProcessors([&](const XmlProcessor& script) { return &script == import.get(); });
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.first(), import);
    EXPECT_FALSE(document.queue.isWaiting());
    ASSERT_TRUE(processEventsUntil([&] { return told.has_value(); }));
    EXPECT_TRUE(*told);
    EXPECT_EQ(ran, QStringList { QStringLiteral("B") });
    waiting->ready = true;
    waiting->wakes.last()();
    runLoopFor(100);
    EXPECT_EQ(ran, QStringList { QStringLiteral("B") });
    EXPECT_TRUE(document.queue.isIdle());
}

// Work aside runs on another thread while the queue waits, and is finished
// on the queue's thread; a work that fails makes its step fail with why.
TEST_F(ProcessorQueueTest, WorkAsideRunsOffTheQueuesThreadAndIsFinishedOnIt)
{
    QThread* const queueThread = QThread::currentThread();
    std::atomic<QThread*> workedOn = nullptr;
    std::atomic<bool> release = false;
    QThread* finishedOn = nullptr;
    auto script = XmlProcessor::create();
    script->addChild(XmlWorkAside::createWithWork([&]() -> XmlWorkAside::Finish {
        workedOn = QThread::currentThread();
        while (!release)
            QThread::msleep(5);
        return [&] {
            finishedOn = QThread::currentThread();
            ran.append(QStringLiteral("finished"));
            return false;
        };
    }));
    script->addChild(XmlWorkAside::createWithWork([]() -> XmlWorkAside::Finish { throw lq::Exception(QStringLiteral("ReadFailed"), QStringLiteral("the disk said no")); }));
    script->addChild(recording(ran, QStringLiteral("after")));
    document.queue.startProcessor(script);
    ASSERT_TRUE(processEventsUntil([&] { return workedOn != nullptr && document.queue.isWaiting(); }));
    runLoopFor(200);
    EXPECT_TRUE(ran.isEmpty()) << "the queue waits while the work runs";
    EXPECT_NE(workedOn.load(), queueThread);
    release = true;
    document.drain();
    EXPECT_EQ(finishedOn, queueThread);
    EXPECT_EQ(ran, (QStringList { QStringLiteral("finished"), QStringLiteral("after") }));
    EXPECT_EQ(document.queue.failedSteps(), 1);
    EXPECT_TRUE(document.queue.firstFailure().contains(QStringLiteral("the disk said no"))) << document.queue.firstFailure().toStdString();
}
