#pragma once

#include "publish/ChangeSet.h"
#include "publish/FileFailure.h"
#include "publish/PublicationMark.h"
#include "publish/PublicationReport.h"
#include "publish/PublishRequest.h"
#include "publish/SendProgress.h"
#include "publish/ToolStartedAhead.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class DocumentBase;
struct HostKey;
class XmlBom;
class XmlD;
namespace lq {
class ChildProcess;
struct ProcessResult;
}

// What a road shows on the uploader's panel and reaches of the document.
// The uploader (SendController) keeps these values and tells its observers.
class UploadPanel {
public:
    virtual ~UploadPanel() = default;

    virtual DocumentBase* document() const = 0;
    virtual const QString& status1() const = 0;
    virtual const QString& status2() const = 0;
    virtual int progress() const = 0;
    virtual bool progressIndeterminate() const = 0;
    virtual bool taskError() const = 0;

    virtual void setStatus(const QString& first, const QString& second) = 0;
    virtual void setProgress(int value, bool indeterminate) = 0;
    virtual void setPanelVisible(bool visible) = 0;
    virtual void setRetryVisible(bool visible) = 0;
    // A run starts: a connection test is titled "Testing <protocol>
    // Connection", a publication "Sending Files".
    virtual void setTesting(bool testing, const QString& protocol) = 0;
    virtual void debugSetState(bool open) = 0;
    virtual void clearDebugLog() = 0;
    // A readable line for the Activity log.
    virtual void activity(const QString& line) = 0;
    // A line of the tools' own talk, for the debug log only.
    virtual void debug(const QString& line) = 0;
    // Whether a publication or test is under way.
    virtual void setSending(bool sending) = 0;
    // The run ended with an error (or was cancelled): nothing more runs.
    virtual void setTaskError(bool error) = 0;
    // The run is over: the panel was hidden, or it shows how it ended.
    virtual void finished() = 0;
    // The publication went through: its one line (the report's, for the
    // destination) goes to the Activity log and stays on the panel, with
    // "Open in browser" when there is an address; the files it sent and
    // removed go to the panel's details.
    virtual void showResult(const PublicationReport& report, const QString& destination, const QString& address) = 0;
    // Cancel stopped a publication under way: its line (what arrived, and
    // that nothing more went) goes to the Activity log and stays on the
    // panel until Close.
    virtual void showCancelled(const QString& line) = 0;
    // Retry was pressed: the changes are listed and published again.
    virtual void retry() = 0;
    // The run could not start: the message in the Activity log and on the
    // panel, which waits for Cancel.
    virtual void showStartError(const QString& message) = 0;
    // One file did not arrive (or was not removed); the run goes on. The
    // reason goes to the Activity log and with the run's ending.
    virtual void fileFailed(const FileFailure& failure) = 0;
    // A server's host key is not known yet: whether the user trusts it.
    virtual bool trustHostKey(const HostKey& key) = 0;
};

// One way of publishing a change set (WebDAV, FTP and SFTP, a folder): every
// road takes the same request and tells the uploader's panel, and through it
// the publication's observers (PublishObserver), how its run goes. The base
// keeps what every road shares: the running tool, the progress counters and
// the trees to store as the last published one.
class UploadRoad : public QObject {
public:
    explicit UploadRoad(UploadPanel& panel);
    ~UploadRoad() override;

