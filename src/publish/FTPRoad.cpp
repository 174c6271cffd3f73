#include "publish/FTPRoad.h"
#include "publish/FtpToolWords.h"

#include "model/core/DocumentBase.h"
#include "platform/AuxiliaryTools.h"
#include "platform/ChildProcess.h"
#include "platform/ExceptionFrame.h"
#include "platform/SupportPaths.h"
#include "publish/FtpToolProtocol.h"
#include "publish/HostKey.h"
#include "publish/LineValues.h"
#include "publish/PublicationMark.h"
#include "publish/PublishDestination.h"
#include "publish/TransferLimits.h"
#include "publish/TransferMessages.h"
#include "publish/XmlBom.h"
#include "publish/XmlD.h"
#include "publish/XmlF.h"
#include "publish/XmlLocation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>

using lq::ftptoolwords::command;
using lq::ftptoolwords::word;

FTPRoad::FTPRoad(UploadPanel& panel)
    : UploadRoad(panel)
{
}

QString FTPRoad::ftpStripVornSlashes(const QString& folder)
{
    QStringList kept;
    for (const QString& part : folder.split(QLatin1Char('/'))) {
        if (!part.isEmpty() && part != QStringLiteral("."))
            kept.append(part);
    }
    return kept.join(QLatin1Char('/'));
}

