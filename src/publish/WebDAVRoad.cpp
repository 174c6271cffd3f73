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
#include "publish/FileProof.h"
#include "publish/LineValues.h"
#include "publish/PublishAddress.h"
#include "publish/TransferLimits.h"
#include "publish/TransferMessages.h"
#include "publish/WebDAVToolProtocol.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

using namespace lq::webdavroad;

WebDAVRoad::WebDAVRoad(UploadPanel& panel)
    : UploadRoad(panel)
{
}

void WebDAVRoad::send(const PublishRequest& request, const ChangeSet& changes)
{
    _panel.setTesting(false, QStringLiteral("WebDAV"));
    _testAddress.clear();
    _panel.debugSetState(false);
    _errorString.clear();
    _panel.setSending(true);
    _panel.setStatus(QStringLiteral("Calculating Changes"), QString());
    _panel.setProgress(0, true);
    _panel.setRetryVisible(false);
    _panel.setPanelVisible(true);

    _openURL = request.openURL;
    _sendItems.clear();
    _madeFolders.clear();
    _presentFolders.clear();
    _heldNames.clear();
    _run.forget();
    endRun();
    _baseAddress = request.baseURL;
    _localFolder = request.pathName;
    _digestAuth = request.digest;
    _passPhrase = takenPassPhrase(request.passPhrase);
    _destination = _baseAddress;
    if (const QString refusal = passPhraseRefusal(_passPhrase); !refusal.isEmpty()) {
        dropToolAhead();
        _panel.setProgress(0, true);
        showFailure(QStringLiteral("The publication stopped"), refusal);
        return;
    }
    _report.begin(changes.bom, _localFolder);
    _panel.setTaskError(false);
    cancelpressed = false;
    _running = true;
    // The tool may take as many connections as every file would need; the
    // run hands it as many requests at once as the files it sends need.
    const int everyFile = changes.current ? changes.current->fileCount() : 0;
    _runConnections = connectionsFor(std::max(everyFile, changes.bom && changes.bom->addFiles() ? changes.bom->addFiles()->fileCount() : 0));
    _run.begin(*this, changes, runRecords(_destination, _localFolder));
}

void WebDAVRoad::readMark()
{
    startRunTool(_runConnections);
}

void WebDAVRoad::prepareToSend(const PublishRequest& request)
{
    // The tool starts while the site is built and reads the destination's
    // mark at once; its answer waits for the send, which takes the tool only
    // when it goes to the same address with the same account, authentication
    // and bounds (else the tool ends unused).
    const QString passPhrase = takenPassPhrase(request.passPhrase);
    if (passPhraseRefusal(passPhrase).isEmpty())
        startToolAhead(lq::auxiliaryTool(QStringLiteral("curl")), runArguments(request.digest), lq::transferLimits().toolEnvironment(),
            runFirstInput(passPhrase, request.baseURL));
}

QString WebDAVRoad::markAddress(const QString& baseAddress)
{
    return baseAddress + QLatin1Char('/') + XmlD::addressSegment(PublicationMark::fileName());
}

WebDAVRoad::SendItem WebDAVRoad::markItem(RoadStep::Verb verb) const
{
    SendItem item { .verb = verb, .address = markAddress(_baseAddress), .status = QStringLiteral("Verifying location") };
    if (verb == WriteMark)
        item.local = _markFile;
    return item;
}

PublicationMark::Reading WebDAVRoad::markShown(int status) const
{
    if (status == protocol::NotFound)
        return PublicationMark::Reading();
    const QStringList lines = _toolReport.split(QLatin1Char('\n'));
    // A reply the tool cut (longer than a mark, or never ending) holds no mark of ours.
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String(protocol::CutLine))) {
            _panel.debug(QStringLiteral("The reply to the read of ") + PublicationMark::fileName() + QStringLiteral(" was cut: ")
                + line.mid(qstrlen(protocol::CutLine)));
            return { PublicationMark::Shown::Other, QString() };
        }
    }
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String(protocol::BodyLine)))
            return PublicationMark::read(QByteArray::fromPercentEncoding(line.mid(qstrlen(protocol::BodyLine)).toLatin1()));
    }
    return { PublicationMark::Shown::Other, QString() };
}

