#include "publish/UploadRoad.h"

#include "model/core/DocumentBase.h"
#include "platform/ChildProcess.h"
#include "publish/DestinationRecords.h"
#include "publish/TransferMessages.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"

#include <QFileInfo>
#include <QMetaObject>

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
    _panel.debug(QStringLiteral("Task Retry"));
    _panel.setRetryVisible(false);
    _panel.retry();
}

void UploadRoad::resetCounters(SendProgress::Measure measure)
{
    removeTotal = sendTotal = 0;
    _progress.begin(measure);
    _failures.clear();
}

void UploadRoad::countToSend(const QString& path, const QString& localFile)
{
    ++sendTotal;
    _progress.addFile(path, QFileInfo(localFile).size());
}

void UploadRoad::countToRemove(const QString& path)
{
    ++removeTotal;
    _progress.addRemoval(path);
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

void UploadRoad::showProgress()
{
    // One figure on the bar and in the text; the panel is told only what changed.
    const int percent = _progress.percent();
    if (percent != _panel.progress() || _panel.progressIndeterminate())
        _panel.setProgress(percent, false);
    const QString stage = _progress.stage();
    const QString detail = _progress.detail();
    if (stage != _panel.status1() || detail != _panel.status2())
        _panel.setStatus(stage, detail);
}

void UploadRoad::showArrived()
{
    _panel.setProgress(_progress.arrivedPercent(), false);
}

void UploadRoad::showCopied(XmlBom* bom, const QString& localFolder, const FileFailures& failed)
{
    resetCounters();
    QSet<QString> failedPaths;
    for (const FileFailure& failure : failed)
        failedPaths.insert(failure.path);
    QList<std::pair<QString, bool>> files;
    for (const auto& [tree, removal] : { std::pair { bom ? bom->removeFiles() : nullptr, true }, std::pair { bom ? bom->addFiles() : nullptr, false } }) {
        if (!tree)
            continue;
        tree->forEachEntry([&](const DigestEntry& entry) {
            if (!entry.file)
                return;
            if (removal)
                countToRemove(entry.path);
            else
                countToSend(entry.path, localFolder + QLatin1Char('/') + entry.path);
            files.append({ entry.path, removal });
        });
    }
    for (const auto& [path, removal] : std::as_const(files))
        _progress.answered(path, removal, !failedPaths.contains(path));
    showArrived();
}

void UploadRoad::fileFailed(const QString& path, const QString& why)
{
    const FileFailure failure { path, why };
    _failures.append(failure);
    _panel.fileFailed(failure);
}

void UploadRoad::reportListingFailures(const XmlD* current)
{
    if (!current)
        return;
    for (const FileFailure& unread : current->listingFailures())
        fileFailed(unread.path, lq::unreadFileMessage(unread));
}

void UploadRoad::showFileFailures(const QString& headline, const QString& destination)
{
    // The files that went, in the details; one line for the whole run, in
    // the Activity log and on the panel: what arrived, and what did not.
    for (const QString& file : _report.fileLines(_failures))
        _panel.debug(file);
    const QString line = _report.line(destination, _failures);
    _panel.activity(line);
    _panel.setSending(false);
    _panel.setTaskError(true);
    showArrived();
    _panel.setStatus(headline, line);
    _panel.finished();
}

void UploadRoad::showFailure(const QString& headline, const QString& message)
{
    _panel.setTaskError(true);
    _panel.activity(message);
    _panel.setStatus(headline, message);
    _panel.setSending(false);
    _panel.finished();
}

PublicationRun::Records UploadRoad::runRecords(const QString& shown) const
{
    PublicationRun::Records records;
    records.document = _panel.document();
    records.destination = _recordDestination;
    records.shown = shown;
    records.activity = [&panel = _panel](const QString& line) { panel.activity(line); };
    records.debug = [&panel = _panel](const QString& line) { panel.debug(line); };
    return records;
}

void UploadRoad::endCancelled(bool publication, const QString& destination)
{
    if (!publication) {
        _panel.setPanelVisible(false);
        _panel.finished();
        return;
    }
    showArrived();
    for (const QString& file : _report.arrivedFileLines(_run.sent(), _run.removedPaths()))
        _panel.debug(file);
    _panel.showCancelled(_report.cancelledLine(destination, _run.sent(), _run.removedPaths()));
}