bool FTPRoad::ftpCreateTask(const QString& module, const QString& folder, QString* why)
{
    const QString tool = lq::auxiliaryTool(module);
    if (tool.isEmpty()) {
        *why = QStringLiteral("The transfer tool \"") + module + QStringLiteral("\" is missing");
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        *why = QStringLiteral("The folder ") + folder + QStringLiteral(" does not exist");
        return false;
    }
    // The tool reads the files from the site's folder, which it is told
    // once logged in: it may have been started before the build made that folder.
    QStringList escaped;
    for (const QString& part : QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        escaped.append(XmlD::addressSegment(part));
    tasksToDo.append({ module, tool, { valueStep(Verb::LocalFolder, escaped.join(QLatin1Char('/'))) } });
    return true;
}

QHash<QString, QString> FTPRoad::toolEnvironment()
{
    // SFTP host keys are trusted on first use and checked afterwards
    // against the program's own known-hosts file.
    QHash<QString, QString> environment { { QStringLiteral("NSUnbufferedIO"), QStringLiteral("YES") },
        { QStringLiteral("LUMENQUILL_KNOWN_HOSTS"), lq::supportFolder() + QStringLiteral("/known_hosts") } };
    environment.insert(lq::transferLimits().toolEnvironment());
    return environment;
}

void FTPRoad::prepareToSend(const PublishRequest& request)
{
    if (!request.location)
        return;
    // The tool logs in while the site is built; what the server answered
    // waits for the send, which tells a failure as it would have met it.
    QList<RoadStep> login;
    if (!connectionCommands(request.location, &login).isEmpty())
        login.clear();
    startToolAhead(lq::auxiliaryTool(request.location->ftpType() == 0 ? QStringLiteral("FTP") : QStringLiteral("SFTP")), {}, toolEnvironment(),
        linesOf(login));
}

RoadStep FTPRoad::valueStep(RoadStep::Verb verb, const QString& value)
{
    RoadStep step;
    step.verb = verb;
    step.value = value;
    return step;
}

std::string_view FTPRoad::toolWord(RoadStep::Verb verb)
{
    switch (verb) {
    case Verb::Host: return lq::ftptool::Host;
    case Verb::Username: return lq::ftptool::Username;
    case Verb::Password: return lq::ftptool::Password;
    case Verb::BaseDir: return lq::ftptool::BaseDir;
    case Verb::BaseDirIsRoot: return lq::ftptool::BaseDirIsRoot;
    case Verb::LocalFolder: return lq::ftptool::LocalFolder;
    case Verb::TrustKey: return lq::ftptool::TrustKey;
    case Verb::Connect: return lq::ftptool::Connect;
    case Verb::Test: return lq::ftptool::Test;
    case Verb::Quit: return lq::ftptool::Quit;
    case Verb::ReadMark: return lq::ftptool::Mark;
    case Verb::SetMark: return lq::ftptool::SetMark;
    case Verb::Send: return lq::ftptool::Put;
    case Verb::Remove: return lq::ftptool::Delete;
    case Verb::PutBack: return lq::ftptool::PutBack;
    case Verb::Discard: return lq::ftptool::Discard;
    case Verb::Restore: return lq::ftptool::Restore;
    case Verb::NewNames: return lq::ftptool::New;
    default: return {};
    }
}

QString FTPRoad::lineOf(const RoadStep& step)
{
    const std::string_view verb = toolWord(step.verb);
    switch (step.verb) {
    case Verb::BaseDirIsRoot:
    case Verb::Connect:
    case Verb::Test:
    case Verb::Quit: return command(verb);
    case Verb::ReadMark: return command(verb, step.address);
    // A temporary file another destination's record names ("value").
    case Verb::Discard: return command(verb, step.value.isEmpty() ? step.address : step.address + QLatin1Char(' ') + word(lq::ftptool::Listed));
    // A file held on proof goes only where the server shows the bytes of
    // one of its proofs, checked under a name of ours.
    case Verb::Remove:
        return command(verb,
            step.proof.isEmpty() ? step.address
                                 : step.address + QLatin1Char(' ') + step.proof + (step.temporary.isEmpty() ? QString() : QLatin1Char(' ') + step.temporary));
    case Verb::Restore:
        return command(verb, step.address + QLatin1Char(' ') + step.temporary + (step.proof.isEmpty() ? QString() : QLatin1Char(' ') + step.proof));
    case Verb::SetMark: return command(verb, step.address + QLatin1Char(' ') + step.value + QLatin1Char(' ') + step.temporary);
    case Verb::Send: return command(verb, step.address + QLatin1Char(' ') + step.temporary);
    case Verb::PutBack: return command(verb, step.temporary + QLatin1Char(' ') + step.address);
    default: return command(verb, step.value);
    }
}

QString FTPRoad::itemKey(const RoadStep& step)
{
    // As the tool names the command it answers: "<verb> <path as given>".
    return word(toolWord(step.verb)) + QLatin1Char(' ') + step.address;
}

QByteArray FTPRoad::linesOf(const QList<RoadStep>& steps)
{
    QByteArray lines;
    for (const RoadStep& step : steps)
        lines += lineOf(step).toUtf8() + '\n';
    return lines;
}

QString FTPRoad::ftpCommonCommands(XmlLocation* location)
{
    QList<RoadStep> login;
    if (QString refusal = connectionCommands(location, &login); !refusal.isEmpty())
        return refusal;
    // They open the run, written with the tool's start.
    ToolTask& task = tasksToDo.last();
    task.commands = login + task.commands;
    task.firstCommands = login.size();
    return QString();
}

QString FTPRoad::connectionCommands(XmlLocation* location, QList<RoadStep>* commands)
{
    const QString host = lq::takenLineValue(location->transferHost());
    const QString user = lq::takenLineValue(location->username());
    const QString password = lq::takenLineValue(location->password());
    const QString folder = lq::takenLineValue(location->ftpFolder());
    for (const auto& [what, value] : { std::pair { QStringLiteral("The server address"), host }, std::pair { QStringLiteral("The user name"), user },
             std::pair { QStringLiteral("The password"), password } }) {
        if (const QString refusal = lq::lineValueRefusal(what, value); !refusal.isEmpty())
            return refusal;
    }
    commands->append(valueStep(Verb::Host, host));
    commands->append(valueStep(Verb::Username, user));
    commands->append(valueStep(Verb::Password, password));
    // The folder's names travel URL-escaped: no character of theirs can end the line.
    QStringList escaped;
    const QString base = ftpStripVornSlashes(folder);
    if (!base.isEmpty()) {
        for (const QString& part : base.split(QLatin1Char('/')))
            escaped.append(XmlD::addressSegment(part));
    }
    commands->append(valueStep(Verb::BaseDir, escaped.join(QLatin1Char('/'))));
    if (folder.startsWith(QLatin1Char('/')))
        commands->append(valueStep(Verb::BaseDirIsRoot));
    commands->append(valueStep(Verb::Connect));
    return QString();
}

QString FTPRoad::refusalOf(const DigestEntry& entry) const
{
    if (!XmlD::isSafePath(entry.path))
        return QStringLiteral("Refused a name that leads out of the site folder: ") + XmlD::shownName(entry.path);
    // FTP's commands are lines: no name of it can hold a line end.
    const bool lineEnd = entry.path.contains(QLatin1Char('\n')) || entry.path.contains(QLatin1Char('\r'));
    if (lineEnd && !_sftp)
        return lq::uncarriedNameMessage(entry.path, QStringLiteral("FTP"));
    return QString();
}

void FTPRoad::ftpAddFiles(XmlD* tree, bool removals, qsizetype newNamesAt)
{
    QList<RoadStep>& commands = tasksToDo.last().commands;
    // A name is new where the record the destination's mark confirmed holds
    // no file like it (as a server that ignores case and Unicode
    // normalization compares names): over FTP the tool is told so before
    // the files (NEW), and reads nothing of that name before its upload.
    // Without a confirmed record no name is new.
    const bool recorded = !_sftp && _run.changes().lastPublished != nullptr;
    QSet<QString> heldLike;
    if (!removals && recorded)
        for (const QString& held : std::as_const(_heldBefore))
            heldLike.insert(held.normalized(QString::NormalizationForm_KC).toCaseFolded());
    QStringList newNames;
    tree->forEachEntry([&](const DigestEntry& entry) {
        if (!entry.file)
            return;
        // A name the road cannot carry is left out, and said; the rest goes on.
        if (const QString refusal = refusalOf(entry); !refusal.isEmpty()) {
            _run.failed(entry.path, removals, refusal);
            return;
        }
        if (removals) {
            // A file held on proof is checked under a name of ours, on the
            // record before it goes (it may then hold someone else's file).
            const QString proof = lq::proofText(entry.file->proofs());
            QString temporary;
            if (!proof.isEmpty()) {
                temporary = newTemporaryPath(entry.path, entry.address);
                _leftovers.addRemoval(place(), temporary, entry.address, proof);
                _unsentTemporaries.insert(temporary);
            }
            commands.append(
                { .verb = Verb::Remove, .address = entry.address, .path = entry.path, .md5 = entry.file->md5(), .proof = proof, .temporary = temporary });
        } else {
            // The file's content on record is unknown once its transfer
            // starts, and takes its digest once the tool confirmed it.
            const QString temporary = newTemporaryPath(entry.path, entry.address);
            _leftovers.add(place(), temporary, entry.address);
            _unsentTemporaries.insert(temporary);
            commands.append({ .verb = Verb::Send, .address = entry.address, .path = entry.path, .md5 = entry.file->md5(), .temporary = temporary });
            if (recorded && !heldLike.contains(entry.path.normalized(QString::NormalizationForm_KC).toCaseFolded()))
                newNames.append(entry.address);
        }
    });
    for (qsizetype i = 0; i < newNames.size(); i += static_cast<qsizetype>(lq::ftptool::NewPathsPerLine))
        commands.insert(newNamesAt++,
            { .verb = Verb::NewNames, .value = newNames.mid(i, static_cast<qsizetype>(lq::ftptool::NewPathsPerLine)).join(QLatin1Char(' ')) });
}

QString FTPRoad::newTemporaryPath(const QString& plainPath, const QString& address)
{
    // The file's folder; over FTP the nearest one above it whose names hold
    // no control character, which an address cannot name.
    const QStringList plain = plainPath.split(QLatin1Char('/'));
    const QStringList escaped = address.split(QLatin1Char('/'));
    qsizetype reach = 0;
    if (plain.size() == escaped.size()) {
        while (reach + 1 < plain.size()
            && (_sftp || std::none_of(plain[reach].cbegin(), plain[reach].cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; })))
            ++reach;
    }
    const QString folder = escaped.mid(0, reach).join(QLatin1Char('/'));
    const QString plainFolder = plain.mid(0, reach).join(QLatin1Char('/'));
    while (true) {
        const QString name = word(lq::ftptool::TemporaryPrefix)
            + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), static_cast<int>(lq::ftptool::TemporaryDigits), 16, QLatin1Char('0'))
            + word(lq::ftptool::TemporarySuffix);
        const QString path = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
        const QString plainName = plainFolder.isEmpty() ? name : plainFolder + QLatin1Char('/') + name;
        if (_siteNames.contains(plainName) || _leftovers.at(place()).contains(path))
            continue;
        _siteNames.insert(plainName);
        return path;
    }
}

