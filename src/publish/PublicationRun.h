#pragma once

#include "publish/ChangeSet.h"
#include "publish/FileFailure.h"
#include "publish/PublicationMark.h"
#include "publish/PublishDestination.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class DocumentBase;
class XmlD;

// One publication to one destination, its steps in the one order every road
// takes them, the record of what the destination holds that they keep, and
// the one end of every road's run. A road (the folder, WebDAV, FTP and
// SFTP) gives only the steps' own work, the Road below; the run calls it in
// this order:
//
//   1. readMark: the destination's mark is read (markRead). The record of
//      the last publication stands only when the mark shows its id; else
//      every file is sent and none removed, and one line says why.
//   2. readFolderMarks: with anything to change, the marks of the folders
//      the run changes (folderMarksRead); a folder holding another
//      publication's mark is left alone with all below it. The change set
//      is settled (changesSettled).
//   3. prepareChanges: the road's own work before its first change (its
//      requests, its record of temporary names). With nothing to change the
//      road ends its run (endUnchanged) and nothing is stored. Otherwise
//      the record of the new id is stored: the last record, holding the
//      new id and the one it replaces, so that either mark confirms it.
//   4. writeMark: the mark takes the run's new id as every file is written
//      (markShown): from here on every record stored holds that id.
//   5. applyChanges: the run hands the road the changes, which it makes
//      telling each as it goes: a file about to go (underWay: before the
//      road hands it on, the record on disk holds it as it must while it
//      goes, with its content unknown, or on proof of the run's bytes
//      where the last record did not hold it as the site's, and so the
//      `filesHeldAhead` changes after it: ChangeSet::holdWhileChanging),
//      one the
//      destination confirmed (arrived, removed), one that failed (failed),
//      one held on proof that the destination shows is not the run's
//      (notOurs), or whose bytes there it could not read back
//      (notReadBack). Each answer is told once, to the run, which keeps the
//      record and tells the uploader (the Teller: the progress of the files,
//      their failures). What the destination confirmed is stored soon after
//      (every `filesPerStore` files, or `millisecondsPerStore` after the
//      first not stored yet), so that a kill loses little of it.
//   6. end: whichever way the road's run ends (everything answered, a
//      failure that stops it, Cancel), the road tells the run once, and the
//      run stores the record (the site as built when every change went
//      through; the last record, under both ids, when it ended before the
//      changes were handed to the road; else what the road began and the
//      destination confirmed) and tells the uploader how the run ended,
//      once.
//
// So the record never claims content the destination may not hold, and
// never forgets a file the run may have left there: a file leaves it only
// once its removal was confirmed, or once the destination showed that a
// file held on proof is not the one the run sent. A kill at any moment
// leaves a record the destination's mark confirms; the next publication
// removes what the site dropped (a file held on proof only where the
// destination shows it is the one sent) and sends what is not confirmed.
//
// A file held on proof keeps the proof of every bytes a run may have left
// at its name, and only those: a run adds the proof of its bytes only once
// it may begin the file's change (a kill: the file was held ahead of the
// road; any other end: the road began it and did not show it untouched),
// and the proofs go only with what the destination showed (the file
// arrived with the site's bytes, was removed, or holds other bytes). So
// the record grows only by a stop that may have left new bytes at a name,
// never by a count of runs, and no number of stops drops a proof.
class PublicationRun {
public:
    // What a road does at each step. A step answers through the run, at
    // once or later from the event loop.
    class Road {
    public:
        virtual ~Road() = default;
        // Reads the destination's own mark; answers markRead.
        virtual void readMark() = 0;
        // Reads the marks of these folders below the destination (each
        // before those below it; a road may leave out one it cannot name:
        // it holds no mark then); answers folderMarksRead.
        virtual void readFolderMarks(const QList<ChangeSet::Folder>& folders) = 0;
        // The change set the run makes is settled; `recounted` when it is
        // no longer the one the run began with.
        virtual void changesSettled(const ChangeSet& changes, bool recounted) = 0;
        enum class Preparation { Ready, Nothing, Failed };
        // The road's own work before the first change. Nothing: there is
        // nothing to change at all (endUnchanged follows). Failed: the road
        // ended the run (end), with nothing changed.
        virtual Preparation prepareChanges() = 0;
        // Writes the id to the destination's mark and reads it back;
        // answers markShown.
        virtual void writeMark(const QString& id) = 0;
        // Makes the changes, telling each; once every one was answered the
        // road ends the run (end).
        virtual void applyChanges(const ChangeSet& changes) = 0;
        // Nothing is to change: the road ends its run (end), having
        // changed nothing.
        virtual void endUnchanged() = 0;
    };

