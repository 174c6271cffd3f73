#include "publish/FolderRoad.h"

#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "publish/FolderExport.h"
#include "publish/TransferMessages.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"

#include <QMetaObject>
#include <QUrl>

#include <chrono>

struct FolderRoad::Run {
    PublishRequest request;
    PublicationReport report;
    std::unique_ptr<lq::FolderExport> exporting;
    // What the parts copied so far.
    FolderCopy::Outcome outcome;
};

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
    _run.reset();
    cancelpressed = false;
    _panel.setTesting(false, QString());
    _panel.setSending(true);
    _panel.setProgress(0, true);
    _panel.setRetryVisible(false);
    auto run = std::make_unique<Run>();
    run->request = request;
    run->report.begin(changes.bom, request.pathName);
    // The one sequence of every road: the mark read, the record confirmed,
    // the record of the new id stored, the new mark written (FolderExport's
    // steps on this road), then the changes and the record of what arrived.
    beginChanges(changes);
    run->exporting = std::make_unique<lq::FolderExport>(_panel.document(), changes, request.pathName, request.folder, request.destination);
    run->exporting->setNewMark(newMark());
    // The change set that goes, once the folder's mark said whether the record stands.
    QString unconfirmed;
    Run& started = *run;
    const QString error = started.exporting->begin(&unconfirmed,
        [&started] { started.report.count(started.exporting->changes().bom, started.request.pathName); });
    if (!unconfirmed.isEmpty())
        _panel.activity(unconfirmed);
    for (const QString& line : started.exporting->leftAlone())
        _panel.activity(line);
    if (!error.isEmpty()) {
        _panel.showStartError(error);
        return;
    }
    _run = std::move(run);
    if (!_run->exporting->copy()) {
        finish(false);
        return;
    }
    markWritten();
    // The bar counts the bytes of the files copied into place.
    resetCounters(SendProgress::Measure::Confirmed);
    for (const FolderCopy::Step& step : _run->exporting->copy()->steps()) {
        if (step.kind == FolderCopy::Step::Kind::File || step.kind == FolderCopy::Step::Kind::Refused)
            countToSend(step.path, _run->request.pathName + QLatin1Char('/') + step.path);
        else if (step.kind == FolderCopy::Step::Kind::Remove)
            countToRemove(step.path);
    }
    showProgress();
    copyNextPart();
}

void FolderRoad::copyNextPart()
{
    FolderCopy* copy = _run->exporting->copy();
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
    if (run != _runs || !_run)
        return;
    joinPart();
    for (const QString& line : part.logLines)
        lq::log(line);
    part.logLines.clear();
    for (const QString& path : std::as_const(part.copied))
        fileAnswered(path, false, true);
    for (const QString& path : std::as_const(part.removed))
        fileAnswered(path, true, true);
    for (const FileFailure& failure : std::as_const(part.failures))
        fileAnswered(failure.path, false, false);
    for (const QString& path : std::as_const(part.foldersLeft))
        fileAnswered(path, true, false);
    _run->outcome.add(part);
    FolderCopy* copy = _run->exporting->copy();
    if (cancelpressed || !copy || copy->atEnd()) {
        finish(cancelpressed && copy && !copy->atEnd());
        return;
    }
    copyNextPart();
}

void FolderRoad::finish(bool stopped)
{
    const QString error = _run->exporting->end(_run->outcome, stopped);
    if (stopped) {
        finishCancelled();
        return;
    }
    const ChangeSet& sent = _run->exporting->changes();
    if (!error.isEmpty() && (!sent.bom || sent.bom->failures().isEmpty())) {
        _panel.showStartError(error);
        _run.reset();
        return;
    }
    if ((sent.current && !sent.current->listingFailures().isEmpty()) || (sent.bom && !sent.bom->failures().isEmpty())
        || !_run->outcome.foldersLeft.isEmpty()) {
        finishWithFailures(error);
        return;
    }
    const PublishRequest request = _run->request;
    const PublicationReport report = _run->report;
    _run.reset();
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
    const std::unique_ptr<Run> run = std::move(_run);
    const ChangeSet& sent = run->exporting->changes();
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
    const std::unique_ptr<Run> run = std::move(_run);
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
    if (_run) {
        // The part under way ends first; its outcome ends the run.
        cancelpressed = true;
        return;
    }
    _panel.setSending(false);
    _panel.setPanelVisible(false);
    _panel.finished();
}
