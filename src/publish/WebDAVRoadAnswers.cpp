// How the WebDAV road reads the answer to each of its requests: the mark's
// way through its temporary name, and every other request of a run.
#include "publish/WebDAVRoad.h"
#include "publish/WebDAVRoadRequests.h"

#include "application/MyApplication.h"
#include "model/core/DocumentBase.h"
#include "platform/AuxiliaryTools.h"
#include "platform/ChildProcess.h"
#include "platform/Escaping.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/StringTable.h"
#include "platform/Workspace.h"
#include "publish/DestinationRecords.h"
#include "publish/LineValues.h"
#include "publish/PublishAddress.h"
#include "publish/TransferLimits.h"
#include "publish/TransferMessages.h"
#include "publish/WebDAVToolProtocol.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include <algorithm>

using namespace lq::webdavroad;

void WebDAVRoad::markAsideAnswered(const SendItem& item, int status)
{
    const RoadStep::Verb function = item.verb;
    const SendItem base { .verb = Verify, .address = _baseAddress };
    const auto notWritten = [&](const SendItem& about) {
        const lq::TransferMessage message = messageFor(about, status, _digestAuth != 0);
        stopWithError(QStringLiteral("The publication's mark could not be written, so nothing was changed: ") + message.text,
            message.retryHelps ? message.retryHeadline : QString());
    };
    // A temporary name of ours, removed (or gone already): it leaves the record.
    if (function == RemoveMarkAside || function == RemoveLeftover) {
        const QString path = function == RemoveMarkAside ? _markAside : item.path;
        const ToolReport report = readToolReport(_toolReport, status);
        if (status == 0 || status == protocol::NotFound || report.failure == lq::ftptool::Failure::IsFolder)
            leftoverGone(path);
        else
            _panel.debug(QStringLiteral("The temporary file ") + LeftoverTemporaries::plainPath(path)
                + QStringLiteral(" stays on the server for the next publication to remove: ") + messageFor(item, status, _digestAuth != 0).text);
        doCurlFunction();
        return;
    }
    if (function == WriteMarkAside) {
        if (status == protocol::statusOfHTTP(412, false)) {
            // The server holds a file under the name drawn: nothing of ours is there.
            _leftovers.remove(leftoverPlace(), _markAside);
            stopWithError(QStringLiteral("The temporary name ") + LeftoverTemporaries::plainPath(_markAside)
                    + QStringLiteral(" for the publication's mark is taken on the server, so nothing was changed there"),
                lq::retryHeadline());
            return;
        }
        // No file can be made in the folder: that is what the message says.
        if (status != 0) {
            notWritten(base);
            return;
        }
    } else if (function == ReadMarkAside) {
        if (status != 0) {
            SendItem mark = item;
            mark.path = LeftoverTemporaries::plainPath(_markAside);
            notWritten(mark);
            return;
        }
        const PublicationMark::Reading shown = markShown(status);
        if (shown.shown != PublicationMark::Shown::Id || shown.id != _run.newMark()) {
            stopWithError(QStringLiteral("The server did not keep the publication's mark ") + PublicationMark::fileName()
                + QStringLiteral(" as it was sent, so nothing was changed there"));
            return;
        }
    } else if (function == ReadMarkAgain) {
        if (status != 0 && status != protocol::NotFound) {
            webDAVError(base, status);
            return;
        }
        // The mark's name held nothing just now: the new mark moves there
        // only while it still holds nothing.
        for (SendItem& later : _sendItems) {
            if (later.verb == MoveMark)
                later.ontoNothing = status == protocol::NotFound;
        }
        // Another publication may have changed the mark since it was read.
        if (_markConfirmed && !sameReading(markShown(status), _markFirstRead)) {
            stopWithError(QStringLiteral("The mark of the publications at ") + _destination
                    + QStringLiteral(" changed while this publication was made ready, so nothing was changed there"),
                lq::retryHeadline());
            return;
        }
    } else if (function == MoveMark) {
        // Something stands at the mark's name that its reading showed as
        // nothing (a folder, or a mark written since): it is left as it is.
        if (item.ontoNothing && status == protocol::statusOfHTTP(412, false)) {
            stopWithError(QStringLiteral("The mark of the publications at ") + _destination + QStringLiteral(" could not be written, so nothing was changed there: ")
                + QStringLiteral("the server holds something at its name, ") + PublicationMark::fileName()
                + QStringLiteral(", that is no file it showed (a folder, or a mark written since), and it was left as it is"));
            return;
        }
        if (status != 0) {
            // No answer from the server: the run stops there.
            const ToolReport report = readToolReport(_toolReport, status);
            if (report.failure) {
                SendItem mark = markItem(WriteMark);
                mark.path = PublicationMark::fileName();
                notWritten(mark);
                return;
            }
            // A server that does not move a file over another: the mark is
            // written as every file is, with one PUT.
            _panel.debug(QStringLiteral("The server did not move the new mark over ") + PublicationMark::fileName() + QStringLiteral(" (HTTP ")
                + QString::number(httpCodeOfStatus(status)) + QStringLiteral("); it is written in place"));
            SendItem mark = markItem(WriteMark);
            mark.path = PublicationMark::fileName();
            _sendItems.prepend(mark);
        } else {
            // The temporary file is the mark now: nothing is left to
            // remove. A MOVE answered is not yet one made: the name leaves
            // the record once the mark reads back with the new id.
            _sendItems.erase(std::remove_if(_sendItems.begin(), _sendItems.end(), [](const SendItem& later) { return later.verb == RemoveMarkAside; }),
                _sendItems.end());
        }
    }
    doCurlFunction();
}