void FTPRoad::ftpAddLeftovers(const QList<const XmlD*>& trees)
{
    _siteNames.clear();
    _unsentTemporaries.clear();
    for (const XmlD* tree : trees)
        if (tree)
            for (const QString& path : tree->filePaths())
                _siteNames.insert(path);
    QList<RoadStep>& commands = tasksToDo.last().commands;
    // A file the server would not put back goes back first; its copy is
    // never removed as a temporary file's aside name would be.
    // (The mark's copies went back before the mark was read.)
    _putBackDiscards.clear();
    QSet<QString> keptCopies(_markPutBacks.cbegin(), _markPutBacks.cend());
    for (const auto& [copy, path] : _leftovers.keptAside(place())) {
        if (keptCopies.contains(copy))
            continue;
        commands.append({ .verb = Verb::PutBack, .address = path, .temporary = copy });
        keptCopies.insert(copy);
    }
    for (const QString& path : _leftovers.at(place())) {
        // A removal stopped part way may have left its file under its name
        // of ours: it goes only where it is the site's, else back.
        if (_leftovers.isRemoval(place(), path)) {
            commands.append({ .verb = Verb::Restore,
                .address = _leftovers.fileOf(place(), path),
                .path = LeftoverTemporaries::plainPath(_leftovers.fileOf(place(), path)),
                .proof = _leftovers.proofsOf(place(), path),
                .temporary = path });
            continue;
        }
        // Only a name of the shape the program draws is one of its
        // temporary files; a name the site's trees hold is the site's file,
        // and so is the name the tool moves an old file aside to.
        const QByteArray bytes = path.toUtf8();
        const bool temporary = lq::ftptool::isTemporaryPath(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        const QString aside = temporary ? path.chopped(static_cast<qsizetype>(lq::ftptool::TemporarySuffix.size())) + word(lq::ftptool::AsideSuffix) : QString();
        if (!temporary || _siteNames.contains(LeftoverTemporaries::plainPath(path)) || _siteNames.contains(LeftoverTemporaries::plainPath(aside))) {
            _leftovers.remove(place(), path);
            continue;
        }
        // A run stopped between moving the old file aside and renaming the
        // new one in left the file's name empty, its last copy aside: that
        // copy goes back (or, the name holding a file again, goes) before
        // the temporary name is discarded.
        const QString file = _leftovers.fileOf(place(), path);
        if (!file.isEmpty() && !keptCopies.contains(aside)) {
            commands.append({ .verb = Verb::PutBack, .address = file, .temporary = aside });
            keptCopies.insert(aside);
        }
        // A copy the server would not let back keeps its temporary name on record.
        if (_putBackRefused.contains(aside))
            continue;
        commands.append({ .verb = Verb::Discard, .address = path });
        // Its DISCARD goes only once the copy went back.
        if (keptCopies.contains(aside))
            _putBackDiscards.insert(aside, path);
    }
    discardLeftoversElsewhere();
}

void FTPRoad::discardLeftoversElsewhere()
{
    QList<RoadStep>& commands = tasksToDo.last().commands;
    const QStringList own = _leftovers.at(place());
    QSet<QString> queued;
    for (const auto& [destination, path] : _leftovers.elsewhere(place())) {
        const QByteArray bytes = path.toUtf8();
        if (!lq::ftptool::isTemporaryPath(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) || own.contains(path)
            || _siteNames.contains(LeftoverTemporaries::plainPath(path)) || queued.contains(path))
            continue;
        queued.insert(path);
        commands.append({ .verb = Verb::Discard, .address = path, .value = destination });
    }
}

void FTPRoad::keepLeftovers()
{
    for (const QString& path : std::as_const(_unsentTemporaries))
        _leftovers.remove(place(), path);
    _unsentTemporaries.clear();
    QString why;
    if (!_leftovers.write(&why))
        _panel.activity(QStringLiteral("The record of temporary files left on the server could not be written: ") + why);
}

void FTPRoad::send(const PublishRequest& request, const ChangeSet& changes)
{
    lq::modelFrame(this, "sendFTPBom:location:pathName:lastXmlD:currentXmlD:", [&] {
        XmlLocation* location = request.location;
        const QString& pathName = request.pathName;
        stopTool();
        tasksToDo.clear();
        ftpSend2 = true;
        _panel.setSending(true);
        _panel.setTesting(false, QStringLiteral("FTP"));
        ftpTest = false;
        _panel.debugSetState(false);
        _panel.setStatus(QStringLiteral("Calculating Changes"), QString());
        _panel.setProgress(0, true);
        _panel.setRetryVisible(false);
        _panel.setPanelVisible(true);
        _heldBefore.clear();
        _keptAsideNow.clear();
        _foldersAsked.clear();
        _folderMarks.clear();
        _recordedTree.reset();
        ++_runs;
        _run.forget();
        _panel.setTaskError(false);
        cancelpressed = false;

        QString why;
        _sftp = location && location->ftpType() != 0;
        if (!location || !ftpCreateTask(location->ftpType() == 0 ? QStringLiteral("FTP") : QStringLiteral("SFTP"), pathName, &why)) {
            if (why.isEmpty())
                why = QStringLiteral("No destination");
            // Nothing was sent: the stored tree stays as it is.
            ftpFail(why);
            return;
        }
        const QString values = ftpCommonCommands(location);
        if (!values.isEmpty()) {
            tasksToDo.clear();
            ftpFail(values);
            return;
        }
        _host = location->transferHost();
        // Temporary files are the same destination's only when the account
        // and folder are the same too.
        if (recordDestination().isEmpty())
            setRecordDestination(PublishDestination::of(*location));
        _localFolder = pathName;
        _leftovers.read(_panel.document() ? _panel.document()->siteFolder() : nullptr);
        if (!_leftovers.refusal().isEmpty())
            _panel.activity(_leftovers.refusal());
        _report.begin(changes.bom, pathName);
        _putBackRefused.clear();
        // The trees of the site as the run began: no temporary name takes one of their names.
        _recordedTree = changes.lastPublished;
        // The run's steps: the destination's mark first, what it shows decides what goes.
        _run.begin(*this, changes, runRecords(recordDestination().shown(), pathName));
        _panel.setStatus(QStringLiteral("Connecting...."), QString());
        ftpLaunchTask();
    });
}

QStringList FTPRoad::markCopiesAside() const
{
    QStringList copies;
    for (const auto& [copy, path] : _leftovers.keptAside(place()))
        if (path == markPath())
            copies.append(copy);
    // A run stopped between moving the old mark aside and renaming the new
    // one in said nothing of it: the mark's temporary name on record tells
    // where the old mark went.
    for (const QString& path : _leftovers.at(place())) {
        if (_leftovers.fileOf(place(), path) != markPath() || !LeftoverTemporaries::isTemporaryPath(path))
            continue;
        const QString aside = path.chopped(static_cast<qsizetype>(lq::ftptool::TemporarySuffix.size())) + word(lq::ftptool::AsideSuffix);
        if (!copies.contains(aside))
            copies.append(aside);
    }
    return copies;
}

QString FTPRoad::place() const
{
    return recordDestination().identity();
}

QString FTPRoad::markPath()
{
    return XmlD::addressSegment(PublicationMark::fileName());
}

void FTPRoad::readMark()
{
    // A mark an earlier run moved aside and never replaced goes back
    // first: read without it, the destination would hold no mark, and the
    // record that names what it holds could never be taken again.
    _markPutBacks = markCopiesAside();
    for (const QString& copy : std::as_const(_markPutBacks))
        tasksToDo.last().commands.append({ .verb = Verb::PutBack, .address = markPath(), .temporary = copy });
    tasksToDo.last().commands.append({ .verb = Verb::ReadMark, .address = markPath() });
}

void FTPRoad::markAnswered(const PublicationMark::Reading& reading)
{
    if (_foldersAsked.isEmpty()) {
        _run.markRead(reading);
        return;
    }
    // A folder's mark: once the last is read, the run goes on.
    _folderMarks.insert(_foldersAsked.takeFirst().path, reading);
    if (_foldersAsked.isEmpty())
        _run.folderMarksRead(_folderMarks);
}

void FTPRoad::readFolderMarks(const QList<ChangeSet::Folder>& folders)
{
    QList<RoadStep>& commands = tasksToDo.first().commands;
    _folderMarks.clear();
    _foldersAsked.clear();
    // A folder whose name holds a control character is not asked about:
    // the tool takes no such path for a mark, and no destination is typed so.
    for (const ChangeSet::Folder& folder : folders)
        if (std::none_of(folder.path.cbegin(), folder.path.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }))
            _foldersAsked.append(folder);
    for (qsizetype i = 0; i < _foldersAsked.size(); ++i)
        commands.insert(i, { .verb = Verb::ReadMark, .address = _foldersAsked[i].address + QLatin1Char('/') + markPath() });
    if (_foldersAsked.isEmpty())
        _run.folderMarksRead({});
}

