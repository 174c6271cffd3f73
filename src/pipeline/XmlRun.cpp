/*
 * Gives every script step its defaults and its ties to the queue: the base step does nothing and
 * is always ready, build answers come only while the ledger builds, and failures stay on the step.
 */
#include "pipeline/XmlRun.h"

#include "pipeline/BuildLedger.h"
#include "pipeline/ProcessorQueue.h"
#include "pipeline/XmlProcessor.h"
#include "model/core/DocumentBase.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"

XmlRun::XmlRun(Key key)
    : XmlBase(key)
{
}

std::shared_ptr<XmlRun> XmlRun::create()
{
    return make<XmlRun>();
}

bool XmlRun::run()
{
    return false;
}

bool XmlRun::readyToRun(const Wake&)
{
    return true;
}

BuildLedger* XmlRun::buildLedger() const
{
    // A ledger set on the step counts only while it builds, so buildOutputs also answers nothing
    // once the build is over.
    return _ledger && _ledger->isBuilding() ? _ledger : nullptr;
}

void XmlRun::atSliceEnd(const QString& key, const std::function<void()>& work)
{
    // Without a queue there is no slice to wait for, so the work is done now.
    if (_queue)
        _queue->atSliceEnd(key, work);
    else
        work();
}

BuildOutputs* XmlRun::buildOutputs() const
{
    BuildLedger* ledger = buildLedger();
    return ledger ? &ledger->outputs() : nullptr;
}

XmlProcessor* XmlRun::processor() const
{
    return XmlProcessor::cast(parent());
}

QString XmlRun::processorStatus() const
{
    const XmlProcessor* owner = processor();
    return owner ? owner->statusMessage() : QString();
}

QString XmlRun::statusMessage()
{
    return lq::modelFrame(this, "statusMessage", [&]() -> QString {
        if (!processor())
            return QStringLiteral("");
        return processorStatus() + QLatin1Char('\n');
    });
}

void XmlRun::reportFailure(const QString& line)
{
    _failure = line;
    lq::log(line);
    if (_document)
        _document->addActivityString(line);
}
