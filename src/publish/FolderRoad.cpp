#include "publish/FolderRoad.h"

#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "publish/FolderSteps.h"
#include "publish/TransferMessages.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"

#include <QMetaObject>
#include <QUrl>

#include <chrono>

// The folder's steps of the run, told back to the road: what is left to do
// once the run's steps went as far as they go at once.
class FolderRoad::Steps final : public lq::FolderSteps {
public:
    Steps(FolderRoad& road, const PublishRequest& request)
        : FolderSteps(road._run, road._panel.document(), request.pathName, request.folder, request.destination)
        , _road(road)
    {
    }

    // Why the run stopped before any change ("" while it did not).
    QString error;
    bool unchanged = false;
    bool copyReady = false;

    QString finishCopy(const FolderCopy::Outcome& outcome, bool stopped) { return finish(outcome, stopped); }
    void take(const FolderCopy::Outcome& part) { takeOutcome(part); }

protected:
    void changesSettled(const ChangeSet& changes, bool recounted) override;
    void stopped(const QString& why) override { error = why; }
    void endUnchanged() override
    {
        _run.forget();
        unchanged = true;
    }
    void applyChanges() override { copyReady = true; }

private:
    FolderRoad& _road;
};

struct FolderRoad::Copying {
    PublishRequest request;
    PublicationReport report;
    std::unique_ptr<Steps> steps;
    // What the parts copied so far.
    FolderCopy::Outcome outcome;
};

void FolderRoad::Steps::changesSettled(const ChangeSet& changes, bool recounted)
{
    if (recounted && _road._copying)
        _road._copying->report.count(changes.bom, _road._copying->request.pathName);
}

FolderRoad::FolderRoad(UploadPanel& panel)
    : UploadRoad(panel)
{
}

FolderRoad::~FolderRoad()
{
    ++_runs;
    joinPart();
}

void FolderRoad::joinPart()
{
    if (_part.joinable())
        _part.join();
}

void FolderRoad::send(const PublishRequest& request, const ChangeSet& changes)
{
    // A run still copying ends here, with nothing more recorded.
    ++_runs;
    joinPart();
    _run.forget();
    _copying.reset();
    cancelpressed = false;
    _panel.setTesting(false, QString());
    _panel.setSending(true);
    _panel.setProgress(0, true);
    _panel.setRetryVisible(false);
    _copying = std::make_unique<Copying>();
    _copying->request = request;
    _copying->report.begin(changes.bom, request.pathName);
    _copying->steps = std::make_unique<Steps>(*this, request);
    // The one run of every road: the mark read, the record confirmed, the
    // record of the new id stored, the new mark written; on this road all
    // of it at once, and the copy then goes a part at a time.
    _run.begin(*_copying->steps, changes, runRecords(request.folder));
    Steps& steps = *_copying->steps;
    if (!steps.error.isEmpty()) {
        const QString error = steps.error;
        _copying.reset();
        _panel.showStartError(error);
        return;
    }
    if (steps.copyReady) {
        startCopy();
        return;
    }
    finish(false);
}

void FolderRoad::startCopy()
{
    // The bar counts the bytes of the files copied into place.
    resetCounters(SendProgress::Measure::Confirmed);
    for (const FolderCopy::Step& step : _copying->steps->copy()->steps()) {
        if (step.kind == FolderCopy::Step::Kind::File || step.kind == FolderCopy::Step::Kind::Refused)
            countToSend(step.path, _copying->request.pathName + QLatin1Char('/') + step.path);
        else if (step.kind == FolderCopy::Step::Kind::Remove)
            countToRemove(step.path);
    }
    showProgress();
    copyNextPart();
}

void FolderRoad::copyNextPart()
{
    FolderCopy* copy = _copying->steps->copy();
    const quint64 run = _runs;
    joinPart();
    // The thread touches nothing but the copy, which nothing else touches
    // until its outcome is back.
    _part = std::thread([this, copy, run] {
        FolderCopy::Outcome part = copy->runPart(filesPerPart, std::chrono::milliseconds(millisecondsPerPart));
        QMetaObject::invokeMethod(
            this, [this, run, part = std::move(part)]() mutable { partCopied(run, std::move(part)); }, Qt::QueuedConnection);
    });
}