void WebDAVRoad::readFolderMarks(const QList<ChangeSet::Folder>& folders)
{
    // Each read alone; the run goes on after the last.
    _folderMarks.clear();
    _foldersAsked = 0;
    for (const ChangeSet::Folder& folder : folders) {
        SendItem read = markItem(ReadMark);
        read.address = _baseAddress + QLatin1Char('/') + folder.address + QLatin1Char('/') + XmlD::addressSegment(PublicationMark::fileName());
        read.path = folder.path;
        _sendItems.append(read);
        ++_foldersAsked;
    }
    if (_foldersAsked == 0)
        _run.folderMarksRead({});
}

void WebDAVRoad::folderMarkRead(const QString& folder, const PublicationMark::Reading& reading)
{
    _folderMarks.insert(folder, reading);
    if (--_foldersAsked > 0)
        return;
    _run.folderMarksRead(_folderMarks);
}

void WebDAVRoad::changesSettled(const ChangeSet& changes, bool recounted)
{
    if (recounted)
        _report.count(changes.bom, _localFolder);
}

PublicationRun::Road::Preparation WebDAVRoad::prepareChanges()
{
    const PublicationMark::Reading reading = _run.markReading();
    const bool confirmed = _run.confirmed();
    const ChangeSet& changes = _run.changes();
    // Nothing to send or remove: the mark was the run's one request.
    if (changes.isEmpty())
        return Preparation::Nothing;
    QString why;
    _markFile = DestinationRecords(_panel.document() ? _panel.document()->siteFolder() : nullptr).writeMarkFile(recordDestination(), _run.newMark(), &why);
    if (_markFile.isEmpty()) {
        stopWithError(QStringLiteral("The publication's mark could not be made, so nothing was sent: ") + why);
        return Preparation::Failed;
    }
    // The folder, then the new mark, written and read back, then the
    // changes. A folder that holds one of our marks is there: it is not
    // asked for.
    // The temporary names earlier runs left go once the new mark stands;
    // the new mark's own is recorded before it is written.
    _leftovers.read(_panel.document() ? _panel.document()->siteFolder() : nullptr);
    if (!_leftovers.refusal().isEmpty())
        _panel.activity(_leftovers.refusal());
    const QStringList leftBehind = _leftovers.at(leftoverPlace());
    // A record the mark confirmed holds only while the mark still shows it;
    // a run that sends every file and removes none takes nothing from it.
    _markFirstRead = confirmed ? reading : PublicationMark::Reading();
    _markConfirmed = confirmed;
    _markAside = newMarkAside();
    if (QString unwritten; !_leftovers.write(&unwritten)) {
        stopWithError(QStringLiteral("The record of temporary files left on the server could not be written, so nothing was sent: ") + unwritten);
        return Preparation::Failed;
    }
    if (reading.shown == PublicationMark::Shown::Id)
        _presentFolders.insert(folderKey(_baseAddress));
    else
        _sendItems.append({ .verb = Verify, .address = _baseAddress, .status = QStringLiteral("Verifying location") });
    // The new mark's requests go here, once the run stored its record.
    _markWriteAt = _sendItems.size();
    for (const QString& path : leftBehind) {
        if (!LeftoverTemporaries::isTemporaryPath(path) || path.contains(QLatin1Char('/'))) {
            leftoverGone(path);
            continue;
        }
        _sendItems.append({ .verb = RemoveLeftover, .address = _baseAddress + QLatin1Char('/') + path, .path = path, .status = QStringLiteral("Verifying location") });
    }
    return Preparation::Ready;
}

void WebDAVRoad::applyChanges(const ChangeSet& changes)
{
    // The changes go behind the temporary names earlier runs left, as the
    // tool answers.
    XmlBom* bom = changes.bom;
    if (bom && bom->removeFiles())
        addRemoveItems(bom->removeFiles(), _baseAddress);
    if (bom && bom->addFiles())
        addSendItems(bom->addFiles(), changes.lastPublished.get(), _baseAddress, _localFolder);
    // One request at a time keeps the record and the panel at the very
    // request under way; with several connections each has a few waiting,
    // so that none waits for the program to read an answer.
    const int connections = connectionsFor(sendTotal() + removeTotal());
    _window = connections == 1 ? 1 : 4 * connections;
}

void WebDAVRoad::endUnchanged()
{
    closeToolInput();
    endWebDAV();
}

