#include "document/DocumentSiteBuilder.h"

#include "document/DocumentSave.h"
#include "document/MyDocument.h"
#include "pipeline/ProcessorQueue.h"
#include "pipeline/SiteScripts.h"
#include "platform/DelayedCall.h"
#include "platform/Services.h"

#include <QMetaObject>

#include <utility>

namespace {

const QString readyKey = QStringLiteral("buildSite:");
// How long after it is asked for a build is made ready.
constexpr double readySeconds = 0.02;

QString cancelledBuild()
{
    return QStringLiteral("The build of the site was cancelled.");
}

} // namespace

DocumentSiteBuilder::DocumentSiteBuilder(MyDocument& document)
    : _document(document)
    , _answers(std::make_unique<QObject>())
{
}

DocumentSiteBuilder::~DocumentSiteBuilder()
{
    // A look under way ends first; its answer goes with the object it was
    // handed to.
    ++_looks;
    if (_looking.joinable())
        _looking.join();
    _answers.reset();
    lq::cancelAll(this);
    _document.queue().forgetWaiters(this);
    if (_building)
        _document.queue().setStepLog({});
}

XmlLocation* DocumentSiteBuilder::destination()
{
    return _document.location();
}

QString DocumentSiteBuilder::generatedFolder()
{
    return _document.fileName() + QStringLiteral("/homepage");
}

void DocumentSiteBuilder::buildSite(std::function<void()> then, std::function<void(const QString& why)> failed,
    std::function<void(const QString& line)> stepLines)
{
    build(std::move(then), std::move(failed), std::move(stepLines), false);
}

void DocumentSiteBuilder::buildSiteToList(std::function<void()> then, std::function<void(const QString& why)> failed,
    std::function<void(const QString& line)> stepLines)
{
    build(std::move(then), std::move(failed), std::move(stepLines), true);
}

void DocumentSiteBuilder::build(std::function<void()> then, std::function<void(const QString& why)> failed,
    std::function<void(const QString& line)> stepLines, bool listedAfter)
{
    if (const auto& replacement = lq::services().siteBuilder) {
        replacement(_document, std::move(then));
        return;
    }
    _waiters.push_back({ std::move(then), std::move(failed) });
    if (_building)
        return;
    _building = true;
    _asked.start();
    _ready = false;
    _cancelled = false;
    _listedAfter = listedAfter;
    _stepLines = std::move(stepLines);
    lookThenPrepare();
}

void DocumentSiteBuilder::lookThenPrepare()
{
    // Telling whether the site changed looks at every file of the site
    // folder: that look is taken on a thread of its own while the window
    // answers (the save an export makes just before was a wait of its own),
    // and the build is made ready once it is handed back.
    // The folder as the changes under way leave it; the look waits for them
    // on its own thread.
    const MyDocument::WrittenFolder written = _document.siteFolderAsWritten();
    const std::shared_ptr<lq::ConfinedFolder> site = written.folder;
    if (!site) {
        lq::performAfter(this, readyKey, readySeconds, [this] {
            if (_building && !_ready)
                prepareBuild();
        });
        return;
    }
    if (_looking.joinable())
        _looking.join();
    const quint64 asked = ++_looks;
    QObject* answers = _answers.get();
    _looking = std::thread([this, site, answers, asked, notInputs = _document.exportPreparation().notInputs(), saved = written.written,
                               publication = _document.takePublicationSave()] {
        // A save under way stages its files in the site folder: they are
        // looked at once they are in place, as are the last build's records
        // (which no look reads, but whose writing passes through the folder).
        saved.wait();
        _document.exportPreparation().waitForRecords();
        // The save made for this build (a publication's) that could not be
        // written left the folder holding an older site than the window
        // shows: that site is not built, nor published.
        QString unsaved;
        if (publication) {
            publication->written().wait();
            if (!publication->outcome().saved)
                unsaved = publication->outcome().why;
        }
        std::optional<QList<lq::ConfinedFolder::Entry>> inputs;
        if (unsaved.isEmpty())
            inputs = SiteBuildRecord::inputEntries(*site, notInputs);
        QMetaObject::invokeMethod(
            answers,
            [this, site, asked, inputs = std::move(inputs), unsaved]() mutable {
                if (asked != _looks || !_building || _ready)
                    return;
                if (!unsaved.isEmpty()) {
                    lq::cancel(this, readyKey);
                    _building = false;
                    _stepLines = {};
                    tellWaiters(QStringLiteral("The website could not be saved, so it was not built: ") + unsaved);
                    return;
                }
                // A site folder opened anew since (a save as) is looked at again.
                if (site != _document.siteFolder()) {
                    prepareBuild();
                    return;
                }
                SiteBuildRecord::Look look;
                look.inputs = std::move(inputs);
                // The last build is looked at as it goes aside, so that
                // nothing written to it meanwhile is missed: before a
                // listing, its files as that build left them, which the
                // listing holds each file to.
                look.generated = _listedAfter ? _document.exportPreparation().generatedEntries(site, &look.generatedListedAt)
                                              : SiteBuildRecord::generatedEntries(*site, &look.generatedListedAt);
                prepareBuild(std::move(look));
            },
            Qt::QueuedConnection);
    });
}

