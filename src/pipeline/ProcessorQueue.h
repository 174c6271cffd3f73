#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class BuildLedger;
class DocumentBase;
class XmlProcessor;
class XmlRun;

// A document's first-in, first-out queue of processor scripts (a script may
// also be queued to run next, ahead of the others) and its Activity log. The steps run on the main thread in time slices: a slice runs
// steps until half a second has gone by (at least one step, and the step
// during which the time ran out is finished); a step that would, by the
// longest step of the slice so far, end past the half second is left for
// the next slice, so that a slice of long steps (photos coming in) keeps to
// its time with the window's refresh after it. Then the next slice is armed a
// tenth of a second later on the event loop, so that the user's events are
// handled in between. In a build, a slice also ends before a step when the
// cores already hold as many of the build's images as they take ahead
// (BuildOutputs::hasRoomAside): the window's thread never waits for them,
// and the next slice comes a hundredth of a second later. What the cores
// leave to be made on the main thread (BuildOutputs::takeLeftInTurn) runs in
// a slice before the next step, as a step does. The build's pages,
// pictures and copies are written by its writer in the order the steps hand
// them over (BuildOutputs::writeFileAside): a slice also ends before a step
// while the writer holds as much as it takes ahead, and what the cores or
// the writer could not write is told at the end of each slice, each as a
// failed step. A slice that
// finds no step left goes idle and tells whoever waits for the queue
// (whenIdle); after steps ran in it, they are told in a slice of their own,
// on the event loop's next turn (the window's events are handled in
// between; the queue is idle, so nothing is gained by waiting longer),
// and in a build only once its images and files are written (looked at
// again once the build's writer tells they are, and every hundredth of a
// second meanwhile). The next queued script starts it again.
//
// Before it runs a step, the queue asks whether the step is ready
// (XmlRun::readyToRun). A step that is not (its photo is still being made
// ready on another core) stays first in its script, the slice ends there
// and no slice is armed: the step's wake, called from whatever thread
// makes what it needs, arms the next slice at once on the event loop. So
// the window's thread never waits for another thread's work, and the
// queue neither spins nor polls meanwhile (isWaiting). The queue runs on
// the application's thread.
//
// Each step's status line goes to the Activity log before it runs; a step
// that fails is logged there and counted, and the next one runs. The status
// line of the head script and the share done of all the work queued since
// the queue was last idle (a build's scripts, an import's) are kept for the
// window to show: a script queued next by a step stands for that step's
// part of the work, so the share only ever grows while the queue works.
class ProcessorQueue {
public:
    static constexpr double sliceSeconds = 0.5;
    static constexpr double rearmSeconds = 0.1;
    static constexpr double coresSeconds = 0.01;

    explicit ProcessorQueue(DocumentBase* document);
    ~ProcessorQueue();
    ProcessorQueue(const ProcessorQueue&) = delete;
    ProcessorQueue& operator=(const ProcessorQueue&) = delete;

    // Milliseconds from any fixed start; the default is the monotonic clock.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

    // --- Queue ----------------------------------------------------------------
    // Queues the script behind the others and arms a slice; a script without
    // steps (or nothing) is ignored.
    void startProcessor(const std::shared_ptr<XmlProcessor>& processor);
    // Queues the script ahead of the others, the one under way included:
    // its steps run next. A script without steps (or nothing) is ignored.
    void startProcessorNext(const std::shared_ptr<XmlProcessor>& processor);
    // One time slice.
    void processor();
    // Cancels the armed slices; the queue stays as it is.
    void stopProcessor();
    // Arms the slice that queueing a script into an idle queue armed a
    // tenth of a second ahead to come within the seconds instead (on the
    // next turn of the event loop when none are left): for work whose first
    // turn began before it was queued, while the window went on answering
    // (a build made ready on a thread of its own). Nothing when no slice is
    // armed (the queue waits for a step, or holds nothing).
    void armWithin(double seconds);
    // Stops, drops every script, sets the progress to 0 and hides the status line.
    void cancelActivity();
    // Takes the scripts `which` picks out of the queue with the steps they
    // have not run (a step waiting to be ready included), between slices;
    // their part of the work goes from the whole. The queue goes on with
    // the others, or goes idle as when it has run everything (whoever waits
    // for it is told so). The scripts taken.
    QList<std::shared_ptr<XmlProcessor>> dropProcessors(const std::function<bool(const XmlProcessor& script)>& which);
    const QList<std::shared_ptr<XmlProcessor>>& processors() const { return _processors; }
    bool isIdle() const;
    // Calls `then` once the queue has run every script, those queued on the
    // way included (at once when it holds none), with true; with false when
    // cancelActivity dropped them first. Told at the end of the slice that
    // found no step left; the owner takes its calls back with forgetWaiters.
    void whenIdle(const void* owner, std::function<void(bool ranEverything)> then);
    void forgetWaiters(const void* owner);
    // The steps that failed (raised, or reported what they could not do)
    // since the count was last cleared: a build with any may not be published.
    int failedSteps() const { return _failedSteps; }
    // What the first of them reported ("" when none failed).
    const QString& firstFailure() const { return _firstFailure; }
    void clearFailedSteps()
    {
        _failedSteps = 0;
        _firstFailure.clear();
    }
    // Whether a slice is armed.
    bool isArmed() const;
    // Whether the queue waits for a step that is not ready yet: no slice is
    // armed, and the next one comes when the step's wake is called.
    bool isWaiting() const { return _waiting; }