void WebDAVRoad::writeMark(const QString&)
{
    // The mark file holds the run's id already (prepareChanges).
    const QString aside = _baseAddress + QLatin1Char('/') + _markAside;
    SendItem write = markItem(WriteMarkAside);
    write.address = aside;
    write.local = _markFile;
    SendItem readBack = markItem(ReadMarkAside);
    readBack.address = aside;
    SendItem move = markItem(MoveMark);
    move.address = aside;
    move.value = markAddress(_baseAddress);
    SendItem remove = markItem(RemoveMarkAside);
    remove.address = aside;
    const QList<SendItem> steps { write, readBack, markItem(ReadMarkAgain), move, markItem(ReadMark), remove };
    for (qsizetype i = 0; i < steps.size(); ++i)
        _sendItems.insert(_markWriteAt + i, steps[i]);
}

QString WebDAVRoad::leftoverPlace() const
{
    // A run asked for without a destination of the site's (an address and
    // account alone) keeps its temporary names under those.
    const QString identity = recordDestination().identity();
    return identity.isEmpty() ? _passPhrase.section(QLatin1Char(':'), 0, 0) + QLatin1Char('@') + _baseAddress : identity;
}

QString WebDAVRoad::newMarkAside()
{
    const QStringList taken = _leftovers.at(leftoverPlace());
    QString name;
    do {
        name = QString::fromLatin1(lq::ftptool::TemporaryPrefix.data(), static_cast<qsizetype>(lq::ftptool::TemporaryPrefix.size()))
            + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), static_cast<int>(lq::ftptool::TemporaryDigits), 16, QLatin1Char('0'))
            + QString::fromLatin1(lq::ftptool::TemporarySuffix.data(), static_cast<qsizetype>(lq::ftptool::TemporarySuffix.size()));
    } while (taken.contains(name));
    _leftovers.add(leftoverPlace(), name);
    return name;
}

void WebDAVRoad::leftoverGone(const QString& path)
{
    _leftovers.remove(leftoverPlace(), path);
    if (QString unwritten; !_leftovers.write(&unwritten))
        _panel.activity(QStringLiteral("The record of temporary files left on the server could not be written: ") + unwritten);
}

void WebDAVRoad::endRun()
{
    _running = false;
    if (!_markFile.isEmpty())
        DestinationRecords(_panel.document() ? _panel.document()->siteFolder() : nullptr).removeMarkFile(recordDestination());
    _markFile.clear();
}

int WebDAVRoad::connectionsFor(int files)
{
    // Each connection costs a handshake and an authentication of its own:
    // a few files go one after another on one connection.
    constexpr int filesPerConnection = 16;
    return std::clamp(files / filesPerConnection, 1, protocol::MostConnections);
}

QStringList WebDAVRoad::runArguments(int digest) const
{
    // The connections the run takes are told once its changes are known
    // ("connections <n>"): the tool may be started before.
    QStringList arguments = { QStringLiteral("-u-"), QLatin1String(protocol::LinesOption),
        QLatin1String(protocol::ConnectionsOption) + QString::number(protocol::MostConnections), QLatin1String(protocol::AsAnsweredOption) };
    arguments.append(lq::transferLimits().requestArguments(0).first());
    if (digest)
        arguments.append(QStringLiteral("--digest"));
    if (_debugSend)
        arguments.append(QStringLiteral("-v"));
    return arguments;
}

QByteArray WebDAVRoad::runFirstInput(const QString& passPhrase, const QString& baseAddress)
{
    return passPhrase.toUtf8() + '\n' + requestLine({ .verb = ReadMark, .address = markAddress(baseAddress) });
}

void WebDAVRoad::startRunTool(int connections)
{
    _inFlight.clear();
    _inFlightNumbers.clear();
    _answering = -1;
    _toolOutput.clear();
    _toolReport.clear();
    _window = 1;
    auto trace = [this](const QByteArray& bytes) { _errorString += QString::fromUtf8(bytes); };
    // The account, then the mark's GET, alone: what the mark shows decides
    // what goes. A tool started for this run while the site was built may
    // hold the answer already.
    if (!startTool(lq::auxiliaryTool(QStringLiteral("curl")), runArguments(_digestAuth), QString(), lq::transferLimits().toolEnvironment(),
            [this](const QByteArray& bytes) { toolOutput(bytes); },
            _debugSend ? std::function<void(const QByteArray&)>(trace) : nullptr,
            [this](const lq::ProcessResult& result) { toolEnded(result); }, runFirstInput(_passPhrase, _baseAddress))) {
        stopWithError(QStringLiteral("The upload tool \"curl\" could not be started"));
        return;
    }
    // The mark's GET is the tool's first request.
    _inFlight.append(markItem(ReadMark));
    _inFlightNumbers.append(0);
    _requestsWritten = 1;
    _markReadAhead = toolTakenOver();
    _runConnections = connections;
    if (connections < protocol::MostConnections)
        writeToTool(QByteArray(protocol::ConnectionsLine) + QByteArray::number(connections) + '\n');
}