void FTPRoad::changesSettled(const ChangeSet& changes, bool recounted)
{
    if (recounted)
        _report.count(changes.bom, _localFolder);
}

PublicationRun::Road::Preparation FTPRoad::prepareChanges()
{
    const std::shared_ptr<XmlD> recorded = std::exchange(_recordedTree, nullptr);
    const ChangeSet& changes = _run.changes();
    QList<RoadStep>& commands = tasksToDo.first().commands;
    const qsizetype waiting = commands.size();
    ftpAddLeftovers({ changes.current.get(), recorded.get() });
    // Nothing to send or remove, no temporary file to take away: the mark
    // was all.
    if (changes.isEmpty() && commands.size() == waiting)
        return Preparation::Nothing;
    // No change goes before the destination shows the run's new mark,
    // written to a temporary name of ours first, on the record like any.
    _markTemporary = newTemporaryPath(PublicationMark::fileName(), markPath());
    _leftovers.add(place(), _markTemporary, markPath());
    _markAt = waiting;
    // The temporary names are on disk before anything is written: a tool
    // stopped at any moment leaves nothing the program does not know of.
    if (!recordTemporaries())
        return Preparation::Failed;
    return Preparation::Ready;
}

bool FTPRoad::recordTemporaries()
{
    QString unwritten;
    if (_leftovers.write(&unwritten))
        return true;
    _unsentTemporaries.clear();
    tasksToDo.clear();
    stopTool();
    _run.end({ .how = PublicationRun::How::Stopped,
        .message = QStringLiteral("The record of temporary files on the server could not be written, so nothing was sent: ") + unwritten,
        .retryHelps = false });
    return false;
}

