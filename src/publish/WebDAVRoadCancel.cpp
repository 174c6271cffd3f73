// How a Cancel ends a WebDAV publication: the answers the tool wrote are
// counted, the tool is told to start nothing more, and the road waits a few
// seconds at most for the answers to the requests the server may still act
// on (UploadRoad::cancel).
#include "publish/WebDAVRoad.h"
#include "publish/WebDAVRoadRequests.h"

#include "platform/ExceptionFrame.h"
#include "publish/WebDAVRoadRequests.h"
#include "publish/WebDAVToolProtocol.h"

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
    }
}

void WebDAVRoad::stopStarting()
{
    // What the tool answered already counts; nothing more goes to it, and
    // it starts nothing more of what it was given.
    takeWaitingAnswers();
    _sendItems.clear();
    if (!_inFlight.isEmpty() && !writeToTool(QByteArray(protocol::StopLine) + '\n')) {
        _inFlight.clear();
        _inFlightNumbers.clear();
    }
    closeToolInput();
}

int WebDAVRoad::answersAwaited() const
{
    return static_cast<int>(_inFlight.size());
}

void WebDAVRoad::runStopped()
{
    endRun();
    _sendItems.clear();
    _inFlight.clear();
    _inFlightNumbers.clear();
    stopTool();
}

void WebDAVRoad::closed()
{
    endRun();
    _testAddress.clear();
    _sendItems.clear();
    _inFlight.clear();
    _inFlightNumbers.clear();
}
