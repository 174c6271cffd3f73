#pragma once

#include "publish/ChangeSet.h"
#include "publish/FolderCopy.h"
#include "publish/PublishDestination.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DocumentBase;

namespace lq {

class ConfinedFolder;

// Publishes to a local folder: copies the change set's additions from the
// source folder into the destination folder and deletes its removals there,
// then stores the current tree as the published one (the folder road opens
// the exported site afterwards).
// The record of the last publication stands only when the folder's mark
// shows its id (PublicationMark): otherwise every file is copied, none is
// removed, and the unconfirmed line tells why. With nothing to copy or
// remove the folder is left as it is, mark and all. Before the first change
// the record of the fresh id is stored (the last record less every file
// about to be copied over, ChangeSet::recordBeforeChanges), then the
// folder's mark takes that id as every file arrives (XmlBom::placeFile) and
// is read back before anything else is done. A folder below holding another
// publication's mark is left alone (leftAlone names it). A folder error stores nothing; files that could not be copied are
// left out of the stored tree, so the next export copies them again.
// The records (the stored tree and the copies' temporary names) are those of
// the destination named by identity (the temporary names': the folder
// itself when it is empty).
//
// It goes in three parts, so that the copy may run a part at a time off the
// window's thread: begin and end on the window's thread, the copy between
// them wherever its owner runs it. A copy stopped before its end (Cancel)
// stores the record of what arrived: the last record (where the mark
// confirmed it) with each file that arrived at its new digest and without
// each file taken away, so that the next export sends exactly the rest.
class FolderExport {
public:
    FolderExport(DocumentBase* document, const ChangeSet& changes, const QString& source, const QString& destination,
        const PublishDestination& identity);
    ~FolderExport();
    FolderExport(const FolderExport&) = delete;
    FolderExport& operator=(const FolderExport&) = delete;

    // The folder opened, its mark read (`settled` is called then, with the
    // change set that goes: changes()), a fresh id written over it and the
    // copy made ready. Answers "" or the error text (also written to the
    // log), after which nothing more is done. With nothing to change there
    // is no copy to do.
    QString begin(QString* unconfirmed = nullptr, const std::function<void()>& settled = {});
    // The copy to do between begin and end, or nothing.
    FolderCopy* copy() const { return _copy.get(); }
    // Takes in what the copy did (all of it, or up to where it was stopped)
    // and stores the record of the destination; without a copy, nothing.
    // Answers "" on success, else the error text (also written to the log).
    QString end(const FolderCopy::Outcome& outcome, bool stopped);

    // The change set, as the folder's mark left it.
    const ChangeSet& changes() const { return _changes; }
    // The id the folder's mark takes before the first change (drawn by
    // begin when none was given).
    void setNewMark(const QString& id) { _mark = id; }
    const QString& newMark() const { return _mark; }
    // The lines of the folders below that hold another publication's mark,
    // which begin left alone.
    const QStringList& leftAlone() const { return _leftAlone; }

private:
    // The record of what the destination holds after a copy stopped on the way.
    std::shared_ptr<XmlD> arrivedTree(const FolderCopy::Outcome& outcome) const;

    DocumentBase* _document;
    ChangeSet _changes;
    QString _source;
    QString _destination;
    PublishDestination _identity;
    QString _mark;
    QStringList _leftAlone;
    std::unique_ptr<FolderCopy> _copy;
};

// The three parts at once: answers "" on success, else the error text;
// `changes` is left as the folder's mark left it.
QString exportChangesToFolder(DocumentBase* document, ChangeSet& changes, const QString& source, const QString& destination,
    const PublishDestination& identity, QString* unconfirmed = nullptr, const std::function<void()>& settled = {});

} // namespace lq