void WebDAVRoad::taskCompleted(int status)
{
    lq::modelFrame(this, "taskCompleted:", [&] {
        const int code = httpCodeOfStatus(status);
        const SendItem item = takeAnswered();
        const RoadStep::Verb function = item.verb;
        if (isMarkAsideStep(function)) {
            markAsideAnswered(item, status);
            return;
        }
        if (code != 0 && !(status == 155 && (function == Verify || function == List || function == Remove || function == ReadMark)))
            _panel.activity(QStringLiteral("HTTP Error:") + QString::number(code) + QLatin1Char(' ') + requestName(function) + QLatin1Char(' ') + item.address);

        // The mark: no change goes before the server shows the run's new id.
        if (function == ReadMark || function == WriteMark) {
            const bool readAhead = function == ReadMark && std::exchange(_markReadAhead, false);
            if (status != 0 && !(function == ReadMark && status == protocol::NotFound)) {
                // As the first request's failure: what it means, and whether Retry helps.
                const SendItem base { .verb = Verify, .address = _baseAddress };
                if (readAhead && !_toolReport.contains(QLatin1String(protocol::ReplyLine))) {
                    // Read while the site was built, it had no answer from
                    // the server (not up yet, or the network was not): the
                    // run reads the mark again with a tool of its own.
                    _panel.debug(QStringLiteral("The read of ") + PublicationMark::fileName()
                        + QStringLiteral(" made while the site was built had no answer from the server; it is made again"));
                    later([this] {
                        if (!_running || !_inFlight.isEmpty() || !_sendItems.isEmpty())
                            return;
                        stopTool();
                        startRunTool(_runConnections);
                    });
                    return;
                }
                // A mark the server will not show is no folder refused to
                // this account: what it said is told as it is.
                if (function == ReadMark && status == protocol::Forbidden) {
                    const ToolReport report = readToolReport(_toolReport, status);
                    stopWithError(QStringLiteral("The mark of the publications at ") + _destination
                        + QStringLiteral(" could not be read, so nothing was changed there: the server answered ") + QString::number(report.reply)
                        + (report.words.isEmpty() ? QString() : QLatin1Char(' ') + report.words));
                    return;
                }
                if (function == ReadMark) {
                    webDAVError(base, status);
                    return;
                }
                const lq::TransferMessage message = messageFor(item.path.isEmpty() ? base : item, status, _digestAuth != 0);
                stopWithError(QStringLiteral("The publication's mark could not be written, so nothing was changed: ") + message.text,
                    message.retryHelps ? message.retryHeadline : QString());
                return;
            }
            if (function == ReadMark && !item.path.isEmpty()) {
                folderMarkRead(item.path, markShown(status));
            } else if (function == ReadMark && !_markFile.isEmpty()) {
                const PublicationMark::Reading shown = markShown(status);
                if (shown.shown != PublicationMark::Shown::Id || shown.id != _run.newMark()) {
                    stopWithError(QStringLiteral("The server did not keep the publication's mark ") + PublicationMark::fileName()
                        + QStringLiteral(" as it was sent, so nothing was changed there"));
                    return;
                }
                // The MOVE took the temporary name to the mark (no removal of it waits).
                if (std::none_of(_sendItems.cbegin(), _sendItems.cend(), [](const SendItem& later) { return later.verb == RemoveMarkAside; }))
                    leftoverGone(_markAside);
                _run.markShown();
            } else if (function == ReadMark) {
                _run.markRead(markShown(status));
            }
            if (_running)
                doCurlFunction();
            return;
        }
        // A file held on proof that the server holds other bytes at is
        // left there, as someone else's may be; one whose bytes could not be
        // read back stays on record, to be checked again.
        if (function == Remove && status != 0) {
            const ToolReport report = readToolReport(_toolReport, status);
            if (report.failure == lq::ftptool::Failure::NotOurs || report.failure == lq::ftptool::Failure::NotReadBack) {
                if (report.failure == lq::ftptool::Failure::NotOurs)
                    _run.notOurs(item.path);
                else
                    _run.notReadBack(item.path, report.words);
                doCurlFunction();
                return;
            }
        }
        // A folder whose listing is longer than a listing may be is there
        // all the same: its names are not read, and its files go on.
        if (function == List && status != 0 && readToolReport(_toolReport, status).failure == lq::ftptool::Failure::ListingUnbounded) {
            _presentFolders.insert(folderKey(item.address));
            doCurlFunction();
            return;
        }
        // A file already gone counts as removed.
        const bool done = madeAsAsked(function, status);
        if (!done && status == 155 && (function == Verify || function == List)) {
            const QString parent = parentAddress(item.address);
            if (parent.isEmpty()) {
                // No folder is left to climb to: the base address itself is wrong.
                stopWithError(QStringLiteral("The location was not found on the server"), lq::localized(QStringLiteral("RetryAfterAddress")));
                return;
            }
            QString folder = item.address;
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            _sendItems.prepend({ .verb = MakeFolder, .address = folder, .path = item.path });
            // The folder above is verified first, unless the server said
            // a moment ago that it holds it.
            if (!_presentFolders.contains(folderKey(parent))) {
                SendItem above = item;
                above.address = parent;
                _sendItems.prepend(above);
            }
            doCurlFunction();
            return;
        }
        if (!done) {
            const lq::TransferMessage message = messageFor(item, status, _digestAuth != 0);
            if (message.endsRun) {
                webDAVError(item, status);
                return;
            }
            // This file (or folder) only: the upload goes on, and the
            // stored tree leaves it out.
            lq::log(message.text);
            itemFailed(item, message.text);
        } else if (function == Send) {
            _run.arrived(item.path, item.md5);
            // A PUT that made the file is answered 201; one that replaced a
            // file the server held, 200 or 204. A server that answers 201
            // to both replaced a file its folder's listing showed.
            const int reply = readToolReport(_toolReport, status).reply;
            const QString name = item.path.mid(item.path.lastIndexOf(QLatin1Char('/')) + 1);
            if (status == 0 && (reply == 200 || reply == 204 || _heldNames.value(folderKey(parentAddress(item.address))).contains(name)))
                _report.replaced(item.path, _run.changes().lastPublished.get());
        } else if (function == Remove) {
            _run.removed(item.path);
        } else if (function == MakeFolder && status == 0) {
            _madeFolders.insert(item.address);
            _presentFolders.insert(folderKey(item.address));
        } else if ((function == Verify || function == List) && status == 0) {
            _presentFolders.insert(folderKey(item.address));
            if (function == List)
                _heldNames.insert(folderKey(item.address), namesOfListing(_toolReport));
        }
        doCurlFunction();
    });
}