void DocumentSiteBuilder::prepareBuild(std::optional<SiteBuildRecord::Look> look)
{
    _ready = true;
    if (!look)
        look = _document.exportPreparation().ledger().look();
    std::function<void(const QString& line)> stepLines = std::exchange(_stepLines, {});
    // A site that did not change since its last build is not made again
    // (unless the queue holds scripts that may change it first).
    if (_document.queue().processors().isEmpty() && _document.exportPreparation().siteIsUpToDate(*look)) {
        if (stepLines)
            stepLines(QStringLiteral("The generated site is up to date: nothing was built again.\n"));
        _building = false;
        tellWaiters(QString());
        return;
    }
    _document.queue().setStepLog(std::move(stepLines));
    _document.exportPreparation().beginFreshBuild(*look);
    // Nothing else waits in the queue: the build's first turn began when it was asked for.
    const bool firstInQueue = _document.queue().isIdle();
    if (XmlSite* site = _document.site())
        lq::createProcessor(*site, &_document.exportPreparation().ledger());
    // The user's files are copied while the scripts wait for their first turn.
    _document.exportPreparation().copySiteFiles();
    if (firstInQueue)
        _document.queue().armWithin(ProcessorQueue::rearmSeconds - static_cast<double>(_asked.elapsed()) / 1000.0);
    _document.queue().whenIdle(this, [this](bool ranEverything) { buildEnded(ranEverything); });
}

void DocumentSiteBuilder::cancelBuild()
{
    if (!_building)
        return;
    _cancelled = true;
    if (_ready) {
        _document.queue().cancelActivity();
        return;
    }
    // Nothing of a build not yet made ready was queued: it ends here (the
    // answer of its look is dropped), and what else the queue held goes as
    // with any cancel.
    lq::cancel(this, readyKey);
    ++_looks;
    _building = false;
    _stepLines = {};
    _document.queue().cancelActivity();
    tellWaiters(cancelledBuild());
}

void DocumentSiteBuilder::buildEnded(bool ranEverything)
{
    _building = false;
    _document.queue().setStepLog({});
    QString why;
    if (!ranEverything) {
        _document.exportPreparation().abandonBuild();
        why = _cancelled ? cancelledBuild()
                         : QStringLiteral("The build of the site was stopped before it ended.");
        // Whoever cancelled it says what that means for them.
        if (!_cancelled)
            _document.addActivityString(why);
    } else if (!_document.exportPreparation().finishBuild(_listedAfter)) {
        why = _document.lastError();
    }
    tellWaiters(why);
    // A listing begun for a waiter that did not ask for it (it failed, or
    // went meanwhile) is nobody's.
    _document.dropListingAhead();
}

void DocumentSiteBuilder::tellWaiters(const QString& why)
{
    const std::vector<Waiter> told = std::exchange(_waiters, {});
    for (const Waiter& waiter : told) {
        if (why.isEmpty()) {
            if (waiter.then)
                waiter.then();
        } else if (waiter.failed) {
            waiter.failed(why);
        }
    }
}