QByteArray WebDAVRoad::requestLine(const SendItem& item)
{
    // A user or password in the address would stand in the tool's input.
    QString address = PublishAddress::withoutCredentials(item.address);
    QString verb;
    qint64 size = 0;
    if (item.verb == Verify || item.verb == List) {
        verb = QLatin1String(item.verb == Verify ? protocol::Propfind : protocol::List);
        if (!address.endsWith(QLatin1Char('/')))
            address += QLatin1Char('/');
    } else if (item.verb == MakeFolder) {
        verb = QLatin1String(protocol::MakeCollection);
    } else if (item.verb == Remove) {
        verb = QLatin1String(protocol::Delete);
        // A file held on proof is read back whole before it goes: as long
        // as the largest of its proofs may take.
        for (const FileProof& proof : lq::proofsFrom(item.proof))
            size = std::max(size, proof.size);
    } else if (item.verb == Send || item.verb == WriteMark) {
        verb = QLatin1String(protocol::Put);
        size = QFileInfo(item.local).size();
    } else if (item.verb == WriteMarkAside) {
        verb = QLatin1String(protocol::PutNew);
        size = QFileInfo(item.local).size();
    } else if (item.verb == ReadMark || item.verb == ReadMarkAside || item.verb == ReadMarkAgain) {
        verb = QLatin1String(protocol::Get);
    } else if (item.verb == MoveMark) {
        // Where the mark's name held nothing, nothing there is replaced.
        verb = QLatin1String(item.ontoNothing ? protocol::MoveNew : protocol::Move);
    } else if (item.verb == RemoveMarkAside || item.verb == RemoveLeftover) {
        verb = QLatin1String(protocol::Delete);
    } else {
        return QByteArray();
    }
    // The address is escaped already; a space or line end left in it is escaped too.
    const auto escaped = [](const QString& text) {
        QByteArray bytes = text.toUtf8();
        return bytes.replace(' ', "%20").replace('\n', "%0A").replace('\r', "%0D");
    };
    QByteArray line = verb.toUtf8() + ' ' + QByteArray::number(lq::transferLimits().wholeSeconds(size)) + ' ' + escaped(address);
    if (item.verb == Send || item.verb == WriteMark || item.verb == WriteMarkAside)
        line += ' ' + QUrl::toPercentEncoding(item.local, "/");
    else if (item.verb == MoveMark)
        line += ' ' + escaped(PublishAddress::withoutCredentials(item.value));
    // A file held on proof goes only where the server shows the bytes of one of its proofs.
    else if (item.verb == Remove && !item.proof.isEmpty())
        line += ' ' + item.proof.toLatin1();
    return line + '\n';
}

QString WebDAVRoad::takenPassPhrase(const QString& passPhrase)
{
    const qsizetype colon = passPhrase.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return lq::takenLineValue(passPhrase);
    return lq::takenLineValue(passPhrase.left(colon)) + QLatin1Char(':') + lq::takenLineValue(passPhrase.mid(colon + 1));
}

QString WebDAVRoad::passPhraseRefusal(const QString& passPhrase)
{
    // The request tool reads the account as the first line of its input.
    return lq::lineValueRefusal(QStringLiteral("The user name or password"), passPhrase);
}

bool WebDAVRoad::refusedPath(const DigestEntry& entry, bool removal)
{
    if (XmlD::isSafePath(entry.path))
        return false;
    // One line for the name itself; what lies below it falls with it.
    const QString line = QStringLiteral("Refused a name that leads out of the site folder: ") + entry.address;
    if (!XmlD::isSafeName(entry.name))
        lq::log(line);
    if (entry.file)
        _run.failed(entry.path, removal, line);
    return true;
}