void FTPRoad::writeMark(const QString& id)
{
    tasksToDo.first().commands.insert(_markAt, { .verb = Verb::SetMark, .address = markPath(), .temporary = _markTemporary, .value = id });
}

void FTPRoad::applyChanges(const ChangeSet& changes)
{
    // What the server held before, as the last publication left it.
    const QStringList before = changes.lastPublished ? changes.lastPublished->filePaths() : QStringList();
    _heldBefore = QSet<QString>(before.cbegin(), before.cend());
    // The changes go after what the tool is still to do before them (the
    // temporary files earlier runs left), the names new to the
    // destination first.
    QList<RoadStep>& commands = tasksToDo.first().commands;
    const qsizetype newNamesAt = 0;
    XmlBom* bom = changes.bom;
    if (bom && bom->removeFiles())
        ftpAddFiles(bom->removeFiles(), true, newNamesAt);
    if (bom && bom->addFiles())
        ftpAddFiles(bom->addFiles(), false, newNamesAt);
    commands.append(valueStep(Verb::Quit));
    _openItemsAtOnce = sendTotal() + removeTotal() < filesForSeveral ? 1 : 4 * lq::ftptool::MostConnections;
    // The temporary names are on disk before a byte is sent.
    recordTemporaries();
}

void FTPRoad::endUnchanged()
{
    // The tool ends at once; the run ends with it.
    tasksToDo.first().commands.append(valueStep(Verb::Quit));
}

