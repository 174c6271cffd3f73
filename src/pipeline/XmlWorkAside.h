#pragma once

#include "pipeline/XmlRun.h"

#include <functional>

// A step whose work is done aside, on a thread of the program's pool, and
// finished on the queue: the first time the queue asks whether it is ready
// it starts the work and answers no, so the window goes on while the work
// runs; once the work is done it wakes the queue, and run() finishes it on
// the queue's thread with what the work handed back. The work holds no
// element: it reads files, not the open site. A work that fails (raises)
// makes the step fail with why.
class XmlWorkAside final : public XmlRun {
public:
    // What the work hands back to be run on the queue's thread as the
    // step's run: true asks for the panels' refresh.
    using Finish = std::function<bool()>;
    using Work = std::function<Finish()>;

    explicit XmlWorkAside(Key key);
    ~XmlWorkAside() override;

    static std::shared_ptr<XmlWorkAside> createWithWork(Work work);
    static XmlWorkAside* cast(XmlBase* object) { return dynamic_cast<XmlWorkAside*>(object); }

    bool readyToRun(const Wake& wake) override;
    bool run() override;

private:
    struct Aside;
    std::shared_ptr<Aside> _aside;
};