void WebDAVRoad::addRemoveItems(XmlD* tree, const QString& location)
{
    tree->forEachEntry([&](const DigestEntry& entry) {
        if (!entry.file || refusedPath(entry, true))
            return;
        _sendItems.append({ .verb = Remove, .address = location + QLatin1Char('/') + entry.address, .path = entry.path, .md5 = entry.file->md5(),
            .proof = lq::proofText(entry.file->proofs()), .status = QStringLiteral("Removing ") + entry.name });
    });
}

void WebDAVRoad::addSendItems(XmlD* tree, const XmlD* lastPublished, const QString& location, const QString& local)
{
    // A folder is verified (and made when missing) when a file goes right
    // into it, or when the last publication did not hold it; the folders
    // above a missing one are reached from it. A folder the server holds
    // already and that takes no file is not asked for.
    QSet<QString> published;
    if (lastPublished)
        lastPublished->forEachEntry([&](const DigestEntry& entry) {
            if (entry.folder)
                published.insert(entry.path);
        });
    QList<DigestEntry> entries;
    QSet<QString> receiving;
    // The folders that take a name the record holds no file at: listed, so
    // that a file the server held there is told replaced whatever the PUT's
    // answer says.
    QSet<QString> receivingNew;
    tree->forEachEntry([&](const DigestEntry& entry) {
        if (refusedPath(entry, false))
            return;
        entries.append(entry);
        if (!entry.file)
            return;
        const QString folder = entry.path.left(std::max<qsizetype>(entry.path.lastIndexOf(QLatin1Char('/')), 0));
        receiving.insert(folder);
        if (!lastPublished || !lastPublished->fileAt(entry.path))
            receivingNew.insert(folder);
    });
    // The base folder is listed before the rest, where it takes a new name
    // (its own question, where it is asked, lists it then), unless this run
    // made it.
    const bool baseMade = std::any_of(_madeFolders.cbegin(), _madeFolders.cend(), [&](const QString& made) { return folderKey(made) == folderKey(location); });
    if (receivingNew.contains(QString()) && !baseMade) {
        const auto verifying = std::find_if(_sendItems.begin(), _sendItems.end(),
            [&](const SendItem& item) { return item.verb == Verify && folderKey(item.address) == folderKey(location); });
        if (verifying != _sendItems.end())
            verifying->verb = List;
        else
            _sendItems.append({ .verb = List, .address = location + QLatin1Char('/'), .status = QStringLiteral("Verifying location") });
    }
    // The folders first, each before those below it: each is verified or
    // made alone, and the files then go over every connection at once.
    QList<SendItem> files;
    for (const DigestEntry& entry : std::as_const(entries)) {
        const QString address = location + QLatin1Char('/') + entry.address;
        if (entry.folder) {
            if (receiving.contains(entry.path) || !published.contains(entry.path))
                _sendItems.append({ .verb = receivingNew.contains(entry.path) ? List : Verify, .address = address + QLatin1Char('/'), .path = entry.path });
            continue;
        }
        files.append({ .verb = Send, .address = address, .path = entry.path, .md5 = entry.file->md5(), .local = local + QLatin1Char('/') + entry.path,
            .status = QStringLiteral("Sending ") + entry.name });
    }
    _sendItems.append(files);
}

void WebDAVRoad::endWebDAV()
{
    // Every request was answered: the run went through, its failed files
    // aside (the record then claims only what the server confirmed).
    endRun();
    _run.end({});
}

void WebDAVRoad::published()
{
    if (!_openURL.isEmpty() && MyApplication::shared().autoLaunchBrowser())
        lq::openURL(QUrl(_openURL));
}

QString WebDAVRoad::resultAddress() const
{
    // The site's address: the home page of a .Mac account, else the
    // WebDAV folder, which the server also shows on the web.
    return _openURL.isEmpty() ? _destination + QLatin1Char('/') : _openURL;
}

QStringList WebDAVRoad::testArguments(const QString& location, int digest) const
{
    // The credential goes to the tool's standard input, never onto its
    // command line where every process could read it; nor does a user or
    // password in the address.
    QString address = PublishAddress::withoutCredentials(location);
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    QStringList arguments = { QStringLiteral("-u-"), QStringLiteral("-X") + QLatin1String(protocol::Propfind), QStringLiteral("-HDepth:0"),
        QStringLiteral("-HConnection:close"), QStringLiteral("-s"), _debugSend ? QStringLiteral("-v") : QStringLiteral("-o/dev/null") };
    if (digest)
        arguments.append(QStringLiteral("--digest"));
    // A server that stops answering, or answers a byte at a time, ends the request.
    arguments += lq::transferLimits().requestArguments(0);
    arguments.append(address);
    return arguments;
}