void FTPRoad::test(const PublishRequest& request)
{
    lq::modelFrame(this, "ftp_testExport:pathName:", [&] {
        XmlLocation* location = request.location;
        const QString& pathName = request.pathName;
        stopTool();
        tasksToDo.clear();
        _panel.debugSetState(true);
        ftpSend2 = true;
        _panel.setSending(true);
        _panel.setTesting(true, QStringLiteral("FTP"));
        ftpTest = true;
        _panel.clearDebugLog();
        _panel.setStatus(QStringLiteral("Testing Connection"), QString());
        _baseFolder = location ? (location->ftpFolder().startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString())
                + ftpStripVornSlashes(location->ftpFolder())
                               : QString();
        _panel.setProgress(0, true);
        _panel.setRetryVisible(false);
        _panel.setPanelVisible(true);
        _run.forget();
        _heldBefore.clear();
        _foldersAsked.clear();
        _folderMarks.clear();
        _recordedTree.reset();
        ++_runs;
        _panel.setTaskError(false);
        cancelpressed = false;
        QString why;
        _sftp = location && location->ftpType() != 0;
        _host = location ? location->transferHost() : QString();
        if (!location || !ftpCreateTask(location->ftpType() == 0 ? QStringLiteral("FTP") : QStringLiteral("SFTP"), pathName, &why)) {
            ftpFail(why.isEmpty() ? QStringLiteral("No destination") : why);
            return;
        }
        if (const QString values = ftpCommonCommands(location); !values.isEmpty()) {
            tasksToDo.clear();
            ftpFail(values);
            return;
        }
        tasksToDo.last().commands.append(valueStep(Verb::Test));
        tasksToDo.last().commands.append(valueStep(Verb::Quit));
        ftpLaunchTask();
    });
}

