#include "pipeline/ProcessorQueue.h"

#include "pipeline/BuildLedger.h"
#include "pipeline/BuildOutputs.h"
#include "pipeline/XmlProcessor.h"
#include "pipeline/XmlRun.h"
#include "platform/DelayedCall.h"
#include "platform/Exception.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace {

const QString sliceKey = QStringLiteral("processor:");

// What is left of the work counted when it is all done, but for the
// rounding of the parts that scripts queued next share out.
constexpr double workLeftOver = 1e-9;

qint64 monotonicMilliseconds()
{
    static QElapsedTimer start = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return start.elapsed();
}

} // namespace

std::pair<QString, QString> ProcessorQueue::currentFailure()
{
    try {
        throw;
    } catch (const lq::Exception& failure) {
        if (failure.isTrace() && !failure.originName().isEmpty())
            return { failure.originName(), failure.originReason() };
        return { failure.name(), failure.reason() };
    } catch (const std::exception& failure) {
        return { QStringLiteral("std::exception"), QString::fromUtf8(failure.what()) };
    } catch (...) {
        return { QStringLiteral("unknown"), QStringLiteral("unknown failure") };
    }
}

ProcessorQueue::ProcessorQueue(DocumentBase* document)
    : _document(document)
    , _clock(&monotonicMilliseconds)
    , _waking(std::make_shared<Waking>(Waking { this }))
{
}

ProcessorQueue::~ProcessorQueue()
{
    _waking->queue = nullptr;
    stopProcessor();
}

void ProcessorQueue::setClock(Clock clock)
{
    _clock = clock ? std::move(clock) : Clock(&monotonicMilliseconds);
}

void ProcessorQueue::startProcessor(const std::shared_ptr<XmlProcessor>& processor)
{
    queue(processor, false);
}

void ProcessorQueue::startProcessorNext(const std::shared_ptr<XmlProcessor>& processor)
{
    queue(processor, true);
}

void ProcessorQueue::queue(const std::shared_ptr<XmlProcessor>& processor, bool next)
{
    if (!processor || processor->numberChildren() == 0)
        return;
    processor->setTotalCount();
    processor->setDocument(_document);
    stopProcessor();
    if (next)
        _processors.prepend(processor);
    else
        _processors.append(processor);
    countWork(processor.get(), next);
    arm();
}

void ProcessorQueue::countWork(XmlProcessor* script, bool next)
{
    if (next && _underWay) {
        // The step under way hands its part of the work on to the scripts
        // it queues next, shared alike.
        _underWay->queuedNext.append(script);
        const double each = _underWay->work / static_cast<double>(_underWay->queuedNext.size());
        for (const XmlProcessor* queued : std::as_const(_underWay->queuedNext))
            _workOfAStep.insert(queued, each / static_cast<double>(std::max(1, queued->totalCount())));
        return;
    }
    // Work queued behind work under way shares out what is left of the
    // whole with it; after work that is all done it starts anew.
    if (_workTotal > 0 && _workTotal - _workDone <= workLeftOver * _workTotal && !_underWay)
        forgetWork();
    if (_workDone > 0) {
        _shareBefore = shareDone();
        _workTotal -= _workDone;
        _workDone = 0.0;
    }
    _workTotal += script->totalCount();
    _workOfAStep.insert(script, 1.0);
}

double ProcessorQueue::shareDone() const
{
    if (_workTotal <= 0)
        return _shareBefore;
    if (_workTotal - _workDone <= workLeftOver * _workTotal)
        return 100.0;
    return _shareBefore + (100.0 - _shareBefore) * (_workDone / _workTotal);
}

void ProcessorQueue::forgetWork()
{
    _shareBefore = 0.0;
    _workTotal = 0.0;
    _workDone = 0.0;
    _workOfAStep.clear();
    _underWay.reset();
}

void ProcessorQueue::arm(double seconds)
{
    lq::performAfter(this, sliceKey, seconds, [this] { processor(); });
}

