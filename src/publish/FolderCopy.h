#pragma once

#include "publish/FileFailure.h"
#include "publish/FileProof.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace lq {
class ConfinedFolder;
}

// The copies and removals that apply a change set to a folder, as plain work
// that holds no element and may run on any thread: made ready from the
// change set on the window's thread (XmlBom::prepareCopy), done a part at a
// time (on a thread of its own while the window goes on, or all at once),
// and what each part did taken in at the end (XmlBom::endCopy).
//
// Each file is copied beside its place under the temporary name chosen for
// it and renamed into place once whole, both ends reached through their
// gateways, so the old file stays until the new one is whole and no link is
// ever followed. A folder is made where none is; when a link or a file holds
// its place, nothing below it arrives. A removal takes away a file (or a
// link in a file's place) and goes into a folder only where one is; a
// folder where the file was is left as it is, and said.
//
// The work may be stopped from any thread (stop): the step under way ends
// part way (a file's copy between two of its blocks, its temporary copy
// taken away as any failed copy's), and nothing more is done. A file whose
// copy was stopped neither arrived nor failed: it stays under way, as the
// publication's record holds it.
class FolderCopy {
public:
    // One thing to do, in the order of the change set's walk: the removals
    // before the copies, each folder before what goes into it.
    struct Step {
        enum class Kind {
            Folder,       // make the folder
            File,         // copy the file beside its place and rename it there
            Refused,      // a name that cannot be copied: it fails with why
            RemoveFolder, // go into the folder for the removals below it
            Remove,       // remove the file
            RefuseRemove, // a name that cannot be removed: logged
        };
        Kind kind = Kind::File;
        QString path;      // below both folders, names joined with "/"
        QString temporary; // for a file: its temporary name beside its place
        QString why;       // for a refused name: why (for a removal, the folder that holds it)
        FileProofs proofs; // for a removal of a file held on proof: what shows it the site's
    };

    // What a part of the work did.
    struct Outcome {
        QStringList copied;     // the files that arrived, in order
        QStringList replaced;   // those of them that took the place of a file the folder held
        QStringList removed;    // the files taken away
        QStringList foldersLeft; // removals that found a folder, left as it is
        QStringList notOurs;    // removals held on proof that found another file, left as it is
        FileFailures notReadBack; // removals held on proof whose file could not be read, left as it is, with why
        FileFailures removalFailures; // removals the folder refused, with why
        FileFailures failures;  // the files that did not arrive, with why
        QStringList logLines;   // what the work logged, for the window's thread to log

        void add(const Outcome& part);
    };

    FolderCopy(std::shared_ptr<lq::ConfinedFolder> source, std::shared_ptr<lq::ConfinedFolder> destination, QList<Step> steps);

    int stepCount() const { return static_cast<int>(_steps.size()); }
    int stepsDone() const { return _next; }
    bool atEnd() const { return _next >= _steps.size(); }
    // The files the whole work copies.
    int filesToCopy() const;
    // Every step, in the order they are done.
    const QList<Step>& steps() const { return _steps; }

    // Does the next steps, at most `most` of them and no more once `time`
    // has gone by (at least one), and answers what they did. Its log lines
    // are kept in the outcome, never logged from here.
    Outcome runPart(int most, std::chrono::milliseconds time);
    // Does every step left.
    Outcome runAll();
    // Stops the work: the step under way (on whatever thread runs it) ends
    // part way, and no other begins.
    void stop() { _stopping = true; }
    bool isStopping() const { return _stopping; }

private:
    void run(const Step& step, Outcome& outcome);
    void copyAddition(const Step& step, Outcome& outcome);
    void makeFolder(const Step& step, Outcome& outcome);
    void removeFile(const Step& step, Outcome& outcome);
    // Whether the file (of that size) holds the bytes of one of the
    // proofs; where it could not be read, `why` says why and nothing is told.
    enum class Held { Ours, Other, Unread };
    Held holdsOneOf(const QString& path, qint64 size, const FileProofs& proofs, QString* why) const;
    // Passes over the steps below the folder of the step just done.
    void skipBelow(const QString& folder, const std::function<void(const Step&)>& passed);

    std::shared_ptr<lq::ConfinedFolder> _source;
    std::shared_ptr<lq::ConfinedFolder> _destination;
    QList<Step> _steps;
    qsizetype _next = 0;
    std::atomic<bool> _stopping = false;
    // The services' pace of each block of a file (none: none), taken where
    // the copy is made.
    std::function<void()> _blockPace;
};
