#pragma once

#include "pipeline/SiteBuildRecord.h"
#include "publish/SiteBuilder.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

class MyDocument;

// The open site as a publication sees it: its destination, its generated
// folder, and a build of that folder behind whatever the queue holds, in a
// folder made anew, that ends only when the queue has run everything (the
// scripts the build adds included). The build is made ready a moment after
// the call that asks for it, from the event loop: the site folder's files
// are looked at on a thread of its own meanwhile (the look that tells
// whether the site changed and notes what the build starts from), and the
// build is made ready once the look is handed back. A build asked for while one
// runs joins it: both hear of its end. A site that did not change since its
// last build (BuildLedger) is not built again: the callers hear so when it
// would have been made ready. Tests leave the build out, or count it,
// through the services' siteBuilder, which is called in its place. The
// build's first turn, the tenth of a second the queue leaves the window
// before the first slice of new work, is counted from the moment the
// build was asked for: the window answered while the site was looked at,
// so the build's scripts start once that tenth of a second is over, not a
// whole tenth after they were queued.
class DocumentSiteBuilder final : public SiteBuilder {
public:
    explicit DocumentSiteBuilder(MyDocument& document);
    ~DocumentSiteBuilder() override;

    XmlLocation* destination() override;
    QString generatedFolder() override;
    void buildSite(std::function<void()> then, std::function<void(const QString& why)> failed,
        std::function<void(const QString& line)> stepLines) override;
    void buildSiteToList(std::function<void()> then, std::function<void(const QString& why)> failed,
        std::function<void(const QString& line)> stepLines) override;
    // Drops the build's scripts (and whatever else the queue held): every
    // caller waiting for it is told it failed.
    void cancelBuild() override;
    bool isBuilding() const override { return _building; }

private:
    // Either build; `listedAfter`: a listing that holds every file of the
    // generated site to what the build holds it to be follows it (only the
    // request that starts a build tells).
    void build(std::function<void()> then, std::function<void(const QString& why)> failed,
        std::function<void(const QString& line)> stepLines, bool listedAfter);
    // Looks at the site folder's files off the window's thread, then makes
    // the build ready with what the look found.
    void lookThenPrepare();
    // Tells whether the site must be built, and queues its scripts. `look`:
    // the site's files as looked at ahead; without it, they are looked at now.
    void prepareBuild(std::optional<SiteBuildRecord::Look> look = std::nullopt);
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
    // Since the build under way was asked for.
    QElapsedTimer _asked;
    // The build asked for was made ready (its scripts queued, or found not needed).
    bool _ready = false;
    bool _cancelled = false;
    // The build under way is listed right after it (buildSiteToList).
    bool _listedAfter = false;
    std::function<void(const QString& line)> _stepLines;
    std::vector<Waiter> _waiters;
    // The look under way, the count that tells its answer from a dropped
    // one's, and what its answer is handed to on the event loop.
    std::thread _looking;
    quint64 _looks = 0;
    std::unique_ptr<QObject> _answers;
};