    // The name and reason of the failure being handled (called in a catch
    // block); for a failure that came through exception frames, those of
    // the failure it began with.
    static std::pair<QString, QString> currentFailure();

    // The ledger each step of a build of the site consults before it makes
    // its outputs (nothing outside a build).
    void setBuildLedger(BuildLedger* ledger) { _ledger = ledger; }

    // --- Activity log -----------------------------------------------------------
    // Where each step's status line goes instead of the Activity log, when
    // set (a publication's build shows them in its details); what failed
    // is always written to the log.
    void setStepLog(std::function<void(const QString& line)> log) { _stepLog = std::move(log); }
    // Appends the line and a line feed.
    void addActivityString(const QString& line);
    // Appends the text as it is. The log keeps its newest lines: once it
    // holds more than `activityKept` characters, its oldest lines go, down
    // to three quarters of that, and its revision changes.
    void appendActivityText(const QString& text);
    static constexpr qsizetype activityKept = 512 * 1024;
    const QString& activityText() const { return _activityText; }
    void setActivityText(const QString& text);
    // Changes whenever the Activity text is replaced rather than added to:
    // while it stays the same, the text shown before is the beginning of
    // the text now.
    quint64 activityRevision() const { return _activityRevision; }

    // --- Status line and progress ----------------------------------------------
    bool statusHidden() const { return _statusHidden; }
    const QString& statusMessage() const { return _statusMessage; }
    // The share (in percent) done of the work queued since the queue was
    // last idle. Each step of a script queued behind the others counts
    // alike; a script a step queues next (a page's, by the build's step for
    // the page) shares out that step's part among its own steps; a script
    // queued behind work under way shares out what was left of the whole
    // with it, so the share never goes back until the queue is idle again.
    double progress() const { return _progress; }

    // Work a step leaves for the end of the current slice, before the
    // window turns again: of the work asked for under one key in a slice,
    // the first is done, once (a step that undoes what each step of a
    // slice does, once for all of them).
    void atSliceEnd(const QString& key, std::function<void()> work);

    // Called after a slice in which a step asked for it (the editor panels reload).
    void setRefreshHandler(std::function<void()> handler) { _refresh = std::move(handler); }
    // Called whenever the Activity log, the status line or the progress changed.
    void setDisplayHandler(std::function<void()> handler) { _display = std::move(handler); }

private:
    void queue(const std::shared_ptr<XmlProcessor>& processor, bool next);
    // Asks the step whether it is ready, handing it a wake for this wait;
    // a step that is not leaves the queue waiting.
    bool askReady(XmlRun& step);
    // The wake of a wait: callable from any thread, for as long as anyone
    // holds it; it reaches the queue on the application's event loop, and
    // nothing once the queue is gone.
    std::function<void()> wakeFor(quint64 wait);
    // A call that, from any thread, brings the slice armed then forward to
    // the event loop's next turn (nothing when none is armed, or once the
    // queue is gone).
    std::function<void()> hurry();
    // The step of the wait may be ready: the next slice is armed at once.
    void wake(quint64 wait);
    void arm(double seconds = rearmSeconds);
    // Whether the build's images already fill the cores.
    bool coresAreFull() const;
    void noteFailure(const QString& what);
    // Tells each image or file of the build that the cores or the writer
    // could not write, as they tell it, as a failed step.
    void tellWriteFailures();
    void hideStatus();
    void showHeadStatus();
    void display();
    // Tells every waiter of whenIdle (those added meanwhile wait for the next time).
    void tellIdle(bool ranEverything);
    // The share of the work (progress()) as the counts stand now.
    double shareDone() const;
    // Counts the work of a script just queued: its steps' part of the whole.
    void countWork(XmlProcessor* script, bool next);
    // Forgets the work counted (the queue is idle or emptied).
    void forgetWork();

    DocumentBase* _document;
    BuildLedger* _ledger = nullptr;
    QList<std::shared_ptr<XmlProcessor>> _processors;
    Clock _clock;
    QString _activityText;
    quint64 _activityRevision = 0;
    QString _statusMessage;
    double _progress = 0.0;
    int _failedSteps = 0;
    QString _firstFailure;
    bool _statusHidden = true;
    std::function<void()> _refresh;
    QList<std::pair<QString, std::function<void()>>> _sliceEnd;
    // Does the work left for the slice's end.
    void endSlice();
    std::function<void()> _display;
    std::function<void(const QString&)> _stepLog;
    // The share done: `_shareBefore` percent when the work counted in
    // `_workTotal` began to be counted, and `_workDone` of that work done
    // since. Each queued script's steps each stand for a part of the work.
    double _shareBefore = 0.0;
    double _workTotal = 0.0;
    double _workDone = 0.0;
    QHash<const XmlProcessor*, double> _workOfAStep;
    // The step under way: its part of the work, and the scripts it queued
    // next, which share that part out.
    struct StepUnderWay {
        double work = 0.0;
        QList<const XmlProcessor*> queuedNext;
    };
    std::optional<StepUnderWay> _underWay;
    struct Waiter {
        const void* owner;
        std::function<void(bool)> then;
    };
    QList<Waiter> _waiters;
    // What the wakes handed out reach: the queue while it lives.
    struct Waking {
        ProcessorQueue* queue = nullptr;
    };
    std::shared_ptr<Waking> _waking;
    // The number of the last wait, and whether the queue is in it.
    quint64 _waits = 0;
    bool _waiting = false;
};