void WebDAVRoad::stopWithError(const QString& message, const QString& retryHeadline)
{
    endRun();
    _sendItems.clear();
    _inFlight.clear();
    _inFlightNumbers.clear();
    stopTool();
    // Retry publishes the changes again: what arrived is in the record.
    _run.end({ .how = PublicationRun::How::Stopped, .message = message, .retryHelps = !retryHeadline.isEmpty(), .retryHeadline = retryHeadline });
}

bool WebDAVRoad::mayHandOut(const SendItem& item) const
{
    if (_inFlight.isEmpty())
        return true;
    // The mark's read-back goes right behind its write: the tool starts it
    // once the write was answered, on the connection that made it.
    if (item.verb == ReadMark && _inFlight.last().verb == WriteMark)
        return true;
    if (_inFlight.size() >= _window)
        return false;
    // A folder is verified or made alone: what lies below waits for its
    // answer. Removals end before the sends begin.
    // So is the mark, which no change passes.
    const auto folderWork = [](const SendItem& work) {
        return work.verb == Verify || work.verb == List || work.verb == MakeFolder || work.verb == ReadMark || work.verb == WriteMark
            || isMarkAsideStep(work.verb);
    };
    if (folderWork(item) || folderWork(_inFlight.last()))
        return false;
    return item.verb == _inFlight.last().verb;
}

void WebDAVRoad::doCurlFunction()
{
    lq::modelFrame(this, "doCurlFunction", [&] {
        if (cancelling())
            return;
        while (!_sendItems.isEmpty() && mayHandOut(_sendItems.first())) {
            SendItem item = _sendItems.takeFirst();
            // A folder made by this run holds nothing: what goes below it
            // is missing, and is made without asking first.
            if ((item.verb == Verify || item.verb == List) && _madeFolders.contains(parentAddress(item.address)))
                item.verb = MakeFolder;
            const QByteArray line = requestLine(item);
            if (line.isEmpty())
                continue;
            // Told before the tool has it: the run holds it on record first.
            if (item.verb == Remove || item.verb == Send)
                _run.underWay(item.path, item.verb == Remove);
            _inFlight.append(item);
            _inFlightNumbers.append(_requestsWritten++);
            writeToTool(line);
        }
        if (_sendItems.isEmpty() && _inFlight.isEmpty()) {
            // Every request was answered: the tool ends with its input.
            closeToolInput();
            endWebDAV();
        }
    });
}

void WebDAVRoad::toolOutput(const QByteArray& bytes)
{
    if (cancelling()) {
        countAnswers(bytes);
        answerCameWhileCancelling();
        return;
    }
    _toolOutput += bytes;
    QString line;
    while (nextToolLine(&line)) {
        if (answerLine(line, &_answering)) {
            if (!_inFlightNumbers.contains(_answering)) {
                stopWithError(QStringLiteral("The upload tool \"curl\" stopped unexpectedly"), lq::retryHeadline());
                return;
            }
            continue;
        }
        if (line.startsWith(QLatin1String(protocol::SentLine))) {
            toolSent(line.mid(qstrlen(protocol::SentLine)));
            continue;
        }
        if (!line.startsWith(QLatin1String(protocol::StatusLine))) {
            _toolReport += line + QLatin1Char('\n');
            continue;
        }
        bool number = false;
        const int status = line.mid(qstrlen(protocol::StatusLine)).trimmed().toInt(&number);
        if (_inFlight.isEmpty() || !number) {
            stopWithError(QStringLiteral("The upload tool \"curl\" stopped unexpectedly"), lq::retryHeadline());
            return;
        }
        taskCompleted(status);
        _toolReport.clear();
        // The run may have ended, or stopped, with this answer.
        if (_inFlight.isEmpty() && _sendItems.isEmpty())
            return;
    }
}

bool WebDAVRoad::nextToolLine(QString* line)
{
    // A line not read to its end waits for the rest.
    const qsizetype end = _toolOutput.indexOf('\n');
    if (end < 0)
        return false;
    *line = QString::fromUtf8(_toolOutput.left(end));
    _toolOutput.remove(0, end + 1);
    return true;
}

