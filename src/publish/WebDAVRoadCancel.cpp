// How a Cancel ends a WebDAV publication: the answers the tool wrote are
// counted, nothing more starts, and the road waits a few seconds at most
// for the answers to the requests the server may still act on.
#include "publish/WebDAVRoad.h"

#include "platform/ExceptionFrame.h"
#include "publish/WebDAVRoadRequests.h"
#include "publish/WebDAVToolProtocol.h"

#include <QTimer>

#include <utility>

using namespace lq::webdavroad;

void WebDAVRoad::takeWaitingAnswers()
{
    countAnswers(takeWaitingToolOutput());
}

void WebDAVRoad::countAnswers(const QByteArray& bytes)
{
    // The lines of an answer not read to its end are no answer yet.
    _toolOutput += bytes;
    QString line;
    while (nextToolLine(&line)) {
        if (answerLine(line, &_answering))
            continue;
        if (!line.startsWith(QLatin1String(protocol::StatusLine)))
            continue;
        const qsizetype at = _inFlightNumbers.indexOf(std::exchange(_answering, -1));
        if (at < 0)
            continue;
        const SendItem item = _inFlight.takeAt(at);
        _inFlightNumbers.removeAt(at);
        bool known = false;
        const int status = line.mid(qstrlen(protocol::StatusLine)).trimmed().toInt(&known);
        if (!known || !madeAsAsked(item.verb, status))
            continue;
        if (item.verb == Send)
            _run.arrived(item.path, item.md5);
        else if (item.verb == Remove)
            _run.removed(item.path);
        if (item.verb == Send || item.verb == Remove)
            fileAnswered(item.path, item.verb == Remove, true);
    }
}

void WebDAVRoad::cancel()
{
    // Requests are still waiting only while a publication is under way.
    const bool publication = _running && !_panel.taskError();
    if (publication && !_stopping) {
        takeWaitingAnswers();
        if (!_inFlight.isEmpty() && writeToTool(QByteArray(protocol::StopLine) + '\n')) {
            awaitStoppedRequests();
            return;
        }
    }
    endCancel(publication);
}

void WebDAVRoad::awaitStoppedRequests()
{
    _stopping = true;
    _sendItems.clear();
    closeToolInput();
    showStopping();
    // A server that does not answer is not waited for long.
    constexpr int mostWait = 5000;
    QTimer::singleShot(mostWait, this, [this, stop = ++_stops] {
        lq::modelFrame(this, "stopWaited", [&] {
            if (_stopping && stop == _stops)
                endCancel(true);
        });
    });
}

void WebDAVRoad::showStopping()
{
    // Over the progress of the files the answers still move.
    _panel.setStatus(QStringLiteral("Cancelling: waiting for the server's answers to the requests under way"), QString());
}

void WebDAVRoad::endCancel(bool publication)
{
    _stopping = false;
    endRun();
    _testAddress.clear();
    _panel.setTaskError(true);
    cancelpressed = true;
    _sendItems.clear();
    _inFlight.clear();
    _inFlightNumbers.clear();
    stopTool();
    _run.storeConfirmed();
    _panel.setSending(false);
    endCancelled(publication, _destination);
}
