#pragma once

#include "publish/ChangeSet.h"
#include "publish/FileFailure.h"
#include "publish/PublicationMark.h"
#include "publish/PublicationReport.h"
#include "publish/PublicationRun.h"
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
    // A line of the run's details, in the user's words (a file sent, a
    // reason, a step of the build): shown under Details, and kept in the
    // debug log.
    virtual void debug(const QString& line) = 0;
    // A line of a tool's own talk (a command written to it, its answer),
    // in its protocol's words: kept in the debug log only, never shown
    // under Details.
    virtual void toolTalk(const QString& line) = 0;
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
    // A line said of a publication that went through, once its result was
    // shown (the site did not open in the browser): in the Activity log,
    // and under the result while the panel shows it.
    virtual void resultNote(const QString& line) = 0;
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
// keeps what every road shares: the running tool, the publication's one run
// (PublicationRun), which it is told by (the progress of the files, their
// failures, the end, each once), the one way a run's end is shown, and the
// one Cancel of every road.
class UploadRoad : public QObject, private PublicationRun::Teller {
public:
    explicit UploadRoad(UploadPanel& panel);
    ~UploadRoad() override;

    // Publishes the change set to the request's destination.
    virtual void send(const PublishRequest& request, const ChangeSet& changes) = 0;
    // Whether the road has a connection to test.
    virtual bool canTest() const { return true; }
    // Tests the request's connection (when canTest).
    virtual void test(const PublishRequest& request) = 0;
    // The Cancel (or Close) button while this road runs. A publication
    // under way stops the one way on every road: the answers the tool
    // already wrote are read, nothing more starts, and the road waits a
    // while at most (`cancelWaitMilliseconds`) for the answers to the
    // requests under way, each told as it comes; the run then ends
    // cancelled, its record keeping what may still arrive. A second Cancel
    // ends it at once. Anything else (a test, a run that had ended) stops
    // and the panel goes.
    void cancel();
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
    // What the running tool wrote that its output handler was not told yet,
    // taken without telling it (before the tool is stopped).
    QByteArray takeWaitingToolOutput();
    // Stops the running tool; its handlers are not called any more.
    void stopTool();
    // Runs the step on the event loop, after the handler that asks for it.
    void later(std::function<void()> step);

    // --- The progress of the files (SendProgress) --------------------------------
    // How the bytes of a file under way count on this road (and the request's kind of server).
    virtual SendProgress::Measure progressMeasure() const { return SendProgress::Measure::Confirmed; }
    // The tool moved that many bytes of the file under way.
    void fileMoved(const QString& path, qint64 bytes, SendProgress::Measure measure);
    // The run stopped: the bar stands at the share of what arrived.
    void showArrived();
    // The files the run sends and removes (counted once its changes begin).
    int sendTotal() const { return _sendTotal; }
    int removeTotal() const { return _removeTotal; }

    // The failure pattern every road shows: the message in the Activity log
    // and the second status line, the run stopped, the panel open.
    void showFailure(const QString& headline, const QString& message);

    // --- The publication's run ----------------------------------------------------
    // Every road's publication goes through the one run of its steps
    // (PublicationRun): the road gives the steps' own work, the run keeps
    // their order and the record of what the destination holds, and is told
    // each answer and the end, once.
    PublicationRun _run;
    // Where the run's records go and what it tells: the uploader's
    // document, the record's destination, the generated folder sent, the
    // panel's Activity log and the tools' talk, and this road.
    PublicationRun::Records runRecords(const QString& shown, const QString& localFolder);

    // --- The end of a run, shown one way ------------------------------------------
    // The road's own work once its run ended (before it is shown): the tool's
    // input closed, its files put away.
    virtual void runStopped() { }
    // The run went through: what the road does then (the site opened).
    virtual void published() { }
    // Where "Open in browser" goes after a run that went through ("" for none).
    virtual QString resultAddress() const { return QString(); }

    // --- Cancel ------------------------------------------------------------------------
    // Whether a publication is under way, which Cancel stops.
    bool cancelling() const { return _cancelling; }
    // Cancel came: the answers the tool already wrote are read (each told
    // to the run), and nothing more starts.
    virtual void stopStarting() = 0;
    // How many answers to requests under way Cancel still waits for.
    virtual int answersAwaited() const = 0;
    // How long Cancel waits for them at most (0: until they came).
    virtual int cancelWaitMilliseconds() const { return 5000; }
    // An answer came while Cancel waits: the run ends once the last came.
    void answerCameWhileCancelling();
    // Cancel ends the run now (the wait is over, or a second Cancel), or
    // once the event loop took what it is handling.
    void endCancelling();
    void endCancellingSoon();
    // A test, or a run already ended, was closed: the road forgets it.
    virtual void closed() { }

    UploadPanel& _panel;
    // What the publication sends, for the line that ends it.
    PublicationReport _report;
    bool cancelpressed = false;
    // Shows the progress of the files on the panel, where it changed.
    void showProgress();

private:
    // --- What the run tells (PublicationRun::Teller) -------------------------------
    void changesBegin(const ChangeSet& changes) override;
    void fileStarted(const QString& path, bool removal) override;
    void fileAnswered(const QString& path, bool removal, bool arrived) override;
    void fileFailed(const FileFailure& failure) override;
    void runEnded(const PublicationRun::End& end) override;
    // "The publication stopped" (or with Retry) once the run went through the
    // rest: one line says what arrived at the destination and which files
    // failed, with the first reasons; the run is over.
    void showFileFailures(const QString& headline, const QString& destination);
    // Cancel ended a publication under way: its line says what arrived at
    // the destination before it (the files in the details) and stays on the panel.
    void showCancelled(const QString& destination);
    void showStopping();

    SendProgress _progress;
    int _sendTotal = 0;
    int _removeTotal = 0;
    PublishDestination _recordDestination;
    // The destination as the run's lines name it, and the generated folder.
    QString _shown;
    QString _localFolder;
    bool _cancelling = false;
    quint64 _stops = 0;
    std::unique_ptr<lq::ChildProcess> task;
    ToolStartedAhead _ahead;
    bool _toolTakenOver = false;
    // Stopped tools, destroyed on the next start (never inside their own handlers).
    std::vector<std::unique_ptr<lq::ChildProcess>> _retired;
    // Counts tool runs, so that the end of a stopped run is told from the current one.
    quint64 _runNumber = 0;
};
