#include "publish/FolderRoad.h"

#include "application/MyApplication.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "publish/FolderSteps.h"
#include "publish/TransferMessages.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"

#include <QMetaObject>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <chrono>

// The folder's steps of the run, told back to the road.
class FolderRoad::Steps final : public lq::FolderSteps {
public:
    Steps(FolderRoad& road, const PublishRequest& request)
        : FolderSteps(road._run, road._panel.document(), request.pathName, request.folder, request.destination)
        , _road(road)
        , _source(request.pathName)
    {
    }

protected:
    void changesSettled(const ChangeSet& changes, bool recounted) override
    {
        if (recounted)
            _road._report.count(changes.bom, _source);
    }
    void applyChanges(const ChangeSet&) override { _road.startCopy(); }

private:
    FolderRoad& _road;
    QString _source;
};

struct FolderRoad::Copying {
    PublishRequest request;
    std::unique_ptr<Steps> steps;
};

FolderRoad::FolderRoad(UploadPanel& panel)
    : UploadRoad(panel)
{
}

FolderRoad::~FolderRoad()
{
    ++_runs;
    finishEnded();
}

void FolderRoad::joinPart()
{
    if (_part.joinable())
        _part.join();
}

void FolderRoad::stopCopies()
{
    for (const Copying* copying : { _copying.get(), _ended.get() }) {
        if (FolderCopy* copy = copying ? copying->steps->copy() : nullptr)
            copy->stop();
    }
}

void FolderRoad::finishEnded()
{
    // Stopped, the part's thread ends within a block of the file it copies.
    stopCopies();
    joinPart();
    if (_endPending) {
        _endPending = false;
        if (_ended)
            _ended->steps->endCopy();
    }
}

void FolderRoad::stopStarting()
{
    // The file under way stops part way; a part under way tells what it
    // reached once it is back, and one not begun never begins.
    if (FolderCopy* copy = _copying ? _copying->steps->copy() : nullptr)
        copy->stop();
    if (!_part.joinable())
        leaveUnreached();
}

void FolderRoad::send(const PublishRequest& request, const ChangeSet& changes)
{
    // A run still copying ends here, with nothing more recorded; the one
    // that ended last takes in what its stopped copy left, before this run
    // reads the record of temporary names.
    ++_runs;
    finishEnded();
    _run.forget();
    _copying.reset();
    _ended.reset();
    cancelpressed = false;
    _panel.setTesting(false, QString());
    _panel.setSending(true);
    _panel.setTaskError(false);
    _panel.setProgress(0, true);
    _panel.setRetryVisible(false);
    _folder = request.folder;
    _copying = std::make_unique<Copying>();
    _copying->request = request;
    _report.begin(changes.bom, request.pathName);
    _copying->steps = std::make_unique<Steps>(*this, request);
    // The one run of every road: the mark read, the record confirmed, the
    // record of the new id stored, the new mark written; on this road all
    // of it at once, and the copy then goes a part at a time.
    _run.begin(*_copying->steps, changes, runRecords(request.folder, request.pathName));
}

void FolderRoad::startCopy()
{
    _parts = 0;
    _toldUpTo = 0;
    copyNextPart();
}

int FolderRoad::partSize(int part)
{
    // 1, 1, 1, 2, 4 … up to filesPerPart.
    return std::min(filesPerPart, 1 << std::clamp(part - 2, 0, 30));
}

void FolderRoad::copyNextPart()
{
    FolderCopy* copy = _copying->steps->copy();
    const int most = partSize(_parts++);
    // The files of the part may be copied or removed from now on: the bar
    // names them.
    const QList<FolderCopy::Step>& steps = copy->steps();
    _toldUpTo = std::min<qsizetype>(steps.size(), copy->stepsDone() + most);
    for (qsizetype i = copy->stepsDone(); i < _toldUpTo; ++i) {
        const FolderCopy::Step& step = steps.at(i);
        if (step.kind == FolderCopy::Step::Kind::File || step.kind == FolderCopy::Step::Kind::Remove)
            _run.underWay(step.path, step.kind == FolderCopy::Step::Kind::Remove);
    }
    // The part begins once the event loop took what came before it: a
    // Cancel pressed meanwhile stops the copy before it.
    later([this, copy, most, run = _runs] {
        if (run != _runs || !_copying || cancelling())
            return;
        joinPart();
        // The thread touches nothing but the copy, which nothing else
        // touches until its outcome is back.
        _part = std::thread([this, copy, most, run] {
            FolderCopy::Outcome part = copy->runPart(most, std::chrono::milliseconds(millisecondsPerPart));
            QMetaObject::invokeMethod(
                this, [this, run, part = std::move(part)]() mutable { partCopied(run, std::move(part)); }, Qt::QueuedConnection);
        });
    });
}