bool ProcessorQueue::coresAreFull() const
{
    return _ledger && !_ledger->outputs().hasRoomAside();
}

void ProcessorQueue::armWithin(double seconds)
{
    if (!isArmed() || _waiting)
        return;
    stopProcessor();
    arm(std::clamp(seconds, 0.0, rearmSeconds));
}

void ProcessorQueue::stopProcessor()
{
    lq::cancel(this, sliceKey);
}

bool ProcessorQueue::isArmed() const
{
    return lq::pendingCalls(this, sliceKey) > 0;
}

bool ProcessorQueue::isIdle() const
{
    return _processors.isEmpty() && !isArmed();
}

bool ProcessorQueue::askReady(XmlRun& step)
{
    const quint64 wait = ++_waits;
    _waiting = true;
    bool ready = true;
    try {
        ready = step.readyToRun(wakeFor(wait));
    } catch (...) {
        // A step that cannot tell runs, and fails there if it must.
        ready = true;
    }
    _waiting = !ready;
    return ready;
}

std::function<void()> ProcessorQueue::wakeFor(quint64 wait)
{
    return [waking = _waking, wait] {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [waking, wait] {
                if (waking->queue)
                    waking->queue->wake(wait);
            },
            Qt::QueuedConnection);
    };
}

std::function<void()> ProcessorQueue::hurry()
{
    return [waking = _waking] {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [waking] {
                ProcessorQueue* queue = waking->queue;
                if (queue && queue->isArmed() && !queue->_waiting) {
                    queue->stopProcessor();
                    queue->arm(0.0);
                }
            },
            Qt::QueuedConnection);
    };
}

void ProcessorQueue::wake(quint64 wait)
{
    if (!_waiting || wait != _waits)
        return;
    _waiting = false;
    arm(0.0);
}

void ProcessorQueue::cancelActivity()
{
    stopProcessor();
    _waiting = false;
    _processors.clear();
    forgetWork();
    _progress = 0.0;
    _statusHidden = true;
    display();
    tellIdle(false);
}

QList<std::shared_ptr<XmlProcessor>> ProcessorQueue::dropProcessors(const std::function<bool(const XmlProcessor& script)>& which)
{
    QList<std::shared_ptr<XmlProcessor>> dropped;
    if (!which)
        return dropped;
    const std::shared_ptr<XmlProcessor> head = _processors.isEmpty() ? nullptr : _processors.first();
    for (auto script = _processors.begin(); script != _processors.end();) {
        if (!which(**script)) {
            ++script;
            continue;
        }
        // Its steps not run yet are work that will not be done.
        const double left = _workOfAStep.value(script->get(), 0.0) * (*script)->numberChildren();
        _workTotal = std::max(_workDone, _workTotal - left);
        _workOfAStep.remove(script->get());
        dropped.append(*script);
        script = _processors.erase(script);
    }
    if (dropped.isEmpty())
        return dropped;
    // A step waiting to be ready went with its script: the queue goes on.
    if (_waiting && (_processors.isEmpty() || _processors.first() != head)) {
        _waiting = false;
        arm(0.0);
    } else if (!_waiting && !isArmed()) {
        arm(0.0);
    }
    if (!_processors.isEmpty())
        showHeadStatus();
    return dropped;
}

void ProcessorQueue::whenIdle(const void* owner, std::function<void(bool ranEverything)> then)
{
    if (!then)
        return;
    if (_processors.isEmpty()) {
        then(true);
        return;
    }
    _waiters.append({ owner, std::move(then) });
}

void ProcessorQueue::forgetWaiters(const void* owner)
{
    _waiters.removeIf([owner](const Waiter& waiter) { return waiter.owner == owner; });
}

void ProcessorQueue::tellIdle(bool ranEverything)
{
    const QList<Waiter> told = std::exchange(_waiters, {});
    for (const Waiter& waiter : told) {
        try {
            waiter.then(ranEverything);
        } catch (...) {
            const auto [name, reason] = currentFailure();
            lq::log(QStringLiteral("error after the queue ran: ") + name + QStringLiteral(": ") + reason);
        }
    }
}

