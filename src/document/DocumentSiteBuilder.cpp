#include "document/DocumentSiteBuilder.h"

#include "document/MyDocument.h"
#include "pipeline/SiteScripts.h"
#include "platform/Services.h"

DocumentSiteBuilder::DocumentSiteBuilder(MyDocument& document)
    : _document(document)
{
}

DocumentSiteBuilder::~DocumentSiteBuilder()
{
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
    if (const auto& replacement = lq::services().siteBuilder) {
        replacement(_document, std::move(then));
        return;
    }
    _waiters.push_back({ std::move(then), std::move(failed) });
    if (_building)
        return;
    _building = true;
    _cancelled = false;
    // A site that did not change since its last build is not made again
    // (unless the queue holds scripts that may change it first).
    if (_document.queue().processors().isEmpty() && _document.exportPreparation().siteIsUpToDate()) {
        if (stepLines)
            stepLines(QStringLiteral("The generated site is up to date: nothing was built again.\n"));
        _building = false;
        tellWaiters(QString());
        return;
    }
    _document.queue().setStepLog(std::move(stepLines));
    _document.exportPreparation().beginFreshBuild();
    if (XmlSite* site = _document.site())
        lq::createProcessor(*site, &_document.exportPreparation().ledger());
    // The user's files are copied while the scripts wait for their first turn.
    _document.exportPreparation().copySiteFiles();
    _document.queue().whenIdle(this, [this](bool ranEverything) { buildEnded(ranEverything); });
}

void DocumentSiteBuilder::cancelBuild()
{
    if (!_building)
        return;
    _cancelled = true;
    _document.queue().cancelActivity();
}

void DocumentSiteBuilder::buildEnded(bool ranEverything)
{
    _building = false;
    _document.queue().setStepLog({});
    QString why;
    if (!ranEverything) {
        _document.exportPreparation().abandonBuild();
        why = _cancelled ? QStringLiteral("The build of the site was cancelled.")
                         : QStringLiteral("The build of the site was stopped before it ended.");
        // Whoever cancelled it says what that means for them.
        if (!_cancelled)
            _document.addActivityString(why);
    } else if (!_document.exportPreparation().finishBuild()) {
        why = _document.lastError();
    }
    tellWaiters(why);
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
