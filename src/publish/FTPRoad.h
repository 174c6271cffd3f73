#pragma once

#include "publish/FtpToolProtocol.h"
#include "publish/LeftoverTemporaries.h"
#include "publish/PublicationMark.h"
#include "publish/RoadStep.h"
#include "publish/UploadRoad.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

struct HostKey;
class XmlBom;
class XmlLocation;
struct DigestEntry;

// The FTP and SFTP road: one "FTP" or "SFTP" tool driven through a line
// protocol. The commands on files go to the tool ahead of their answers
// (the tool works on several at once and answers them in any order, each
// named by its path); every other command goes alone. Each command on a
// file carries the file it records (its path and digest), so the record
// keeps what the tool confirmed: an interrupted publication is stored as
// far as it got and Retry sends only the rest. The publication is the one
// run of every road (PublicationRun), whose steps this road gives as
// commands of the tool: the destination's mark (PublicationMark) is read
// first, right after the log-in the tool did while the site was built
// (a mark an earlier run left aside is put back before); the record stands
// only when it shows the record's id, and with nothing to send or remove
// that read is all the run does before QUIT; otherwise the record of the
// new id is stored and the mark takes that id before the first change.
// Also tests a connection.
class FTPRoad final : public UploadRoad, private PublicationRun::Road {
public:
    explicit FTPRoad(UploadPanel& panel);

    // Publishes the change set to the request's destination (its server
    // settings); the current tree is stored after success, the last
    // published one (what the server held before) seeds the partial tree.
    void send(const PublishRequest& request, const ChangeSet& changes) override;
    // Connects with the destination's settings and lists its base folder.
    void test(const PublishRequest& request) override;
    // The tool of the request's protocol starts while the site is built.
    void prepareToSend(const PublishRequest& request) override;

    static QString ftpStripVornSlashes(const QString& folder);

private:
    using Verb = RoadStep::Verb;
    // The tool's commands, each a step (RoadStep); a command on a file
    // (PUT, DELETE) names the file whose record its answer makes: its plain
    // path and, for a PUT, its digest.
    struct ToolTask {
        QString module;
        QString toolPath;
        QList<RoadStep> commands;
        // How many commands at the head of the list (the log-in) are
        // written with the tool's start, or were written to the tool
        // started ahead of the run.
        qsizetype firstCommands = 0;
        QList<RoadStep> firstSteps() const { return commands.mid(0, firstCommands); }
    };
    static RoadStep valueStep(Verb verb, const QString& value = QString());
    // The tool's word for the step's verb, its line, and the name the tool
    // gives a command on a file it answers ("<verb> <path as given>").
    static std::string_view toolWord(Verb verb);
    static QString lineOf(const RoadStep& step);
    static QString itemKey(const RoadStep& step);
    bool ftpCreateTask(const QString& module, const QString& folder, QString* why);
    // The tool's settings from the program: its known-hosts file and the
    // bounds on stalls, on each transfer's whole time and on listings.
    static QHash<QString, QString> toolEnvironment();
    // Puts the connection's commands at the head of the task's; "" when
    // done, else why a value cannot be sent (nothing is queued then).
    QString ftpCommonCommands(XmlLocation* location);
    // The commands that log in to the location (HOST … CONNECT); "" when
    // made, else why a value cannot be sent.
    static QString connectionCommands(XmlLocation* location, QList<RoadStep>* commands);
    // The commands as the tool reads them, a line each.
    static QByteArray linesOf(const QList<RoadStep>& steps);
    // Why the entry cannot go over this road (a name that leads out of the
    // folder, a line end over FTP), or "" when it can.
    QString refusalOf(const DigestEntry& entry) const;
    // Queues the commands and records for each file of a removal or addition
    // tree; each file sent gets a temporary name, recorded as left on the
    // server until the tool says it is gone. The NEW lines of the names the
    // record holds no file like go at `newNamesAt`, before the run's other
    // commands on files.
    void ftpAddFiles(XmlD* tree, bool removals, qsizetype newNamesAt);
    // A new temporary name in the folder where the file of the path (its
    // plain and its escaped form) is sent first: "<folder>/.lq-<16 hex>.tmp",
    // random, and neither a name of the site nor one drawn before.
    QString newTemporaryPath(const QString& plainPath, const QString& address);
    // Queues the removal of the temporary files an earlier run left at the
    // destination; a name the site's trees hold is the site's file by now,
    // and leaves the record instead.
    void ftpAddLeftovers(const QList<const XmlD*>& trees);
    // Queues the removal of the temporary files runs through another
    // address of the server left in the destination's folder
    // (LeftoverTemporaries::elsewhere), each only where the folder's
    // listing here shows it ("LISTED"): their lines leave the record only
    // once removed.
    void discardLeftoversElsewhere();
    // The text the record of temporary names keeps the destination under.
    QString place() const;
    // Where the record says an earlier run left the old mark aside: copies
    // the tool said it kept, and the aside names of the mark's temporary
    // names left on record.
    QStringList markCopiesAside() const;
    // The mark's path as the tool takes it.
    static QString markPath();
    // The tool read a mark: the destination's own, or the next folder's.
    void markAnswered(const PublicationMark::Reading& reading);

