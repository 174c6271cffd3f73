#pragma once

#include "publish/LeftoverTemporaries.h"
#include "publish/RoadStep.h"
#include "publish/TransferMessages.h"
#include "publish/UploadRoad.h"

#include <QHash>
#include <QList>
#include <QSet>

class XmlBom;
struct DigestEntry;

// The WebDAV road (.Mac and WebDAV destinations): every change becomes one
// item of a work list, and one run of the "curl" tool serves the whole list
// (the publication's steps are those of every road's one run,
// PublicationRun)
// over kept-alive connections (WebDAVToolProtocol.h), several at once for a
// long list; each item has its answer. The folders come before the files;
// only a folder that takes a file, or that the last publication did not
// hold, is verified; a missing folder is made after its parent was
// verified (in this run: a parent found or made already is not asked for
// again), and one below a folder the run made is made at once. The
// current tree is stored when the list ran through; after a failure or
// Cancel, the record of what the server confirmed. The destination's mark
// (PublicationMark) is read first (a GET, alone, by the tool started as the
// site's build begins): the record stands only when the mark shows its id,
// and with nothing to send or remove that read is the whole run. Before the
// first change the mark takes the run's new id as every file is written,
// once the folder was found or made, or showed one of our marks: a PUT to a
// temporary name of ours that the server holds no file under (recorded
// among the leftovers before it goes), read back, the mark read again to
// see it still shows the id the run confirmed, then a MOVE over the mark (or,
// where the server refuses it, a PUT of the mark), which is read back
// before anything else goes; a temporary name left behind goes then.
class WebDAVRoad final : public UploadRoad, private PublicationRun::Road {
public:
    explicit WebDAVRoad(UploadPanel& panel);

    // One request of the work list: a step of the road's (RoadStep) with
    // the address it goes to, the site's file or folder it is about, the
    // local file a PUT sends and the words the panel shows while it runs.
    using SendItem = RoadStep;

    // Sends the change set to the request's base address with its account
    // (and digest authentication when asked); the current tree is stored
    // when everything went through.
    void send(const PublishRequest& request, const ChangeSet& changes) override;
    // The run's tool starts while the site is built and reads the
    // destination's mark; the send takes its answer when it goes to the same
    // address with the same account.
    void prepareToSend(const PublishRequest& request) override;
    // Tests the address and account: PROPFIND of the folder, or of the
    // folders above it while it is missing (the first publication makes it).
    void test(const PublishRequest& request) override;

private:
    // The "user:password" as the fields give it, less the line breaks a
    // paste leaves at the end of either.
    static QString takenPassPhrase(const QString& passPhrase);
    // "" when the account can go to the request tool, else why not.
    static QString passPhraseRefusal(const QString& passPhrase);
    // Whether the entry's path holds a name that is not safe; such an entry
    // is never sent or removed and counts as failed.
    bool refusedPath(const DigestEntry& entry, bool removal);
    void addRemoveItems(XmlD* tree, const QString& location);
    void addSendItems(XmlD* tree, const XmlD* lastPublished, const QString& location, const QString& local);
    // How many connections a run of that many files opens.
    static int connectionsFor(int files);
    // The arguments of a publication's run of the tool.
    QStringList runArguments(int digest) const;
    // What a run's tool is told first: the account and the GET of the mark.
    static QByteArray runFirstInput(const QString& passPhrase, const QString& baseAddress);
    // Starts the run's tool (or takes the one started ahead for it), hands
    // it the account and the mark's read, and the connections the run may
    // take; the run stops when it could not start.
    void startRunTool(int connections);
    // The item's request as a line of the tool's input; "" for none.
    static QByteArray requestLine(const SendItem& item);
    // Whether the item may go to the tool beside those under way.
    bool mayHandOut(const SendItem& item) const;
    // Hands the tool what may go now; ends the run when all was answered.
    void doCurlFunction();
    void toolOutput(const QByteArray& bytes);
    // Takes the next whole line the tool wrote; false while none is whole.
    bool nextToolLine(QString* line);
    // Whether the line is an "answer <n>" line, and the request it names
    // (-1 when no number can be read).
    static bool answerLine(const QString& line, qsizetype* number);
    void toolEnded(const lq::ProcessResult& result);
    // The one request of a connection test: PROPFIND of the address.
    QStringList testArguments(const QString& location, int digest) const;
    // The tool answered the first item under way with the exit status.
    void taskCompleted(int status);
    void endWebDAV();
    // What the request's failure means, from the tool's exit status and
    // what it said on standard error.
    // (`digest`: whether the request went with digest authentication)
    lq::TransferMessage messageFor(const SendItem& item, int status, bool digest) const;
    void webDAVError(const SendItem& item, int status);
    // A request failed for its file (or folder) only: it, and what lies
    // below a folder, did not arrive; the rest goes on.
    void itemFailed(const SendItem& item, const QString& why);
    // The run ends with the message; with Retry under the headline given,
    // none when it is "".
    void stopWithError(const QString& message, const QString& retryHeadline = QString());
    void runTest(const QString& address);
    void testCompleted(const QString& address, int status);

