// How the FTP and SFTP road reads what its tool says: each line, the
// answers of the files under way, copies kept aside, progress and failures.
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
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

using lq::ftptoolwords::command;
using lq::ftptoolwords::word;

void FTPRoad::ftpHandleReturnedData(const QByteArray& bytes)
{
    lq::modelFrame(this, "ftp_handleReturnedDataString:", [&] {
        _incomingString += bytes;
        qsizetype end;
        while ((end = _incomingString.indexOf('\n')) >= 0) {
            QByteArray line = _incomingString.left(end);
            _incomingString.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            ftpProcessLine(QString::fromUtf8(line));
        }
    });
}

void FTPRoad::ftpProcessLine(const QString& line)
{
    lq::modelFrame(this, "ftp_processLine:", [&] {
        _panel.toolTalk(line);
        if (tasksToDo.isEmpty())
            return;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space <= 0)
            return;
        const QString verb = line.left(space);
        const QString rest = line.mid(space + 1);
        if (verb == word(lq::ftptool::Item)) {
            takeItemAnswer(rest);
        } else if (verb == word(lq::ftptool::Ok)) {
            if (!_answeredItem.isEmpty())
                finishItem();
            else if (cancelling())
                _awaitingSession = false;
            else
                ftpSessionAnswered(rest);
            ftpDoCommand();
        } else if (verb == word(lq::ftptool::Gone) && !ftpTest) {
            // The record of temporary names loses it when the run ends.
            _leftovers.remove(place(), rest);
        } else if (verb == word(lq::ftptool::Aside) && !ftpTest) {
            takeKeptAside(rest);
        } else if (verb == word(lq::ftptool::Stat)) {
            takeTransferProgress(rest);
        } else if (verb == word(lq::ftptool::Replaced)) {
            // "PUT <path>": the upload took the place of a file the server held.
            if (const auto open = _openItems.constFind(rest); open != _openItems.constEnd() && open->verb == Verb::Send)
                _report.replaced(open->path, _run.changes().lastPublished.get());
        } else if (verb == word(lq::ftptool::Err)) {
            if (_answeredItem.isEmpty())
                _awaitingSession = false;
            ftpProcessFailure(rest);
        }
        if (cancelling() && (verb == word(lq::ftptool::Ok) || verb == word(lq::ftptool::Err)))
            answerCameWhileCancelling();
    });
}

void FTPRoad::takeItemAnswer(const QString& item)
{
    // "<verb> <path>": the next answer is that command's, whichever came first.
    _answeredItem = _openItems.contains(item) ? item : QString();
    _pending = _openItems.value(item);
}

void FTPRoad::finishItem()
{
    const RoadStep item = _openItems.take(_answeredItem);
    _answeredItem.clear();
    if (item.verb == Verb::Discard) {
        // A file another destination's record named leaves that record.
        _leftovers.remove(item.value.isEmpty() ? place() : item.value, item.address);
        return;
    }
    // What a stopped removal left under its name of ours went, or went
    // back ("+GONE" took the name off the record).
    if (item.verb == Verb::Restore)
        return;
    // A PUT the server confirmed is recorded as sent, a DELETE as removed.
    if (item.verb == Verb::Send)
        _run.arrived(item.path, item.md5);
    else if (item.verb == Verb::Remove)
        _run.removed(item.path);
}

void FTPRoad::takeKeptAside(const QString& line)
{
    // "<copy> <path>": the copy may be the file's last; the record keeps it
    // at once, so that no later run takes it for a temporary file's.
    const QString copy = line.section(QLatin1Char(' '), 0, 0);
    const QString path = line.section(QLatin1Char(' '), 1);
    _leftovers.keepAside(place(), copy, path);
    _keptAsideNow.insert(LeftoverTemporaries::plainPath(path), LeftoverTemporaries::plainPath(copy));
    if (QString why; !_leftovers.write(&why))
        _panel.activity(QStringLiteral("The record of temporary files left on the server could not be written: ") + why);
}

void FTPRoad::takeTransferProgress(const QString& line)
{
    // "<bytes> <how> <verb> <path>": the command's file as it went to the tool.
    const QStringList words = line.split(QLatin1Char(' '));
    bool number = false;
    const qint64 bytes = words.value(0).toLongLong(&number);
    if (words.size() != 4 || !number)
        return;
    const auto open = _openItems.constFind(words[2] + QLatin1Char(' ') + words[3]);
    if (open == _openItems.constEnd() || open->verb != Verb::Send)
        return;
    _bytesGone.insert(open.key(), bytes);
    const SendProgress::Measure measure = words[1] == word(lq::ftptool::StatConfirmed) ? SendProgress::Measure::Confirmed
        : words[1] == word(lq::ftptool::StatReceived)                                  ? SendProgress::Measure::Received
                                                                                       : SendProgress::Measure::Sent;
    fileMoved(open->path, bytes, measure);
}