bool WebDAVRoad::answerLine(const QString& line, qsizetype* number)
{
    if (!line.startsWith(QLatin1String(protocol::AnswerLine)))
        return false;
    bool read = false;
    *number = line.mid(qstrlen(protocol::AnswerLine)).trimmed().toLongLong(&read);
    if (!read)
        *number = -1;
    return true;
}

WebDAVRoad::SendItem WebDAVRoad::takeAnswered()
{
    const qsizetype at = std::max<qsizetype>(_inFlightNumbers.indexOf(std::exchange(_answering, -1)), 0);
    _inFlightNumbers.removeAt(at);
    return _inFlight.takeAt(at);
}

void WebDAVRoad::toolSent(const QString& words)
{
    bool number = false;
    bool count = false;
    const qsizetype at = _inFlightNumbers.indexOf(words.section(QLatin1Char(' '), 0, 0).toLongLong(&number));
    const qint64 bytes = words.section(QLatin1Char(' '), 1, 1).toLongLong(&count);
    if (!number || !count || at < 0 || _inFlight.at(at).verb != Send)
        return;
    // Handed to the connection is not held by the server: the text says "sent".
    fileMoved(_inFlight.at(at).path, bytes, SendProgress::Measure::Sent);
}

void WebDAVRoad::toolEnded(const lq::ProcessResult& result)
{
    lq::modelFrame(this, "toolEnded:", [&] {
        if (cancelling()) {
            endCancelling();
            return;
        }
        // Its input closed after the last answer: the run is over already.
        if (_inFlight.isEmpty() && _sendItems.isEmpty())
            return;
        const int status = (!result.started) ? 127 : (result.crashed ? 255 : result.exitCode);
        if (status == 127)
            stopWithError(QStringLiteral("The upload tool \"curl\" could not be started"));
        else
            stopWithError(QStringLiteral("The upload tool \"curl\" stopped unexpectedly"), lq::retryHeadline());
    });
}

lq::TransferMessage WebDAVRoad::messageFor(const SendItem& item, int status, bool digest) const
{
    const ToolReport report = readToolReport(_toolReport, status);
    lq::TransferOutcome outcome;
    outcome.protocol = lq::TransferOutcome::Protocol::WebDAV;
    // The first request verifies the folder the site goes to.
    const bool base = item.path.isEmpty();
    outcome.operation = base ? lq::TransferOutcome::Operation::Connect
        : item.verb == Remove ? lq::TransferOutcome::Operation::Remove
        : item.verb == Send || item.verb == WriteMark || item.verb == WriteMarkAside || item.verb == ReadMarkAside
        ? lq::TransferOutcome::Operation::Send
        : lq::TransferOutcome::Operation::MakeFolder;
    outcome.toolFailure = report.failure;
    outcome.reply = report.reply;
    outcome.words = report.words;
    outcome.file = item.path;
    const QUrl address(item.address);
    outcome.host = address.port() > 0 ? address.host() + QLatin1Char(':') + QString::number(address.port()) : address.host();
    outcome.usedDigest = digest;
    outcome.offeredAuth = report.offeredAuth;
    lq::TransferMessage message = lq::describeTransfer(outcome);
    // A path that is a folder on the server is left with what it holds.
    if (item.verb == Remove && report.failure == lq::ftptool::Failure::IsFolder) {
        message.text = lq::folderNotRemovedMessage(outcome.file);
        message.endsRun = false;
    }
    // So is a path the server would not describe: it is not removed blind.
    if (item.verb == Remove && report.failure == lq::ftptool::Failure::Undescribed) {
        message.text = lq::undescribedNotRemovedMessage(outcome.file, outcome.words);
        message.endsRun = false;
    }
    return message;
}

void WebDAVRoad::webDAVError(const SendItem& item, int status)
{
    if (!isKnownStatus(status)) {
        if (_debugSend && !_errorString.isEmpty())
            lq::log(QStringLiteral("Upload trace:\n") + _errorString);
        _debugSend = true;
    }
    const lq::TransferMessage message = messageFor(item, status, _digestAuth != 0);
    stopWithError(message.text, message.retryHelps ? message.retryHeadline : QString());
}