    // --- The destination's mark -----------------------------------------------------
    // The mark's address at the top of the destination.
    static QString markAddress(const QString& baseAddress);
    // The request that reads the mark, or writes the run's new id there.
    SendItem markItem(RoadStep::Verb verb) const;
    // What the mark's GET found (status and the body the tool told).
    PublicationMark::Reading markShown(int status) const;

    // --- The run's steps, as requests of the tool ---------------------------------
    // The run's tool starts (or the one started ahead is taken), its first
    // request the GET of the mark.
    void readMark() override;
    // Each folder's mark is read alone.
    void readFolderMarks(const QList<ChangeSet::Folder>& folders) override;
    void changesSettled(const ChangeSet& changes, bool recounted) override;
    // The mark's file, the record of temporary names, and the requests
    // before the changes (the folder verified first, the temporary names
    // earlier runs left).
    Preparation prepareChanges() override;
    // The requests that write the run's new id to the mark, in turn, go
    // before the rest.
    void writeMark(const QString& id) override;
    // The requests of the changes: the removals, the folders, the sends.
    void applyChanges(const ChangeSet& changes) override;
    void endUnchanged() override;

    // --- The run's end and Cancel (UploadRoad) -------------------------------------
    // The bytes of a file under way are those its connection's far end
    // acknowledged, which the server may not hold yet: the text says "sent".
    SendProgress::Measure progressMeasure() const override { return SendProgress::Measure::Sent; }
    void runStopped() override;
    void published() override;
    QString resultAddress() const override;
    // The answers the tool wrote are counted, nothing more goes to it, and
    // it is told "stop": it ends what the server cannot have taken.
    void stopStarting() override;
    // The requests under way the server may still act on.
    int answersAwaited() const override;
    void closed() override;
    // A step of the mark's write by way of its temporary name was answered.
    void markAsideAnswered(const SendItem& item, int status);
    // The temporary names of ours left at the destination: where the record
    // of them is kept, and a new one for the mark, recorded.
    QString leftoverPlace() const;
    QString newMarkAside();
    // A temporary name is gone from the server: it leaves the record.
    void leftoverGone(const QString& path);
    // A folder's mark was read; once the last is, the changes follow.
    void folderMarkRead(const QString& folder, const PublicationMark::Reading& reading);
    // The marks of the folders below read so far (and how many are still
    // to come), and where the new mark's requests go among the work list.
    qsizetype _markWriteAt = 0;
    QHash<QString, PublicationMark::Reading> _folderMarks;
    int _foldersAsked = 0;
    // The run is over: the mark's local copy goes.
    void endRun();

    // The work list, less what went to the tool.
    QList<SendItem> _sendItems;
    // What went to the tool and waits for its answer, in order, and the
    // numbers of their request lines (the tool answers each as it ends,
    // named by that number).
    QList<SendItem> _inFlight;
    QList<qsizetype> _inFlightNumbers;
    qsizetype _requestsWritten = 0;
    // The request whose answer the tool is telling.
    qsizetype _answering = -1;
    // The request the tool answered, out of those waiting.
    SendItem takeAnswered();
    // "sent <n> <bytes>": the bytes of a file under way handed to the connection.
    void toolSent(const QString& words);
    // Cancel came: the answers the tool wrote and the road has not read
    // yet are taken, so that each file the server answered as written (or
    // removed) counts as arrived before the tool stops.
    void takeWaitingAnswers();
    // The answers in the bytes, as Cancel counts them: a file the server
    // answered as written (or removed) arrived; nothing else is asked.
    void countAnswers(const QByteArray& bytes);
    // Whether the server's answer (the tool's status) leaves the file as the
    // request asked: written, or removed (one already gone counts).
    static bool madeAsAsked(RoadStep::Verb verb, int status);
    // The folders this run made (their addresses, as asked for).
    QSet<QString> _madeFolders;
    // The folders the server said in this run that it holds, or made.
    QSet<QString> _presentFolders;
    // How many items may wait for their answers at once.
    qsizetype _window = 1;
    // The tool's output not yet read as whole lines.
    QByteArray _toolOutput;
    // What the tool said of the request it answers next (or of the test's).
    QString _toolReport;
    QString _openURL;
    // Where the publication goes, as its closing line names it.
    QString _destination;
    // The address a connection test was asked for; "" while publishing.
    QString _testAddress;
    QString _testPassPhrase;
    int _testDigest = 0;
    // The run's base address, generated folder, account and authentication.
    QString _baseAddress;
    QString _localFolder;
    QString _passPhrase;
    int _digestAuth = 0;
    // A publication is under way (from its start to its end).
    bool _running = false;
    // The mark's first read is that of a tool started while the site was
    // built, whose answer has not come yet.
    bool _markReadAhead = false;
    // The connections the run's tool may take.
    int _runConnections = 1;
    // The mark's bytes in the site's records, for the tool to send.
    QString _markFile;
    // What the mark showed at the run's first read, when it confirmed the
    // record, and the temporary name (URL-escaped, below the destination)
    // the new mark goes to first.
    PublicationMark::Reading _markFirstRead;
    bool _markConfirmed = false;
    QString _markAside;
    LeftoverTemporaries _leftovers;
    bool _debugSend = false;
    QString _errorString;
};