void FTPRoad::ftpLaunchTask()
{
    lq::modelFrame(this, "ftp_launchTask", [&] {
        if (tasksToDo.isEmpty()) {
            ftpEndRoad();
            return;
        }
        const ToolTask& next = tasksToDo.first();
        _panel.clearDebugLog();
        _panel.toolTalk(QStringLiteral("launch - ") + next.toolPath);
        _incomingString.clear();
        _quitSent = false;
        _quitConfirmed = false;
        _openItems.clear();
        _answeredItem.clear();
        _awaitingSession = false;
        _writtenAtStart = next.firstCommands;
        if (!startTool(
                next.toolPath, {}, QString(), toolEnvironment(), [this](const QByteArray& bytes) { ftpHandleReturnedData(bytes); },
                [this](const QByteArray& bytes) { _panel.toolTalk(QString::fromUtf8(bytes).trimmed()); },
                [this](const lq::ProcessResult& result) { ftpTaskCompleted(result); }, linesOf(next.firstSteps()))) {
            tasksToDo.clear();
            ftpFail(QStringLiteral("The transfer tool could not be started"));
        }
    });
}

void FTPRoad::ftpTaskCompleted(const lq::ProcessResult& result)
{
    lq::modelFrame(this, "ftp_taskCompleted:", [&] {
        _panel.toolTalk(QStringLiteral("Task Completed"));
        // A tool that ends before it confirmed QUIT did not finish its work.
        if (!_quitConfirmed && !_panel.taskError() && !tasksToDo.isEmpty()) {
            const QString why = result.crashed ? QStringLiteral("The transfer tool stopped unexpectedly")
                                               : QStringLiteral("The transfer tool ended before it was done (status ")
                    + QString::number(result.exitCode) + QLatin1Char(')');
            ftpProcessError(why);
            return;
        }
        if (!tasksToDo.isEmpty())
            tasksToDo.removeFirst();
        _incomingString.clear();
        ftpLaunchTask();
    });
}

void FTPRoad::ftpEndRoad()
{
    if (ftpTest) {
        if (!_panel.taskError())
            _panel.setProgress(100, false);
        _panel.setSending(false);
        _panel.finished();
        return;
    }
    if (!ftpSend2)
        return;
    // Every command was answered: the run went through, its failed files
    // aside.
    _run.end({});
}

void FTPRoad::ftpDoCommand()
{
    lq::modelFrame(this, "ftp_doCommand", [&] {
        while (!tasksToDo.isEmpty() && !tasksToDo.first().commands.isEmpty() && !_awaitingSession) {
            QList<RoadStep>& commands = tasksToDo.first().commands;
            const RoadStep step = commands.first();
            const bool item = step.verb == Verb::Send || step.verb == Verb::Remove || step.verb == Verb::Discard || step.verb == Verb::Restore;
            // Commands on files go ahead up to the window; any other waits
            // until every file given before it is answered.
            if (item ? _openItems.size() >= _openItemsAtOnce : !_openItems.isEmpty())
                return;
            commands.removeFirst();
            const QString line = lineOf(step);
            _panel.toolTalk(step.verb == Verb::Password ? command(lq::ftptool::Password, QStringLiteral("*")) : line);
            if (item) {
                openItem(step);
            } else {
                _pending = step;
                _awaitingSession = true;
                _quitSent = _quitSent || step.verb == Verb::Quit;
            }
            // The run's first commands went with the tool's start: their
            // answers come in turn all the same.
            if (_writtenAtStart > 0)
                --_writtenAtStart;
            else
                writeToTool(line.toUtf8() + '\n');
        }
    });
}

void FTPRoad::openItem(const RoadStep& step)
{
    // The transfer (or the removal) may start now: its temporary name may be made.
    if (step.verb == Verb::Remove)
        _unsentTemporaries.remove(step.temporary);
    if (step.verb == Verb::Send) {
        _unsentTemporaries.remove(step.temporary);
        _sizes.insert(itemKey(step), QFileInfo(_localFolder + QLatin1Char('/') + step.path).size());
        _bytesGone.remove(itemKey(step));
    }
    _openItems.insert(itemKey(step), step);
    if (step.verb == Verb::Send || step.verb == Verb::Remove)
        _run.underWay(step.path, step.verb == Verb::Remove);
}