void WebDAVRoad::itemFailed(const SendItem& item, const QString& why)
{
    if (item.verb == Send || item.verb == Remove) {
        _run.failed(item.path, item.verb == Remove, why);
        return;
    }
    // A folder that cannot be made or reached: nothing below it is tried,
    // and each of its files says why.
    const QString below = item.address.endsWith(QLatin1Char('/')) ? item.address : item.address + QLatin1Char('/');
    for (qsizetype i = 0; i < _sendItems.size();) {
        const SendItem& later = _sendItems.at(i);
        if (!later.address.startsWith(below)) {
            ++i;
            continue;
        }
        if (later.verb == Send || later.verb == Remove)
            _run.failed(later.path, later.verb == Remove, why);
        _sendItems.removeAt(i);
    }
}

void WebDAVRoad::test(const PublishRequest& request)
{
    stopTool();
    _sendItems.clear();
    _run.forget();
    _panel.setTesting(true, QStringLiteral("WebDAV"));
    _panel.debugSetState(true);
    _panel.clearDebugLog();
    _panel.setSending(true);
    _panel.setTaskError(false);
    _panel.setStatus(QStringLiteral("Testing Connection"), QString());
    _panel.setProgress(0, true);
    _panel.setRetryVisible(false);
    _panel.setPanelVisible(true);
    _testAddress = request.baseURL;
    _testPassPhrase = takenPassPhrase(request.passPhrase);
    _testDigest = request.digest;
    if (const QString refusal = passPhraseRefusal(_testPassPhrase); !refusal.isEmpty()) {
        _testAddress.clear();
        _panel.setProgress(0, false);
        showFailure(QStringLiteral("Test Failed"), refusal);
        return;
    }
    runTest(request.baseURL);
}

void WebDAVRoad::runTest(const QString& address)
{
    const QStringList arguments = testArguments(address, _testDigest);
    _panel.toolTalk(QStringLiteral("PROPFIND ") + arguments.last());
    _toolReport.clear();
    if (!startTool(lq::auxiliaryTool(QStringLiteral("curl")), arguments, QString(), lq::transferLimits().toolEnvironment(),
            [this](const QByteArray& bytes) { _panel.toolTalk(QString::fromUtf8(bytes).trimmed()); },
            [this](const QByteArray& bytes) { _toolReport += QString::fromUtf8(bytes); },
            [this, address](const lq::ProcessResult& result) {
                testCompleted(address, !result.started ? 127 : (result.crashed ? 255 : result.exitCode));
            })) {
        _testAddress.clear();
        _panel.setProgress(0, false);
        showFailure(QStringLiteral("Test Failed"), QStringLiteral("The upload tool \"curl\" could not be started"));
        return;
    }
    writeToTool(_testPassPhrase.toUtf8() + '\n');
    closeToolInput();
}

void WebDAVRoad::testCompleted(const QString& address, int status)
{
    lq::modelFrame(this, "testCompleted:", [&] {
        _panel.toolTalk(QStringLiteral("Exit status ") + QString::number(status));
        if (status == 155) {
            // The folder is missing: is the one above it there?
            const QString parent = parentAddress(address);
            if (!parent.isEmpty()) {
                runTest(parent);
                return;
            }
            _testAddress.clear();
            _panel.setProgress(0, false);
            showFailure(QStringLiteral("Test Failed"), QStringLiteral("The location was not found on the server"));
            return;
        }
        const QString asked = std::exchange(_testAddress, QString());
        // The test is over either way: the bar stops.
        _panel.setProgress(status == 0 ? 100 : 0, false);
        if (status != 0) {
            const SendItem item { .verb = Verify, .address = address };
            showFailure(QStringLiteral("Test Failed"), messageFor(item, status, _testDigest != 0).text);
            return;
        }
        QString second;
        if (address != asked) {
            const QString folder = QUrl(asked).path();
            second = QStringLiteral("Connected; the folder ") + (folder.isEmpty() ? asked : folder)
                + QStringLiteral(" will be created at the first publication");
            _panel.activity(second);
        }
        _panel.setStatus(QStringLiteral("Test Passed. Connection Good"), second);
        _panel.setSending(false);
        _panel.finished();
    });
}

bool WebDAVRoad::madeAsAsked(RoadStep::Verb verb, int status)
{
    return status == protocol::Success || (status == protocol::NotFound && verb == Remove);
}