    // Publishes the change set to the request's destination.
    virtual void send(const PublishRequest& request, const ChangeSet& changes) = 0;
    // Whether the road has a connection to test.
    virtual bool canTest() const { return true; }
    // Tests the request's connection (when canTest).
    virtual void test(const PublishRequest& request) = 0;
    // The Cancel (or Close) button while this road runs.
    virtual void cancel() = 0;
    // The Retry button after a publication of this road stopped: the tool
    // stops and the changes are listed and published again.
    void retry();
    // Stops the tool without a word: another road takes the panel.
    void abandon() { stopTool(); }
    // The site is about to be built for a run of the request: a road may
    // start its tool meanwhile, for the run to take over.
    virtual void prepareToSend(const PublishRequest&) { }
    // The run ends before its send: a tool started for it ends.
    void dropToolAhead() { _ahead.drop(); }
    // The destination the next run publishes to: its record is the one read
    // and stored, whatever the site names meanwhile.
    void setRecordDestination(const PublishDestination& destination) { _recordDestination = destination; }
    const PublishDestination& recordDestination() const { return _recordDestination; }

protected:
    // Starts the helper tool and writes `firstInput` to it; its handlers are
    // called only while it is the current run, on the event loop. Answers
    // whether it started. A tool started ahead for the same program,
    // arguments, environment and first input (no working folder) is taken
    // over instead, with what it said so far.
    bool startTool(const QString& program, const QStringList& arguments, const QString& workingFolder,
        const QHash<QString, QString>& environment, std::function<void(const QByteArray&)> output,
        std::function<void(const QByteArray&)> error, std::function<void(const lq::ProcessResult&)> ended,
        const QByteArray& firstInput = QByteArray());
    bool writeToTool(const QByteArray& bytes);
    // Whether the running tool is one started ahead, which the last
    // startTool took over.
    bool toolTakenOver() const { return _toolTakenOver; }
    // Starts the tool the next startTool takes, while the site is built, and
    // writes its first input to it at once.
    void startToolAhead(const QString& program, const QStringList& arguments, const QHash<QString, QString>& environment,
        const QByteArray& firstInput)
    {
        _ahead.start(program, arguments, environment, firstInput);
    }
    void closeToolInput();
    // Stops the running tool; its handlers are not called any more.
    void stopTool();
    // Runs the step on the event loop, after the handler that asks for it.
    void later(std::function<void()> step);

    // --- The progress of the files (SendProgress) --------------------------------
    // A new run's counters, its bytes of files under way counted as the
    // measure says; also forgets the failed files of an earlier run.
    void resetCounters(SendProgress::Measure measure = SendProgress::Measure::Confirmed);
    // The run will send the file of the path (its bytes those of the local
    // file), or remove the one there.
    void countToSend(const QString& path, const QString& localFile);
    void countToRemove(const QString& path);
    // The file's request went to the tool: the panel may name it.
    void fileStarted(const QString& path, bool removal);
    // The tool moved that many bytes of the file under way.
    void fileMoved(const QString& path, qint64 bytes, SendProgress::Measure measure);
    // The server answered the file's request: it arrived (or was removed)
    // or failed; one file fewer is left.
    void fileAnswered(const QString& path, bool removal, bool arrived);
    // The run stopped: the bar stands at the share of what arrived.
    void showArrived();
    // A copy made in one step: every file of the change set was answered,
    // those that failed as not arrived; the bar shows the share that arrived.
    void showCopied(XmlBom* bom, const QString& localFolder, const FileFailures& failed);

    // The failure pattern every road shows: the message in the Activity log
    // and the second status line, the run stopped, the panel open.
    void showFailure(const QString& headline, const QString& message);

    // --- The record and the mark: one sequence for every road ----------------------
    // A publication goes the same way on every road, each giving only its
    // own steps (the read and write of the mark, the changes themselves):
    //   1. beginChanges: the run's change set, and a fresh id for the mark;
    //   2. the road reads the destination's mark: settleChanges, which keeps
    //      the record only when the mark confirms it;
    //   3. with nothing to change, that read was the whole run; else the
    //      marks of the folders the run changes are read, and a folder of
    //      another publication is left alone (takeFolderMarks); then,
    //      before the first change, storeBeforeChanges: the record of the
    //      new id, the last record less every file the run is about to send
    //      or replace, which either mark confirms;
    //   4. the road writes the new mark and reads it back: markWritten;
    //   5. the changes, each recorded once the destination confirmed it
    //      (recordAbsent, recordSent, recordRemoved);
    //   6. the record of what was confirmed (store, storeRecord).
    // A kill at any moment leaves a record the destination's mark confirms
    // and that claims nothing the destination may not hold: the next run
    // removes what the site dropped and sends what is not confirmed.
    //
    // The run's change set, as the request made it against the record of
    // the last publication: it stands only once the destination's mark
    // confirmed the record (takeMark). A fresh id is drawn for the mark.
    void beginChanges(const ChangeSet& changes);
    // The destination's mark was read. Answers whether it shows the
    // record's id; when it does not, the run sends every file and removes
    // none, nothing is taken as held there, and one Activity line says why.
    bool takeMark(const PublicationMark::Reading& reading, const QString& destination);
    // The mark was read: the change set the run sends is settled (the
    // report counts it again when the record was not confirmed), the tree
    // stored at the end is the site as built, and the record of what the
    // destination confirms begins as the last record. Answers takeMark's.
    bool settleChanges(const PublicationMark::Reading& reading, const QString& destination, const QString& localFolder);
    // Before any change, the folders below the destination that the run
    // sends into or removes from, whose marks the road reads (none with
    // nothing to change): another publication's folder is left alone.
    QList<ChangeSet::Folder> foldersToAsk() const;
    // The road read the marks of those folders (by path; a folder missing
    // holds none): each folder holding the mark of another publication
    // (an id no record of this site holds) is left alone, with everything
    // below it, and one Activity line names it.
    void takeFolderMarks(const QHash<QString, PublicationMark::Reading>& marks, const QString& destination, const QString& localFolder);
    // Before the run's first change (the mark's write included): the
    // record of the new id is stored, the last record less every file the
    // run is about to send or replace, holding the new id and the one it
    // replaces. The record the run keeps still starts from the last one
    // (a file leaves it when handed to the tool), so a run stopped on the
    // way stores the files it never touched.
    void storeBeforeChanges();
    // The change set the run sends.
    const ChangeSet& changes() const { return _changes; }
    // The id the run writes to the destination's mark before its first change.
    const QString& newMark() const { return _newMark; }
    // The destination shows the new id: every record stored from now on
    // holds it, and the run ends by storing one (the old record no longer
    // matches the destination's mark). A line of the tools' talk says so.
    void markWritten();
    // Stores the tree as the record of the run's destination, with the id
    // its mark shows.
    void store(XmlD* tree);