void FTPRoad::ftpSessionAnswered(const QString& answer)
{
    _awaitingSession = false;
    if (answer == word(lq::ftptool::Connect)) {
        _panel.setStatus(ftpTest ? QStringLiteral("Test Passed. Connection Good") : QStringLiteral("Connected"), _panel.status2());
        _panel.setProgress(_panel.progress(), false);
    } else if (answer == word(lq::ftptool::Quit) && _quitSent) {
        _quitConfirmed = true;
    } else if (answer.startsWith(word(lq::ftptool::Mark) + QLatin1Char(' ')) && _pending.verb == Verb::ReadMark) {
        markAnswered(PublicationMark::fromToolAnswer(answer.mid(lq::ftptool::Mark.size() + 1)));
    } else if (answer == word(lq::ftptool::SetMark) && _pending.verb == Verb::SetMark) {
        _run.markShown();
    } else if (answer == word(lq::ftptool::PutBack) && _pending.verb == Verb::PutBack) {
        _leftovers.forgetAside(place(), _pending.temporary);
    } else if (answer == command(lq::ftptool::Test, word(lq::ftptool::Missing))) {
        // Only the folder is missing: the first publication makes it.
        const QString line = QStringLiteral("Connected; the folder ") + _baseFolder + QStringLiteral(" will be created at the first publication");
        _panel.setStatus(QStringLiteral("Test Passed. Connection Good"), line);
        _panel.activity(line);
    }
}