    // How the road's run ended.
    enum class How {
        // Every change was made or answered (some files may have failed).
        Through,
        // A failure stopped the run (the server, the connection, the mark).
        Stopped,
        // Cancel stopped it.
        Cancelled,
    };
    struct End {
        How how = How::Through;
        // Stopped: what failed, in the user's words; whether Retry may help,
        // and the headline that says what to do first ("": the usual).
        QString message;
        bool retryHelps = true;
        QString retryHeadline;
        // Filled by the run: whether the run got as far as its record of the
        // new id (its changes may have begun), and whether the record stored
        // at the end is the site as built.
        bool changesBegun = false;
        bool whole = false;
    };

    // Who is told how the run goes: the uploader, which shows it.
    class Teller {
    public:
        virtual ~Teller() = default;
        // The changes are handed to the road: the files it will send and remove.
        virtual void changesBegin(const ChangeSet& changes) = 0;
        // A file's transfer (or removal) went to the destination.
        virtual void fileStarted(const QString& path, bool removal) = 0;
        // The destination answered the file: it arrived (or was removed), or not.
        virtual void fileAnswered(const QString& path, bool removal, bool arrived) = 0;
        // A file did not arrive (or was not removed), with why; the run goes on.
        virtual void fileFailed(const FileFailure& failure) = 0;
        // The run ended (the record stored): once a run.
        virtual void runEnded(const End& end) = 0;
    };

    // Where the run keeps its records and what it tells.
    struct Records {
        // The site whose records are read and stored (none: nothing is stored).
        DocumentBase* document = nullptr;
        // The destination the records are of.
        PublishDestination destination;
        // The destination as the lines name it.
        QString shown;
        // The generated folder the run sends from (the sizes of the files
        // it sends, for the proofs of the files the record did not hold).
        QString localFolder;
        // A line for the Activity log, and one of the tools' talk.
        std::function<void(const QString&)> activity;
        std::function<void(const QString&)> debug;
        // Who is told how the run goes (none: nobody).
        Teller* teller = nullptr;
    };

    PublicationRun();
    PublicationRun(const PublicationRun&) = delete;
    PublicationRun& operator=(const PublicationRun&) = delete;

    // A new run of the change set; a fresh id is drawn for the mark unless
    // one is given. The road's readMark is called at once.
    void begin(Road& road, const ChangeSet& changes, const Records& records, const QString& id = QString());
    // The run is dropped without an end told (another run takes the
    // uploader, or the road goes): nothing more is stored.
    void forget();
    bool isRunning() const { return _road != nullptr; }

    // --- Answers of the road's steps ------------------------------------------------
    void markRead(const PublicationMark::Reading& reading);
    void folderMarksRead(const QHash<QString, PublicationMark::Reading>& marks);
    void markShown();

    // --- The changes, as the road makes them ----------------------------------------
    // The file's transfer (or copy, or removal) is about to begin, told
    // before the road hands it on: from now on the destination may hold its
    // old bytes, its new ones or neither under its name. The record on disk
    // says so before this returns (it is held there ahead of the road).
    void underWay(const QString& path, bool removal = false);
    // The destination confirmed the file with its new bytes.
    void arrived(const QString& path, const QString& md5);
    // The destination confirmed the file gone.
    void removed(const QString& path);
    // The file did not arrive, or was not removed, and why: its record
    // stays as it was before the run (content unknown where it was to be
    // replaced); the run goes on.
    void failed(const QString& path, bool removal, const QString& why);
    // The road showed that the file's change did not reach its name after
    // all (a copy that failed before its rename into place, which is
    // whole or none): the destination holds there what it held before
    // the run, and the record says so again (the bytes the run would have
    // sent are not among its proofs). Told besides failed, which tells why.
    void untouched(const QString& path);
    // The file held on proof at the path is not the one a run sent: the
    // destination holds other bytes there, which may be someone else's.
    // It stays there, leaves the record, and the run says so.
    void notOurs(const QString& path);
    // The bytes at the path of a file held on proof could not be read back
    // whole (`why`, the road's words), so nothing tells whether they are
    // the ones a run sent: it stays there and on the record as it was,
    // failed for this run (so that the record stored is not the site as
    // built), and the next run asks again.
    void notReadBack(const QString& path, const QString& why);