void FolderRoad::partCopied(quint64 run, FolderCopy::Outcome part)
{
    if (run != _runs || !_copying)
        return;
    joinPart();
    for (const QString& line : part.logLines)
        lq::log(line);
    part.logLines.clear();
    for (const QString& path : std::as_const(part.copied))
        fileAnswered(path, false, true);
    for (const QString& path : std::as_const(part.replaced))
        _copying->report.replaced(path, _run.changes().lastPublished.get());
    for (const QString& path : std::as_const(part.removed))
        fileAnswered(path, true, true);
    for (const FileFailure& failure : std::as_const(part.failures))
        fileAnswered(failure.path, false, false);
    for (const QString& path : std::as_const(part.foldersLeft))
        fileAnswered(path, true, false);
    _copying->steps->take(part);
    _copying->outcome.add(part);
    FolderCopy* copy = _copying->steps->copy();
    if (cancelpressed || !copy || copy->atEnd()) {
        finish(cancelpressed && copy && !copy->atEnd());
        return;
    }
    copyNextPart();
}

void FolderRoad::finish(bool stopped)
{
    // With nothing to change there was no copy, and the record stays.
    const QString error = _copying->steps->copy() ? _copying->steps->finishCopy(_copying->outcome, stopped) : QString();
    if (stopped) {
        finishCancelled();
        return;
    }
    const ChangeSet& sent = _run.changes();
    if (!error.isEmpty() && (!sent.bom || sent.bom->failures().isEmpty())) {
        _panel.showStartError(error);
        _copying.reset();
        return;
    }
    if ((sent.current && !sent.current->listingFailures().isEmpty()) || (sent.bom && !sent.bom->failures().isEmpty())
        || !_copying->outcome.foldersLeft.isEmpty()) {
        finishWithFailures(error);
        return;
    }
    const PublishRequest request = _copying->request;
    const PublicationReport report = _copying->report;
    _copying.reset();
    const QUrl site = QUrl::fromLocalFile(request.folder + QStringLiteral("/index.html"));
    _panel.showResult(report, request.folder, site.toString());
    // The exported site opens in the browser; when it cannot, now or once
    // the browser failed to start, the user is told why.
    const auto notOpened = [folder = request.folder, page = site.toLocalFile()](const QString& why) {
        lq::runAlert(QStringLiteral("The Site Did Not Open"),
            QStringLiteral("The site was exported to ") + folder + QStringLiteral(", but its page ") + page
                + QStringLiteral(" could not be opened in the browser. ") + why,
            QStringLiteral("OK"));
    };
    QString why;
    if (!lq::openURL(site, &why, notOpened))
        notOpened(why);
}

void FolderRoad::finishWithFailures(const QString& error)
{
    const std::unique_ptr<Copying> run = std::move(_copying);
    const ChangeSet& sent = _run.changes();
    // Every file that could be copied was: the others are named, with why.
    FileFailures failures;
    for (const FileFailure& unread : sent.current->listingFailures())
        failures.append({ unread.path, lq::unreadFileMessage(unread) });
    for (const FileFailure& failed : sent.bom->failures())
        failures.append({ failed.path, lq::copyFailureMessage(failed) });
    // A folder where a dropped file was is the user's: it stays, and is said.
    for (const QString& path : std::as_const(run->outcome.foldersLeft))
        failures.append({ path, lq::folderNotRemovedMessage(path) });
    for (const FileFailure& failure : failures)
        _panel.fileFailed(failure);
    _panel.setTaskError(true);
    _panel.setSending(false);
    _panel.setPanelVisible(true);
    // The bar stands at the share of the files that arrived.
    showCopied(sent.bom, run->request.pathName, failures);
    // A folder that could not be made stopped the copy after these files.
    const bool folderFailed = !error.isEmpty() && error != QStringLiteral("Could not copy: ") + sent.bom->failedFiles().join(QStringLiteral(", "));
    for (const QString& file : run->report.fileLines(failures))
        _panel.debug(file);
    const QString line = (folderFailed ? error + QLatin1Char(' ') : QString()) + run->report.line(run->request.folder, failures);
    _panel.activity(line);
    // What was copied is in the record: Retry copies the rest.
    _panel.setRetryVisible(true);
    _panel.setStatus(lq::retryHeadline(), line);
    _panel.finished();
}

void FolderRoad::finishCancelled()
{
    const std::unique_ptr<Copying> run = std::move(_copying);
    const QSet<QString> sent(run->outcome.copied.cbegin(), run->outcome.copied.cend());
    const QSet<QString> removed(run->outcome.removed.cbegin(), run->outcome.removed.cend());
    for (const QString& file : run->report.arrivedFileLines(sent, removed))
        _panel.debug(file);
    _panel.showCancelled(run->report.cancelledLine(run->request.folder, sent, removed));
}

void FolderRoad::test(const PublishRequest& request)
{
    (void)request;
}

void FolderRoad::cancel()
{
    if (_copying) {
        // The part under way ends first; its outcome ends the run.
        cancelpressed = true;
        return;
    }
    _panel.setSending(false);
    _panel.setPanelVisible(false);
    _panel.finished();
}
