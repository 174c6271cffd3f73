#pragma once

#include "model/core/XmlBase.h"

#include <functional>

class BuildLedger;
class BuildOutputs;
class ProcessorQueue;
class XmlProcessor;

// The base of every step of a processor script. The queue takes a step out
// of its processor, gives it the document and makes the processor its parent
// again (without ownership) while it asks for its status line and runs it.
class XmlRun : public XmlBase {
public:
    explicit XmlRun(Key key);

    static std::shared_ptr<XmlRun> create();
    static XmlRun* cast(XmlBase* object) { return dynamic_cast<XmlRun*>(object); }

    // Does the step's work; true asks the document to refresh its editor
    // panels after the current time slice. The base does nothing.
    virtual bool run();
    // Whether the step can do its work now, asked by the queue before it
    // runs the step. A step whose work needs what another thread still
    // makes (a photo made ready on another core) answers false instead of
    // waiting for it, and hands `wake` to whoever makes it, to be called
    // (from any thread, at once when it is made meanwhile) once it is: the
    // queue gives the window back and asks again when `wake` is called,
    // never before. A call of an older `wake` is ignored. The base is
    // always ready.
    using Wake = std::function<void()>;
    virtual bool readyToRun(const Wake& wake);
    // The line appended to the Activity log before the step runs: the
    // processor's status and a line feed; "" when the parent is no processor.
    virtual QString statusMessage();

    void setDocument(DocumentBase* document) { _document = document; }
    DocumentBase* document() const { return _document; }
    // The ledger of what is current in a build, while the queue runs a
    // build of the site; else nothing.
    void setBuildLedger(BuildLedger* ledger) { _ledger = ledger; }
    BuildLedger* buildLedger() const;
    // The queue that runs the step, if any.
    void setQueue(ProcessorQueue* queue) { _queue = queue; }
    // Work for the end of the queue's current slice (ProcessorQueue::atSliceEnd);
    // done at once by a step that no queue runs.
    void atSliceEnd(const QString& key, const std::function<void()>& work);
    // The ledger's record of what each output is made from, in a build; else nothing.
    BuildOutputs* buildOutputs() const;
    // The parent when it is a processor, else nothing.
    XmlProcessor* processor() const;
    // The parent processor's status, or "" without one.
    QString processorStatus() const;
    // Whether the step reported that it could not do its work, and the line
    // it reported.
    bool failed() const { return !_failure.isEmpty(); }
    const QString& failure() const { return _failure; }

protected:
    // Adds the line to the document's Activity log and to the program's log,
    // and marks the step failed: for what a step could not do.
    void reportFailure(const QString& line);

    DocumentBase* _document = nullptr;
    BuildLedger* _ledger = nullptr;
    ProcessorQueue* _queue = nullptr;
    QString _failure;
};
