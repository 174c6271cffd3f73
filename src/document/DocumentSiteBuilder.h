#pragma once

#include "publish/SiteBuilder.h"

#include <functional>
#include <vector>

class MyDocument;

// The open site as a publication sees it: its destination, its generated
// folder, and a build of that folder behind whatever the queue holds, in a
// folder made anew, that ends only when the queue has run everything (the
// scripts the build adds included). The build is made ready a moment after
// the call that asks for it, from the event loop. A build asked for while one
// runs joins it: both hear of its end. A site that did not change since its
// last build (BuildLedger) is not built again: the callers hear so when it
// would have been made ready. Tests leave the build out, or count it,
// through the services' siteBuilder, which is called in its place.
class DocumentSiteBuilder final : public SiteBuilder {
public:
    explicit DocumentSiteBuilder(MyDocument& document);
    ~DocumentSiteBuilder() override;

    XmlLocation* destination() override;
    QString generatedFolder() override;
    void buildSite(std::function<void()> then, std::function<void(const QString& why)> failed,
        std::function<void(const QString& line)> stepLines) override;
    // Drops the build's scripts (and whatever else the queue held): every
    // caller waiting for it is told it failed.
    void cancelBuild() override;
    bool isBuilding() const override { return _building; }

private:
    // Tells whether the site must be built, and queues its scripts.
    void prepareBuild();
    struct Waiter {
        std::function<void()> then;
        std::function<void(const QString& why)> failed;
    };
    // The queue ran everything, or was emptied first.
    void buildEnded(bool ranEverything);
    // Tells every caller waiting that the build ended: made, or why not.
    void tellWaiters(const QString& why);

    MyDocument& _document;
    bool _building = false;
    // The build asked for was made ready (its scripts queued, or found not needed).
    bool _ready = false;
    bool _cancelled = false;
    std::function<void(const QString& line)> _stepLines;
    std::vector<Waiter> _waiters;
};