void ProcessorQueue::processor()
{
    try {
        const qint64 start = _clock();
        const qint64 slice = static_cast<qint64>(sliceSeconds * 1000);
        bool refresh = false;
        bool timeRanOut = false;
        bool coresFull = false;
        // The longest step of this slice so far: a step that would, by it,
        // end past the slice's time waits for the next slice.
        qint64 longestStep = 0;
        bool stepsRan = false;
        for (;;) {
            const qint64 stepStart = _clock();
            if (stepStart - start >= slice || (longestStep > 0 && stepStart - start + longestStep > slice)) {
                timeRanOut = true;
                break;
            }

            // What the cores left to be made here runs first, as a step does.
            if (std::function<void()> inTurn = _ledger ? _ledger->outputs().takeLeftInTurn() : std::function<void()>()) {
                try {
                    inTurn();
                } catch (...) {
                    const auto [name, reason] = currentFailure();
                    noteFailure(name + QStringLiteral(": ") + reason);
                    addActivityString(QStringLiteral("**** ERROR ****"));
                    addActivityString(QStringLiteral("processor error: ") + name + QStringLiteral(": ") + reason);
                }
                longestStep = std::max(longestStep, _clock() - stepStart);
                stepsRan = true;
                continue;
            }

            // Take the next step out of the head script; emptied scripts leave.
            while (!_processors.isEmpty() && _processors.first()->numberChildren() == 0)
                _workOfAStep.remove(_processors.takeFirst().get());
            if (_processors.isEmpty()) {
                try {
                    hideStatus();
                } catch (...) {
                    lq::log(QStringLiteral("+non fatal error updating status bar"));
                }
                break;
            }
            // A step would wait for the cores to take its images: the slice
            // ends, and the window turns while they work.
            if (coresAreFull()) {
                coresFull = true;
                break;
            }
            const std::shared_ptr<XmlProcessor> head = _processors.first();
            const XmlBasePtr next = head->firstChild();
            const std::shared_ptr<XmlRun> step = std::dynamic_pointer_cast<XmlRun>(next);
            if (step) {
                step->setDocument(_document);
                step->setBuildLedger(_ledger);
                step->setQueue(this);
                // A step that is not ready stays first; the slice ends, and
                // its wake arms the next one.
                if (!askReady(*step)) {
                    step->setQueue(nullptr);
                    // The window shows the work under way while it waits.
                    try {
                        showHeadStatus();
                    } catch (...) {
                        lq::log(QStringLiteral("+non fatal error updating status bar"));
                    }
                    break;
                }
            }
            head->removeChildWithoutDeletingChildren(next.get());
            if (step) {
                _underWay = StepUnderWay { _workOfAStep.value(head.get(), 0.0), {} };
                step->setParent(head.get());
                try {
                    if (_stepLog)
                        _stepLog(step->statusMessage());
                    else
                        appendActivityText(step->statusMessage());
                    if (step->run())
                        refresh = true;
                    if (step->failed())
                        noteFailure(step->failure());
                } catch (...) {
                    const auto [name, reason] = currentFailure();
                    noteFailure(name + QStringLiteral(": ") + reason);
                    addActivityString(QStringLiteral("**** ERROR ****"));
                    addActivityString(QStringLiteral("processor error: ") + name + QStringLiteral(": ") + reason);
                    addActivityString(lq::className(typeid(*step)));
                }
                step->setParent(nullptr);
                step->setQueue(nullptr);
                // A step that queued scripts next has its part done as theirs are.
                if (_underWay && _underWay->queuedNext.isEmpty())
                    _workDone += _underWay->work;
                _underWay.reset();
                longestStep = std::max(longestStep, _clock() - stepStart);
                stepsRan = true;
            }

            try {
                showHeadStatus();
            } catch (...) {
                lq::log(QStringLiteral("+non fatal error updating status bar"));
            }
        }

        endSlice();
        tellWriteFailures();
        if (refresh && _refresh) {
            try {
                _refresh();
            } catch (...) {
                lq::log(QStringLiteral("+non fatal error updating editor"));
            }
        }
        if (_waiting) {
            // The step's wake arms the next slice.
        } else if (coresFull) {
            arm(coresSeconds);
        } else if (timeRanOut) {
            arm();
        } else if (_processors.isEmpty()) {
            // What waits for the queue (a build's end, with the site forced
            // to the disk, which may take most of a slice) gets a slice of
            // its own after steps that ran in this one.
            // The build's images still on the cores and its files still with
            // the writer, which then forces them onto the disk, are waited
            // for here, a slice at a time, rather than by whoever waits for
            // the queue.
            if (_ledger)
                _ledger->outputs().forceAside();
            if (!_waiters.isEmpty() && _ledger && _ledger->outputs().isWritingAside()) {
                _ledger->outputs().whenWrittenAside(hurry());
                arm(coresSeconds);
            }
            else if (!_waiters.isEmpty() && stepsRan)
                arm(0.0);
            else
                tellIdle(true);
        }
    } catch (...) {
        const auto [name, reason] = currentFailure();
        lq::log(QStringLiteral("*** FATAL ERROR IN PROCESSOR ***"));
        lq::log(QStringLiteral("processor error: ") + name + QStringLiteral(": ") + reason);
        endSlice();
    }
}