void FTPRoad::askAboutHostKey(const HostKey& key)
{
    _panel.debug(key.type + QStringLiteral(" key fingerprint is ") + key.fingerprint());
    // Asked once the tool's answer has been handled; the tool waits.
    later([this, key, run = _runs] {
        lq::modelFrame(this, "ftp_askAboutHostKey:", [&] {
            if (run != _runs || !ftpSend2 || tasksToDo.isEmpty())
                return;
            QElapsedTimer asked;
            asked.start();
            const bool trusted = _panel.trustHostKey(key);
            // The run's time is the time it worked, not the question's.
            _report.waitedForAnswer(asked.nsecsElapsed());
            // The run may have been cancelled while the question was open.
            if (run != _runs || !ftpSend2 || tasksToDo.isEmpty())
                return;
            if (!trusted) {
                ftpProcessError(lq::untrustedHostKeyMessage(key), false);
                return;
            }
            QList<RoadStep>& commands = tasksToDo.first().commands;
            commands.prepend(valueStep(Verb::Connect));
            commands.prepend(valueStep(Verb::TrustKey, key.toolKey()));
            ftpDoCommand();
        });
    });
}

void FTPRoad::ftpProcessError(const QString& message, bool retryHelps, const QString& retryHeadline)
{
    lq::modelFrame(this, "ftp_processError:", [&] {
        tasksToDo.clear();
        if (!ftpTest) {
            // The run stops: what the server confirmed is on record.
            _run.end({ .how = PublicationRun::How::Stopped, .message = message, .retryHelps = retryHelps, .retryHeadline = retryHeadline });
            return;
        }
        // A failed test is over.
        _panel.debug(QStringLiteral("Error: ") + message);
        _panel.setProgress(_panel.progress(), false);
        showFailure(QStringLiteral("Test Failed"), message);
    });
}

void FTPRoad::ftpFail(const QString& message)
{
    // A run under way ends with it, having changed nothing.
    if (_run.isRunning()) {
        tasksToDo.clear();
        _run.end({ .how = PublicationRun::How::Stopped, .message = message, .retryHelps = false });
        return;
    }
    _panel.debug(QStringLiteral("Error: ") + message);
    _panel.setProgress(0, true);
    _panel.setRetryVisible(false);
    showFailure(ftpTest ? QStringLiteral("Test Failed") : QStringLiteral("The publication stopped"), message);
}

SendProgress::Measure FTPRoad::progressMeasure() const
{
    // The SFTP tool counts the bytes of a file under way the server said
    // it wrote; over FTP nothing tells what the server holds before the
    // file's end: its bytes under way count as sent.
    return _sftp ? SendProgress::Measure::Confirmed : SendProgress::Measure::Sent;
}

void FTPRoad::runStopped()
{
    // The temporary names of files whose transfer never began leave the
    // record; the others stay for the next publication to take away.
    keepLeftovers();
    tasksToDo.clear();
    ftpSend2 = false;
    stopTool();
}

void FTPRoad::stopStarting()
{
    // A question about a host key answered from now on is dropped.
    ++_runs;
    // Nothing more goes to the tool, and the tool begins none of the files
    // it was given and has not begun: each is answered as not made.
    if (!tasksToDo.isEmpty())
        tasksToDo.first().commands.clear();
    if (!_openItems.isEmpty())
        writeToTool(command(lq::ftptool::Stop).toUtf8() + '\n');
    // What the tool wrote already is read: each file it answered is told.
    if (const QByteArray waiting = takeWaitingToolOutput(); !waiting.isEmpty())
        ftpHandleReturnedData(waiting);
}

int FTPRoad::answersAwaited() const
{
    // Every file given to the tool is answered once STOP went: one not
    // begun at once, an upload still under way once it stopped short of
    // its rename, and one whose rename went when the server answered it.
    // Only those answers tell which files the server holds whole: a file
    // whose last bytes the tool had not told of yet may be in place.
    return static_cast<int>(_openItems.size());
}

void FTPRoad::closed()
{
    ++_runs;
    _panel.toolTalk(QStringLiteral("Task Canceled"));
    tasksToDo.clear();
    ftpSend2 = false;
}