    // --- The end ------------------------------------------------------------------
    // The road's run ended: the record is stored (the site as built when
    // every change went through; the last record when no change was handed
    // to the road; else what it began and the destination confirmed) and
    // the teller is told, once. A run ended before its record of the new
    // id stores nothing.
    void end(End end);

    // The change set the run makes, as settled so far.
    const ChangeSet& changes() const { return _changes; }
    // Whether the destination's mark confirmed the record.
    bool confirmed() const { return _confirmed; }
    // What the first read of the mark showed.
    const PublicationMark::Reading& markReading() const { return _reading; }
    // The id the run writes to the mark, and whether the mark shows it.
    const QString& newMark() const { return _newMark; }
    bool markWritten() const { return _markWritten; }
    // Whether the changes were handed to the road.
    bool changesApplied() const { return _applied; }
    // What the destination confirmed in this run, for the line of a Cancel;
    // the files that failed; the files held on proof the destination
    // showed were not the run's (left there). Told until the next run begins.
    const QSet<QString>& sent() const { return _sent; }
    const QSet<QString>& removedPaths() const { return _removed; }
    const FileFailures& failures() const { return _failures; }
    const QStringList& leftThere() const { return _left; }

    // How often what arrived is stored while the run goes on.
    static constexpr int filesPerStore = 32;
    static constexpr int millisecondsPerStore = 1000;
    // How many changes past the furthest one a road began are held in the
    // record on disk with it. Each store of what arrived holds that many
    // ahead too, so that the files a road begins between two such stores
    // (a part of the folder road's copy) need no store of their own.
    static constexpr int filesHeldAhead = 2 * filesPerStore;

private:
    void store(XmlD* tree, const QString& marks);
    // Takes the file off the record (and off the one stored, as it stands).
    void forget(const QString& path);
    // What the destination confirmed changed the record: it is stored once
    // enough is waiting, or a little later.
    void storeSoon();
    void storeWaiting();
    // The change the road is about to begin, and those after it not held
    // yet, are held in the record on disk (a kill from then on leaves a
    // record that says they may be under way).
    void holdAhead(const QString& path);
    // The changes from the position on not held yet, up to
    // `filesHeldAhead` past the furthest the road began: each marked held,
    // with the size of its file when it sends one.
    QList<ChangeSet::Change> takeAhead(qsizetype first);
    // The change of the path as the run makes it.
    ChangeSet::Change changeOf(const QString& path) const;

    Road* _road = nullptr;
    Records _records;
    ChangeSet _changes;
    bool _recounted = false;
    bool _confirmed = false;
    PublicationMark::Reading _reading;
    QString _newMark;
    // The id the destination's mark shows as far as the run knows: the
    // record's once confirmed, the new one once written.
    QString _storedMark;
    bool _markWritten = false;
    // The record of the new id was stored: the changes may begin.
    bool _recordBeforeStored = false;
    bool _applied = false;
    // What the destination holds as the run goes (the last record, each
    // file marked as its change begins, and what was confirmed), stored at
    // the end; and the record before the changes with what was confirmed,
    // stored as the run goes (true whatever begins before the next).
    std::shared_ptr<XmlD> _record;
    std::shared_ptr<XmlD> _stored;
    // The changes in the order the roads take them, where each is, whether
    // it is held in the record stored, and the sizes of the files sent as
    // the generated folder holds them.
    QList<ChangeSet::Change> _order;
    QHash<QString, qsizetype> _positions;
    QList<bool> _heldAhead;
    qsizetype _furthestBegun = -1;
    QHash<QString, qint64> _sizes;
    bool _recordChanged = false;
    QSet<QString> _sent;
    QSet<QString> _removed;
    FileFailures _failures;
    QStringList _left;
    // Changes to the record not stored yet, and since when.
    int _unstored = 0;
    QElapsedTimer _sinceStored;
    QTimer _storeTimer;
};