void FolderRoad::partCopied(quint64 run, FolderCopy::Outcome part)
{
    // The part of a run that ended (a second Cancel did not wait for it):
    // its thread is at its end, and the copy ends now.
    if (run != _runs || !_copying) {
        if (_endPending)
            finishEnded();
        return;
    }
    joinPart();
    for (const QString& line : part.logLines)
        lq::log(line);
    part.logLines.clear();
    // A file the copy put in the place of another is named where the site
    // had not published that one there.
    for (const QString& path : std::as_const(part.replaced))
        _report.replaced(path, _run.changes().lastPublished.get());
    // Each file's outcome goes to the run, which keeps the record and the bar.
    _copying->steps->takeOutcome(part);
    if (cancelling()) {
        leaveUnreached();
        answerCameWhileCancelling();
        return;
    }
    FolderCopy* copy = _copying->steps->copy();
    if (!copy || copy->atEnd()) {
        _copying->steps->endCopy();
        _run.end({});
        return;
    }
    copyNextPart();
}

void FolderRoad::leaveUnreached()
{
    FolderCopy* copy = _copying ? _copying->steps->copy() : nullptr;
    if (!copy)
        return;
    const QList<FolderCopy::Step>& steps = copy->steps();
    for (qsizetype i = copy->stepsDone(); i < std::min(_toldUpTo, steps.size()); ++i) {
        const FolderCopy::Step& step = steps.at(i);
        if (step.kind == FolderCopy::Step::Kind::File || step.kind == FolderCopy::Step::Kind::Remove)
            _run.untouched(step.path);
    }
    _toldUpTo = copy->stepsDone();
}

void FolderRoad::runStopped()
{
    // A copy stopped part way keeps its temporary names still there on
    // record. Its part's thread, when one runs, is not waited for: it stops
    // within a block of its file, and the copy ends once it hands back.
    ++_runs;
    if (FolderCopy* copy = _copying ? _copying->steps->copy() : nullptr)
        copy->stop();
    // Its steps may be the ones telling the end: they go with the next run.
    _ended = std::move(_copying);
    _endPending = _ended != nullptr;
    if (!_part.joinable())
        finishEnded();
}

QString FolderRoad::resultAddress() const
{
    return QUrl::fromLocalFile(_folder + QStringLiteral("/index.html")).toString();
}

void FolderRoad::published()
{
    // The exported site opens in the browser where the user asked for it,
    // as on every road, and only when the export changed something there:
    // after "Nothing changed" there is nothing new to see (the panel's
    // "Open in browser" opens it all the same).
    if (!MyApplication::shared().autoLaunchBrowser() || (_report.files() == 0 && _report.removals() == 0))
        return;
    // When it cannot open, now or once the browser failed to start, a line
    // says why: in the Activity log, and under the run's result while the
    // panel shows it. No alert waits for the user.
    const QUrl site = QUrl::fromLocalFile(_folder + QStringLiteral("/index.html"));
    const auto notOpened = [road = QPointer<FolderRoad>(this), run = _runs, page = site.toLocalFile()](const QString& why) {
        if (!road)
            return;
        const QString line = QStringLiteral("The site was exported, but its page ") + page + QStringLiteral(" did not open in the browser: ") + why;
        if (run == road->_runs)
            road->_panel.resultNote(line);
        else
            road->_panel.activity(line);
    };
    QString why;
    if (!lq::openURL(site, &why, notOpened))
        notOpened(why);
}

void FolderRoad::test(const PublishRequest& request)
{
    (void)request;
}