void ProcessorQueue::atSliceEnd(const QString& key, std::function<void()> work)
{
    for (const auto& [asked, _] : _sliceEnd)
        if (asked == key)
            return;
    _sliceEnd.append({ key, std::move(work) });
}

void ProcessorQueue::endSlice()
{
    // Work done here may ask for more; that waits for the next slice.
    const QList<std::pair<QString, std::function<void()>>> left = std::exchange(_sliceEnd, {});
    for (const auto& [key, work] : left) {
        try {
            work();
        } catch (...) {
            const auto [name, reason] = currentFailure();
            lq::log(QStringLiteral("+non fatal error at the end of a slice: ") + key + QStringLiteral(": ") + name + QStringLiteral(": ") + reason);
        }
    }
}

void ProcessorQueue::tellWriteFailures()
{
    if (!_ledger)
        return;
    for (const QString& failure : _ledger->outputs().takeWriteFailures()) {
        noteFailure(failure);
        addActivityString(failure);
        lq::log(failure);
    }
}

void ProcessorQueue::noteFailure(const QString& what)
{
    if (_failedSteps++ == 0)
        _firstFailure = what;
}

void ProcessorQueue::hideStatus()
{
    forgetWork();
    _progress = 0.0;
    _statusHidden = true;
    display();
}

void ProcessorQueue::showHeadStatus()
{
    // The head is the script whose steps are under way (the one just emptied
    // stays the head until the next step is taken).
    if (_processors.isEmpty())
        return;
    const std::shared_ptr<XmlProcessor>& head = _processors.first();
    _statusHidden = false;
    _statusMessage = head->statusMessage();
    _progress = shareDone();
    display();
}

void ProcessorQueue::addActivityString(const QString& line)
{
    appendActivityText(line + QLatin1Char('\n'));
}

void ProcessorQueue::appendActivityText(const QString& text)
{
    _activityText += text;
    // A long session's log keeps its newest lines; it is cut a quarter at
    // a time, so that the view takes it anew only now and then.
    if (_activityText.size() > activityKept) {
        const qsizetype keep = activityKept * 3 / 4;
        const qsizetype lineEnd = _activityText.indexOf(QLatin1Char('\n'), _activityText.size() - keep);
        _activityText.remove(0, lineEnd < 0 || lineEnd + 1 >= _activityText.size() ? _activityText.size() - keep : lineEnd + 1);
        ++_activityRevision;
    }
    display();
}

void ProcessorQueue::setActivityText(const QString& text)
{
    _activityText = text;
    ++_activityRevision;
    display();
}

void ProcessorQueue::display()
{
    if (_display)
        _display();
}
