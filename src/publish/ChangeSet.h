#pragma once

#include "publish/PublicationMark.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class XmlBom;
class XmlD;

// What a publication sends: the change set, the generated folder as listed
// for it, the tree the destination held after the last publication, and
// the id of the mark that publication left there (PublicationMark).
struct ChangeSet {
    XmlBom* bom = nullptr;
    std::shared_ptr<XmlD> current;
    std::shared_ptr<XmlD> lastPublished;
    // The id the record of the last publication holds ("" for none).
    QString lastMark;
    // A change set made for the run, which it keeps.
    std::shared_ptr<XmlBom> made;

    // The same change set holding a bom of its own, which lives as long
    // as it does (a bom handed in by a caller may go before the run ends).
    ChangeSet kept() const;
    // Nothing to send and nothing to remove.
    bool isEmpty() const;
    // The change set when the destination does not show the record's
    // mark: nothing is known of what it holds, so every file is sent and
    // none is removed.
    ChangeSet unconfirmed() const;
    // The destination's mark was read: the record stands only when it
    // shows the record's id. Otherwise this becomes unconfirmed() and, when
    // there was a record, *why tells the user why it was not used.
    bool confirm(const PublicationMark::Reading& reading, const QString& destination, QString* why);
    // A file the change set sends or removes, in the order every road
    // takes them: the removals first, then the files sent, each in the
    // order of its tree.
    struct Change {
        QString path;
        bool removal = false;
        // The digests of the bytes sent ("" for a removal; the SHA-256 ""
        // where the site's listing did not take it).
        QString md5;
        QString sha256;
    };
    QList<Change> changesInOrder() const;
    // The record of what the destination holds, while these changes may be
    // under way: true of the destination before each change begins, while
    // it goes and after it, whichever way it ends. A file about to be
    // replaced may hold the old bytes, the new ones or neither: one the
    // record holds as the site's stays, its content unknown; one the record
    // does not hold, or holds on proof, may be someone else's until the
    // run's bytes are shown there: it is held on their proof too (their
    // digest, and their size from `sizes`, the files' sizes by path; -1
    // where it has none), so that it is the site's only where the
    // destination shows the bytes of one of its proofs. A file about to be
    // removed may be gone before the record says so: it stays, its content
    // unknown (one held on proof as it is). It claims no content the
    // changes may change, and forgets no file they may leave there.
    static void holdWhileChanging(XmlD& record, const QList<Change>& changes, const QHash<QString, qint64>& sizes);

    // A folder below the destination that the change set sends into or
    // removes from: its path and the same as URL-escaped segments.
    struct Folder {
        QString path;
        QString address;
    };
    // Every such folder, and every folder above one, each before those
    // below it; a folder with nothing to send or remove below it is none.
    QList<Folder> changedFolders() const;
    // The marks of those folders were read (by path; a folder missing from
    // the hash holds none): a folder holding an id none of `own` is, a mark
    // another publication left, is left alone with everything below it,
    // taken out of what the run sends and removes and of the tree it
    // stores. Answers the folders left, each before those below it.
    QStringList leaveForeignFolders(const QHash<QString, PublicationMark::Reading>& marks, const QStringList& own);
};
