#pragma once

#include "publish/ChangeSet.h"
#include "publish/PublicationMark.h"
#include "publish/PublishDestination.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class DocumentBase;
class XmlD;

// One publication to one destination, its steps in the one order every road
// takes them, and the record of what the destination holds that they keep.
// A road (the folder, WebDAV, FTP and SFTP) gives only the steps' own work,
// the Road below; the run calls it in this order:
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
//      run ends here (endUnchanged). Otherwise the record of the new id is
//      stored: the last record with every file the run is about to replace
//      held with its content unknown, holding the new id and the one it
//      replaces, so that either mark confirms it.
//   4. writeMark: the mark takes the run's new id as every file is written
//      (markShown): from here on every record stored holds that id.
//   5. applyChanges: the changes, each told as it goes: a file under way
//      (underWay: its content on record becomes unknown), one the
//      destination confirmed (arrived, removed).
//   6. the end, whichever way the road ends: the record of the site as
//      built when everything went through (storeWhole), else of what the
//      destination confirmed (storeConfirmed).
//
// So the record never claims content the destination may not hold, and
// never forgets a file the destination may still hold: a file leaves it
// only once its removal was confirmed. A kill at any moment leaves a record
// the destination's mark confirms; the next publication removes what the
// site dropped and sends what is not confirmed.
class PublicationRun {
public:
    // What a road does at each step. A step answers through the run, at
    // once or later from the event loop; a road whose step fails ends its
    // run its own way, storing what the run confirmed (storeConfirmed).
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
        // ended the run, with nothing changed.
        virtual Preparation prepareChanges() = 0;
        // Writes the id to the destination's mark and reads it back;
        // answers markShown.
        virtual void writeMark(const QString& id) = 0;
        // Makes the changes, telling each (underWay, arrived, removed);
        // the road then ends the run.
        virtual void applyChanges() = 0;
        // Nothing is to change: the road ends its run with nothing changed.
        virtual void endUnchanged() = 0;
    };

    // Where the run keeps its records and what it tells.
    struct Records {
        // The site whose records are read and stored (none: nothing is stored).
        DocumentBase* document = nullptr;
        // The destination the records are of.
        PublishDestination destination;
        // The destination as the lines name it.
        QString shown;
        // A line for the Activity log, and one of the tools' talk.
        std::function<void(const QString&)> activity;
        std::function<void(const QString&)> debug;
    };

    // A new run of the change set; a fresh id is drawn for the mark unless
    // one is given. The road's readMark is called at once.
    void begin(Road& road, const ChangeSet& changes, const Records& records, const QString& id = QString());
    // The run is over (or was never begun): nothing more is stored; what
    // the destination confirmed stays told until the next run begins.
    void forget();
    bool isRunning() const { return _road != nullptr; }

    // --- Answers of the road's steps ------------------------------------------------
    void markRead(const PublicationMark::Reading& reading);
    void folderMarksRead(const QHash<QString, PublicationMark::Reading>& marks);
    void markShown();

    // --- The changes, as the road makes them ----------------------------------------
    // The file's transfer (or copy) may have begun: the destination may hold
    // its old bytes, its new ones or neither under its name.
    void underWay(const QString& path);
    // The destination confirmed the file with its new bytes.
    void arrived(const QString& path, const QString& md5);
    // The destination confirmed the file gone.
    void removed(const QString& path);

    // --- The end ------------------------------------------------------------------
    // Everything went through: the record is the site as built.
    void storeWhole();
    // The run stopped, failed in part or was cancelled: the record is what
    // the destination confirmed, stored when the run changed it.
    void storeConfirmed();

    // The change set the run makes, as settled so far.
    const ChangeSet& changes() const { return _changes; }
    // Whether the destination's mark confirmed the record.
    bool confirmed() const { return _confirmed; }
    // What the first read of the mark showed.
    const PublicationMark::Reading& markReading() const { return _reading; }
    // The id the run writes to the mark, and whether the mark shows it.
    const QString& newMark() const { return _newMark; }
    bool markWritten() const { return _markWritten; }
    // What the destination confirmed in this run, for the line of a Cancel.
    const QSet<QString>& sent() const { return _sent; }
    const QSet<QString>& removedPaths() const { return _removed; }

private:
    void store(XmlD* tree, const QString& marks);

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
    std::shared_ptr<XmlD> _record;
    bool _recordChanged = false;
    QSet<QString> _sent;
    QSet<QString> _removed;
};