    // One file of the run did not arrive or was not removed: the panel is
    // told, and the stored tree will be the record of what arrived.
    void fileFailed(const QString& path, const QString& why);
    // The files the listing of the generated folder could not take.
    void reportListingFailures(const XmlD* current);
    // The files of this run that failed.
    const FileFailures& failures() const { return _failures; }
    // "The publication stopped" (or with Retry) once the run went through the
    // rest: one line says what arrived at the destination and which files
    // failed, with the first reasons; the run is over.
    void showFileFailures(const QString& headline, const QString& destination);

    // The record of what the server holds, as far as it confirmed: it starts
    // as the last published tree; a file leaves it when its transfer starts
    // and comes back with its new digest when the server confirmed it, so
    // an interrupted file is never believed to be there; a removed file
    // leaves it when the server confirmed the removal.
    void beginRecord(std::shared_ptr<XmlD> lastPublished);
    // The file may not be there any more: its transfer started, or its removal was confirmed.
    void recordAbsent(const QString& path);
    void recordSent(const QString& path, const QString& md5);
    // The server confirmed the removal of the file.
    void recordRemoved(const QString& path);
    // Stores the record as the last published tree when a transfer changed
    // it (after an error or Cancel); forgets it.
    void storeRecord();
    void forgetRecord();
    // Cancel ends the run: a publication under way says what arrived at the
    // destination before it (the files in the details) and stays on the
    // panel; anything else (a test, a run that had ended) is put away.
    void endCancelled(bool publication, const QString& destination);

    UploadPanel& _panel;
    // What the publication sends, for the line that ends it.
    PublicationReport _report;
    int removeTotal = 0;
    int sendTotal = 0;
    bool cancelpressed = false;
    // The tree stored as the last published one when everything went through.
    std::shared_ptr<XmlD> lastxmld;

    // Shows the progress of the files on the panel, where it changed.
    void showProgress();

private:
    SendProgress _progress;
    PublishDestination _recordDestination;
    ChangeSet _changes;
    QString _newMark;
    // The id the destination's mark shows as far as the run knows: the
    // record's once confirmed, the new one once written.
    QString _storedMark;
    FileFailures _failures;
    std::shared_ptr<XmlD> _record;
    bool _recordChanged = false;
    // What the server confirmed in this run, for the line of a Cancel.
    QSet<QString> _sent;
    QSet<QString> _removed;
    std::unique_ptr<lq::ChildProcess> task;
    ToolStartedAhead _ahead;
    bool _toolTakenOver = false;
    // Stopped tools, destroyed on the next start (never inside their own handlers).
    std::vector<std::unique_ptr<lq::ChildProcess>> _retired;
    // Counts tool runs, so that the end of a stopped run is told from the current one.
    quint64 _runNumber = 0;
};
