/*
 * Runs a step's work on a thread of Qt's global pool and ends it on the queue: the shared Aside
 * carries the work out and the finish, the failure and the done flag back, all under its mutex,
 * and the thread calls the last wake it was given.
 */
#include "pipeline/XmlWorkAside.h"

#include "pipeline/ProcessorQueue.h"
#include "platform/ExceptionFrame.h"

#include <QThreadPool>

#include <mutex>
#include <utility>

// What the step and the thread of its work share.
struct XmlWorkAside::Aside {
    std::mutex mutex;
    Work work;
    bool started = false;
    bool done = false;
    Finish finish;
    QString failure;
    Wake wake;
};

XmlWorkAside::XmlWorkAside(Key key)
    : XmlRun(key)
    , _aside(std::make_shared<Aside>())
{
}

XmlWorkAside::~XmlWorkAside() = default;

std::shared_ptr<XmlWorkAside> XmlWorkAside::createWithWork(Work work)
{
    std::shared_ptr<XmlWorkAside> step = make<XmlWorkAside>();
    step->_aside->work = std::move(work);
    return step;
}

bool XmlWorkAside::readyToRun(const Wake& wake)
{
    const std::lock_guard lock(_aside->mutex);
    if (_aside->done)
        return true;
    _aside->wake = wake;
    // Only the first call starts the work; a later call before it is done only puts its newer wake
    // in place.
    if (!std::exchange(_aside->started, true)) {
        // The thread holds the Aside, not the step, so what it writes stays alive even when the
        // step is gone.
        QThreadPool::globalInstance()->start([aside = _aside] {
            Finish finish;
            QString failure;
            try {
                if (aside->work)
                    finish = aside->work();
            } catch (...) {
                const auto [name, reason] = ProcessorQueue::currentFailure();
                failure = name + QStringLiteral(": ") + reason;
            }
            Wake told;
            {
                const std::lock_guard done(aside->mutex);
                aside->finish = std::move(finish);
                aside->failure = failure;
                aside->work = {};
                aside->done = true;
                // The wake is taken out under the lock and called after it, so a wake that asks
                // the step again does not find the mutex still held.
                told = std::exchange(aside->wake, {});
            }
            if (told)
                told();
        });
    }
    return false;
}

bool XmlWorkAside::run()
{
    return lq::modelFrame(this, "run", [&] {
        Finish finish;
        QString failure;
        {
            const std::lock_guard lock(_aside->mutex);
            if (!_aside->done)
                return false;
            // The finish is taken out, so it runs once; a second run finds none and answers false.
            finish = std::exchange(_aside->finish, {});
            failure = _aside->failure;
        }
        if (!failure.isEmpty()) {
            reportFailure(QStringLiteral("The work aside failed: ") + failure);
            return false;
        }
        return finish ? finish() : false;
    });
}