    // --- The run's steps, as commands of the tool --------------------------------
    // Puts back the mark's copies left aside, then reads the mark.
    void readMark() override;
    // Reads the folders' marks before anything else the tool does.
    void readFolderMarks(const QList<ChangeSet::Folder>& folders) override;
    void changesSettled(const ChangeSet& changes, bool recounted) override;
    // Queues the removal of temporary files left, and records the new
    // mark's temporary name.
    Preparation prepareChanges() override;
    // The new mark's SETMARK goes before the rest.
    void writeMark(const QString& id) override;
    // Queues the removals and the sends, and records their temporary names.
    void applyChanges(const ChangeSet& changes) override;
    void endUnchanged() override;
    // Writes the record of the temporary names before anything is sent to
    // them; where it cannot, the run stops with nothing sent, and says why.
    bool recordTemporaries();

    // --- The run's end and Cancel (UploadRoad) -------------------------------------
    SendProgress::Measure progressMeasure() const override;
    void runStopped() override;
    // The commands not written are dropped, the tool told to begin no more
    // files and to put no more in place ("STOP"), and what it wrote already
    // read.
    void stopStarting() override;
    // The files given to the tool and not answered yet: after STOP the tool
    // answers each soon (an upload under way stops before its rename).
    int answersAwaited() const override;
    void closed() override;
    // Writes the record of temporary files left on the server; the names of
    // files whose transfer never started leave it first.
    void keepLeftovers();
    void ftpLaunchTask();
    void ftpTaskCompleted(const lq::ProcessResult& result);
    void ftpHandleReturnedData(const QByteArray& bytes);
    void ftpProcessLine(const QString& line);
    // "+ITEM <verb> <path>": the next answer is that file's.
    void takeItemAnswer(const QString& item);
    // "+ASIDE <copy> <path>": a file the server would not put back is kept aside.
    void takeKeptAside(const QString& line);
    // "+STAT <bytes> <how> <verb> <path>": how far a file under way is.
    void takeTransferProgress(const QString& line);
    // The file's command succeeded: its record is made.
    void finishItem();
    // The answer to a command of the whole run (CONNECT, TEST, QUIT).
    void ftpSessionAnswered(const QString& answer);
    // Writes the next commands the tool may take now.
    void ftpDoCommand();
    // The file's command goes to the tool: it is open until answered.
    void openItem(const RoadStep& step);
    // A "-ERR" answer: one file failed (the run goes on), or the run ends.
    void ftpProcessFailure(const QString& answer);
    // The run ends with the message; with Retry when it may help, under the
    // headline that says what to do first ("": Retry sends what did not arrive).
    void ftpProcessError(const QString& message, bool retryHelps = true, const QString& retryHeadline = QString());
    // The server's host key is not known yet: the user is asked whether to
    // trust it; yes stores it and connects, no ends the run with nothing sent.
    void askAboutHostKey(const HostKey& key);
    void ftpEndRoad();
    void ftpFail(const QString& message);

    bool ftpTest = false;
    // Whether this road owns the panel.
    bool ftpSend2 = false;
    QList<ToolTask> tasksToDo;
    QByteArray _incomingString;
    bool _quitSent = false;
    bool _quitConfirmed = false;
    // The base folder as a connection test names it.
    QString _baseFolder;
    // The generated folder the run sends.
    QString _localFolder;
    // The server as typed, and whether it is reached over SFTP.
    QString _host;
    bool _sftp = false;
    // The temporary files the tool made and never said were gone, kept
    // under the run's destination (protocol, account, server, folder).
    LeftoverTemporaries _leftovers;
    // The plain paths of the site's files, which no temporary name takes,
    // and the temporary names of files whose PUT was not given to the tool yet.
    QSet<QString> _siteNames;
    QSet<QString> _unsentTemporaries;
    // The commands on files given to the tool and not answered yet, by
    // "<verb> <path as given>" (itemKey).
    QHash<QString, RoadStep> _openItems;
    // The files given to the tool to send: their sizes, and the bytes the
    // tool said went (+STAT), by itemKey.
    QHash<QString, qint64> _sizes;
    QHash<QString, qint64> _bytesGone;
    // How many commands on files go to the tool ahead of their answers:
    // one for a few files, which keeps the record and the panel at the very
    // file under way; enough to keep each of its connections busy for many.
    qsizetype _openItemsAtOnce = 1;
    static constexpr int filesForSeveral = 32;
    // The open command the next answer is for ("" for a command of the run).
    QString _answeredItem;
    // A command of the whole run was written and is not answered yet.
    bool _awaitingSession = false;
    // The commands at the head of the task still to be taken as written:
    // they went to the tool with its start.
    qsizetype _writtenAtStart = 0;
    // The command the tool answers next.
    RoadStep _pending;
    // The files the last publication left on the server.
    QSet<QString> _heldBefore;
    // The files of this run kept aside on the server, by plain path: where
    // the copy is.
    QHash<QString, QString> _keptAsideNow;
    // The temporary name whose DISCARD waits for its aside name's kept
    // copy, by the copy: it goes only once the copy went back.
    QHash<QString, QString> _putBackDiscards;
    // The mark's copies put back before the mark is read, and the copies
    // the server would not let back in this run.
    QStringList _markPutBacks;
    QSet<QString> _putBackRefused;
    // The folders whose marks are still to be read before the changes, the
    // marks read so far, and the record as the run began.
    QList<ChangeSet::Folder> _foldersAsked;
    QHash<QString, PublicationMark::Reading> _folderMarks;
    std::shared_ptr<XmlD> _recordedTree;
    // The new mark's temporary name, and where its SETMARK goes among the commands.
    QString _markTemporary;
    qsizetype _markAt = 0;
    // Counts runs, so that a question answered after its run ended is dropped.
    quint64 _runs = 0;
};
