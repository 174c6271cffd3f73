#include "publish/UploadRoad.h"

#include "model/core/DocumentBase.h"
#include "platform/ChildProcess.h"
#include "publish/DestinationRecords.h"
#include "publish/TransferMessages.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <utility>

UploadRoad::UploadRoad(UploadPanel& panel)
    : _panel(panel)
{
}

UploadRoad::~UploadRoad()
{
    if (task)
        task->kill();
}

void UploadRoad::later(std::function<void()> step)
{
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

bool UploadRoad::startTool(const QString& program, const QStringList& arguments, const QString& workingFolder,
    const QHash<QString, QString>& environment, std::function<void(const QByteArray&)> output,
    std::function<void(const QByteArray&)> error, std::function<void(const lq::ProcessResult&)> ended, const QByteArray& firstInput)
{
    _retired.clear();
    // What a tool started ahead said before its run took it comes first.
    auto earlierOutput = std::make_shared<QByteArray>();
    auto earlierError = std::make_shared<QByteArray>();
    std::unique_ptr<lq::ChildProcess> ahead;
    if (workingFolder.isEmpty())
        ahead = _ahead.take(program, arguments, environment, firstInput, earlierOutput.get(), earlierError.get());
    _ahead.drop();
    const bool takenOver = ahead != nullptr;
    _toolTakenOver = takenOver;
    if (takenOver) {
        task = std::move(ahead);
    } else {
        task = std::make_unique<lq::ChildProcess>();
        if (!workingFolder.isEmpty())
            task->setWorkingFolder(workingFolder);
        if (!environment.isEmpty())
            task->setEnvironment(environment);
    }
    const quint64 run = ++_runNumber;
    const auto told = [this, run](const std::shared_ptr<QByteArray>& earlier, const std::function<void(const QByteArray&)>& handler) {
        return [this, run, earlier, handler](const QByteArray& bytes) {
            if (run != _runNumber)
                return;
            if (!earlier->isEmpty())
                handler(std::exchange(*earlier, QByteArray()));
            if (!bytes.isEmpty() && run == _runNumber)
                handler(bytes);
        };
    };
    if (output) {
        task->setOutputHandler(told(earlierOutput, output));
        if (!earlierOutput->isEmpty())
            later([tell = told(earlierOutput, output)] { tell(QByteArray()); });
    }
    if (error) {
        task->setErrorHandler(told(earlierError, error));
        if (!earlierError->isEmpty())
            later([tell = told(earlierError, error)] { tell(QByteArray()); });
    }
    task->setFinishedHandler([this, run, ended = std::move(ended)](const lq::ProcessResult& result) {
        if (run != _runNumber)
            return;
        later([this, run, ended, result] {
            if (run != _runNumber)
                return;
            if (task)
                _retired.push_back(std::move(task));
            ++_runNumber;
            ended(result);
        });
    });
    if (!takenOver && (program.isEmpty() || !task->start(program, arguments) || (!firstInput.isEmpty() && !task->write(firstInput)))) {
        stopTool();
        return false;
    }
    return true;
}

bool UploadRoad::writeToTool(const QByteArray& bytes)
{
    return task && task->write(bytes);
}

void UploadRoad::closeToolInput()
{
    if (task)
        task->closeInput();
}

QByteArray UploadRoad::takeWaitingToolOutput()
{
    return task ? task->takeWaitingOutput() : QByteArray();
}

void UploadRoad::stopTool()
{
    ++_runNumber;
    if (task) {
        task->kill();
        _retired.push_back(std::move(task));
    }
}

void UploadRoad::retry()
{
    stopTool();
    _panel.toolTalk(QStringLiteral("Task Retry"));
    _panel.setRetryVisible(false);
    _panel.retry();
}

void UploadRoad::changesBegin(const ChangeSet& changes)
{
    // Every file of the change set is counted, those a road then refuses
    // (a name it cannot carry) as failed once it says so.
    _sendTotal = _removeTotal = 0;
    _progress.begin(progressMeasure());
    XmlBom* bom = changes.bom;
    if (bom && bom->removeFiles())
        bom->removeFiles()->forEachEntry([&](const DigestEntry& entry) {
            if (!entry.file)
                return;
            ++_removeTotal;
            _progress.addRemoval(entry.path);
        });
    if (bom && bom->addFiles())
        bom->addFiles()->forEachEntry([&](const DigestEntry& entry) {
            if (!entry.file)
                return;
            ++_sendTotal;
            _progress.addFile(entry.path, QFileInfo(_localFolder + QLatin1Char('/') + entry.path).size());
        });
    showProgress();
}

void UploadRoad::fileStarted(const QString& path, bool removal)
{
    _progress.started(path, removal);
    showProgress();
}

void UploadRoad::fileMoved(const QString& path, qint64 bytes, SendProgress::Measure measure)
{
    _progress.moved(path, bytes, measure);
    showProgress();
}

void UploadRoad::fileAnswered(const QString& path, bool removal, bool arrived)
{
    _progress.answered(path, removal, arrived);
    showProgress();
}

void UploadRoad::fileFailed(const FileFailure& failure)
{
    _panel.fileFailed(failure);
}

void UploadRoad::showProgress()
{
    // One figure on the bar and in the text; the panel is told only what changed.
    const int percent = _progress.percent();
    if (percent != _panel.progress() || _panel.progressIndeterminate())
        _panel.setProgress(percent, false);
    // While Cancel waits for the last answers the text says so; the bar
    // still follows them.
    if (_cancelling)
        return;
    const QString stage = _progress.stage();
    const QString detail = _progress.detail();
    if (stage != _panel.status1() || detail != _panel.status2())
        _panel.setStatus(stage, detail);
}

void UploadRoad::showArrived()
{
    _panel.setProgress(_progress.arrivedPercent(), false);
}

void UploadRoad::showFileFailures(const QString& headline, const QString& destination)
{
    // The files that went, in the details; one line for the whole run, in
    // the Activity log and on the panel: what arrived, and what did not.
    const FileFailures& failures = _run.failures();
    for (const QString& file : _report.fileLines(failures))
        _panel.debug(file);
    const QString line = _report.line(destination, failures);
    _panel.activity(line);
    _panel.setSending(false);
    _panel.setTaskError(true);
    _panel.setPanelVisible(true);
    showArrived();
    _panel.setStatus(headline, line);
    _panel.finished();
}

void UploadRoad::showFailure(const QString& headline, const QString& message)
{
    _panel.setTaskError(true);
    _panel.setPanelVisible(true);
    _panel.activity(message);
    _panel.setStatus(headline, message);
    _panel.setSending(false);
    _panel.finished();
}

PublicationRun::Records UploadRoad::runRecords(const QString& shown, const QString& localFolder)
{
    _shown = shown;
    _localFolder = localFolder;
    _cancelling = false;
    ++_stops;
    PublicationRun::Records records;
    records.document = _panel.document();
    records.destination = _recordDestination;
    records.shown = shown;
    records.localFolder = localFolder;
    records.activity = [&panel = _panel](const QString& line) { panel.activity(line); };
    records.debug = [&panel = _panel](const QString& line) { panel.toolTalk(line); };
    records.teller = this;
    return records;
}

void UploadRoad::runEnded(const PublicationRun::End& end)
{
    _cancelling = false;
    ++_stops;
    runStopped();
    _report.setLeft(_run.leftThere());
    switch (end.how) {
    case PublicationRun::How::Cancelled:
        _panel.setTaskError(true);
        cancelpressed = true;
        _panel.setSending(false);
        showCancelled(_shown);
        return;
    case PublicationRun::How::Stopped: {
        _panel.debug(QStringLiteral("Error: ") + end.message);
        if (end.changesBegun)
            showArrived();
        else
            _panel.setProgress(0, true);
        // Retry publishes the changes again: what arrived is in the record.
        _panel.setRetryVisible(end.retryHelps);
        const QString headline = !end.retryHelps ? QStringLiteral("The publication stopped")
            : end.retryHeadline.isEmpty()        ? lq::retryHeadline()
                                                 : end.retryHeadline;
        showFailure(headline, end.message);
        return;
    }
    case PublicationRun::How::Through:
        break;
    }
    if (_run.failures().isEmpty()) {
        // What follows the result (the site opened) is said after it.
        _panel.showResult(_report, _shown, resultAddress());
        published();
        return;
    }
    // The rest went through; Retry sends what is missing.
    _panel.setRetryVisible(true);
    showFileFailures(lq::retryHeadline(), _shown);
}

void UploadRoad::showCancelled(const QString& destination)
{
    showArrived();
    for (const QString& file : _report.arrivedFileLines(_run.sent(), _run.removedPaths()))
        _panel.debug(file);
    _panel.showCancelled(_report.cancelledLine(destination, _run.sent(), _run.removedPaths()));
}

void UploadRoad::cancel()
{
    if (!_run.isRunning()) {
        // A test, or a run that ended: the road stops and the panel goes.
        _cancelling = false;
        ++_stops;
        _panel.setTaskError(true);
        cancelpressed = true;
        _panel.setSending(false);
        stopTool();
        closed();
        _panel.setPanelVisible(false);
        _panel.finished();
        return;
    }
    // A second Cancel, or the window closing, stops at once.
    if (_cancelling) {
        endCancelling();
        return;
    }
    _cancelling = true;
    cancelpressed = true;
    stopStarting();
    if (!_run.isRunning())
        return;
    if (answersAwaited() == 0) {
        endCancellingSoon();
        return;
    }
    showStopping();
    // A server that does not answer is not waited for long.
    if (const int most = cancelWaitMilliseconds(); most > 0)
        QTimer::singleShot(most, this, [this, stop = ++_stops] {
            if (_cancelling && stop == _stops)
                endCancelling();
        });
}

void UploadRoad::showStopping()
{
    // Over the progress of the files the answers still move.
    _panel.setStatus(QStringLiteral("Cancelling: waiting for the server's answers to the requests under way"), QString());
}

void UploadRoad::answerCameWhileCancelling()
{
    if (!_cancelling)
        return;
    if (answersAwaited() == 0)
        endCancellingSoon();
    else
        showStopping();
}

void UploadRoad::endCancellingSoon()
{
    // Once the answer or the press being handled was taken in whole (a
    // Cancel may come from within the telling of a file's answer).
    later([this, stop = _stops] {
        if (_cancelling && stop == _stops)
            endCancelling();
    });
}

void UploadRoad::endCancelling()
{
    _cancelling = false;
    ++_stops;
    stopTool();
    _run.end({ .how = PublicationRun::How::Cancelled });
}