void FTPRoad::ftpProcessFailure(const QString& answer)
{
    lq::modelFrame(this, "ftp_processFailure:", [&] {
        // "<failure> <server reply> <words>", the failure in the tool's own
        // words; a tool of another kind says its words alone.
        const QByteArray bytes = answer.toUtf8();
        const lq::ftptool::FailureAnswer read = lq::ftptool::readFailure(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        const lq::ftptool::Failure failure = read.failure;
        const QString words = QString::fromUtf8(read.words.data(), static_cast<qsizetype>(read.words.size()));
        // Cancel waits only for what the server did: a file that failed, or
        // that the tool dropped unbegun, stays on record as it was.
        if (cancelling()) {
            if (!_answeredItem.isEmpty()) {
                _openItems.remove(std::exchange(_answeredItem, QString()));
                // One the tool never began (it refuses what Cancel stopped
                // before it started) left its name as it was.
                if (_pending.verb == Verb::Send && failure == lq::ftptool::Failure::Refused)
                    _run.untouched(_pending.path);
            }
            return;
        }
        // A file held on proof that the server holds other bytes at is
        // left there, as someone else's may be; one whose bytes could not be
        // read back stays on record, to be checked again.
        if (_pending.verb == Verb::Remove && (failure == lq::ftptool::Failure::NotOurs || failure == lq::ftptool::Failure::NotReadBack)) {
            _openItems.remove(std::exchange(_answeredItem, QString()));
            if (failure == lq::ftptool::Failure::NotOurs)
                _run.notOurs(_pending.path);
            else
                _run.notReadBack(_pending.path, words);
            // Left under the name of ours, it is put back by the next publication.
            if (words.contains(word(lq::ftptool::StaysUnder)))
                _panel.activity(lq::keptForRemovalLine(_pending.path, LeftoverTemporaries::plainPath(_pending.temporary)));
            ftpDoCommand();
            return;
        }
        // What a stopped removal left under its name of ours and could
        // neither go nor go back stays there, on record: said, and the run
        // goes on.
        if (_pending.verb == Verb::Restore) {
            _openItems.remove(std::exchange(_answeredItem, QString()));
            const bool connectionFailed = failure == lq::ftptool::Failure::TimedOut || failure == lq::ftptool::Failure::ConnectionLost
                || failure == lq::ftptool::Failure::NoConnection || failure == lq::ftptool::Failure::NotConnected;
            if (!connectionFailed) {
                if (words.contains(word(lq::ftptool::StaysUnder)))
                    _panel.activity(lq::keptForRemovalLine(_pending.path, LeftoverTemporaries::plainPath(_pending.temporary)));
                else
                    _panel.debug(QStringLiteral("Error: ") + words);
                ftpDoCommand();
                return;
            }
        }
        // A server met for the first time: its key is trusted only when the user says so.
        if (_sftp && _pending.verb == Verb::Connect && failure == lq::ftptool::Failure::NewHostKey) {
            if (const HostKey key = HostKey::fromToolWords(words, _host); !key.isEmpty()) {
                askAboutHostKey(key);
                return;
            }
        }
        lq::TransferOutcome outcome;
        outcome.protocol = _sftp ? lq::TransferOutcome::Protocol::SFTP : lq::TransferOutcome::Protocol::FTP;
        outcome.toolFailure = failure;
        outcome.reply = read.reply;
        outcome.words = words;
        const bool put = _pending.verb == Verb::Send;
        const bool discard = _pending.verb == Verb::Discard;
        const bool remove = _pending.verb == Verb::Remove || discard;
        outcome.operation = put ? lq::TransferOutcome::Operation::Send
            : remove            ? lq::TransferOutcome::Operation::Remove
                                : lq::TransferOutcome::Operation::Connect;
        outcome.file = discard ? LeftoverTemporaries::plainPath(_pending.address) : (put || remove) ? _pending.path : QString();
        // The tool sends a file under a temporary name: a copy the server had stays.
        outcome.keptCopy = put && _heldBefore.contains(_pending.path);
        // The tool names a server by host and port in its known-hosts file.
        outcome.host = _host.contains(QLatin1Char(':')) ? _host : _host + QStringLiteral(":22");
        if (!_sftp)
            outcome.host = _host;
        outcome.knownHosts = lq::supportFolder() + QStringLiteral("/known_hosts");
        lq::TransferMessage message = lq::describeTransfer(outcome);
        // A PUT the tool refused, or whose temporary name the server already
        // held, made nothing under that name: it is not ours.
        if (put && (failure == lq::ftptool::Failure::Refused || (failure == lq::ftptool::Failure::Unconfirmed && words == word(lq::ftptool::TemporaryTaken))))
            _leftovers.remove(place(), _pending.temporary);
        if (put && _keptAsideNow.contains(_pending.path)) {
            message.text = lq::keptAsideMessage(_pending.path, _keptAsideNow.value(_pending.path));
            message.retryHelps = true;
        } else if (put && failure == lq::ftptool::Failure::Unconfirmed) {
            // The server said it stored the file, and reading it back said otherwise.
            message.text = lq::unconfirmedSendMessage(_pending.path, words);
            // A file it stored under another name (one the site does not
            // hold) is on the record under that name, which the next
            // publication then removes.
            if (words.startsWith(word(lq::ftptool::HeldElsewhere))) {
                const QString other = LeftoverTemporaries::plainPath(words.mid(static_cast<qsizetype>(lq::ftptool::HeldElsewhere.size())));
                const QString md5 = _pending.md5;
                const qsizetype slash = _pending.path.lastIndexOf(QLatin1Char('/'));
                if (!md5.isEmpty() && !other.isEmpty() && !other.contains(QLatin1Char('/')))
                    _run.arrived(_pending.path.left(slash + 1) + other, md5);
            }
            message.endsRun = false;
            message.retryHelps = true;
        } else if (remove && failure == lq::ftptool::Failure::IsFolder) {
            message.text = lq::folderNotRemovedMessage(outcome.file);
            message.endsRun = false;
        } else if (_pending.verb == Verb::Connect && failure == lq::ftptool::Failure::RsaOnly) {
            // No retry reaches it: the key it has is one this program cannot check.
            message.text = lq::rsaOnlyServerMessage(outcome.host);
            message.endsRun = true;
            message.retryHelps = false;
        }
        // The mark could not be read or given the run's id: nothing was changed.
        if (_pending.verb == Verb::ReadMark || _pending.verb == Verb::SetMark) {
            ftpProcessError(QStringLiteral("The mark of the publications at ") + recordDestination().shown()
                + (_pending.verb == Verb::ReadMark ? QStringLiteral(" could not be read") : QStringLiteral(" could not be written"))
                + QStringLiteral(", so nothing was changed there: ") + message.text,
                message.retryHelps, message.retryHeadline);
            return;
        }
        if (_pending.verb == Verb::PutBack) {
            // The copy stays where it is, on the record, and so does the
            // temporary name whose aside name it holds.
            const QString copy = _pending.temporary;
            const QString file = LeftoverTemporaries::plainPath(_pending.address);
            _putBackRefused.insert(copy);
            if (!tasksToDo.isEmpty())
                tasksToDo.first().commands.removeIf(
                    [discarded = _putBackDiscards.value(copy)](const RoadStep& step) { return step.verb == Verb::Discard && step.address == discarded; });
            const QString kept = lq::keptAsideMessage(file, LeftoverTemporaries::plainPath(copy));
            // Only a connection that failed ends the run; a refusal is this file's.
            const bool connectionFailed = failure == lq::ftptool::Failure::TimedOut || failure == lq::ftptool::Failure::ConnectionLost
                || failure == lq::ftptool::Failure::NoConnection || failure == lq::ftptool::Failure::NotConnected;
            if (connectionFailed || tasksToDo.isEmpty()) {
                ftpProcessError(kept + QLatin1Char(' ') + message.text, message.retryHelps, message.retryHeadline);
                return;
            }
            _panel.debug(QStringLiteral("Error: ") + message.text);
            _run.failed(file, false, kept);
            ftpDoCommand();
            return;
        }
        if (message.endsRun || ftpTest || tasksToDo.isEmpty()) {
            ftpProcessError(message.text, message.retryHelps, message.retryHeadline);
            return;
        }
        _panel.debug(QStringLiteral("Error: ") + message.text);
        // A temporary file that cannot be removed stays in the record for
        // the next publication; the site's files go on.
        if (discard) {
            _openItems.remove(_answeredItem);
            _answeredItem.clear();
            ftpDoCommand();
            return;
        }
        // This file only: its record is not made, and the next command goes.
        _openItems.remove(_answeredItem);
        _answeredItem.clear();
        _run.failed(_pending.path, remove, message.text);
        if (put && failure == lq::ftptool::Failure::Refused)
            _run.untouched(_pending.path);
        ftpDoCommand();
    });
}
