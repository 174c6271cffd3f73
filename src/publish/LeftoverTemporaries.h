#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace lq {
class ConfinedFolder;
}

// The temporary files the transfer tool made on a server and never said
// were gone (the tool was stopped while it sent one): the site's records
// (DestinationRecords) keep them in "leftovers.txt", sealed, one
// "<path> <destination>" a line, the path as the tool named it
// (URL-escaped, so without spaces), the destination as PublishDestination
// tells it; "<path>><file> <destination>" where the record knows the file
// the temporary name was for (its address, URL-escaped as well: the tool
// may have moved that file aside to the temporary name's aside name, and
// the next publication puts it back before the name is discarded). A later publication to the same destination removes exactly
// these, and only a path whose last name has the exact shape of the tool's
// temporary names (".lq-", 16 lowercase hex digits, ".tmp"); a record that
// is not this user's is no record, and nothing on a server is ever removed
// because its name looks like one of ours. A file the tool moved aside and
// could not put back is kept there too, "<copy> <path> <destination>": its
// copy is never removed as a temporary file, and the next publication to
// the destination puts it back first. The temporary name a removal of a
// file held on proof moves that file to, to check it there, is kept as
// "<path><<file>|<proofs> <destination>": it may hold that file, which may
// be someone else's, so it is never discarded as a temporary file; the next
// publication removes what it holds only where its bytes are those of one
// of the proofs, and puts it back under its name otherwise.
class LeftoverTemporaries {
public:
    // Reads the site folder's record. Without a site folder the record lives
    // as long as this object.
    void read(const std::shared_ptr<lq::ConfinedFolder>& site);
    // The temporary files left at the destination, in the order they were made.
    QStringList at(const QString& destination) const;
    // The temporary files left in the destination's folder by runs through
    // another address of its server (another port, or the host spelled
    // otherwise: PublishDestination::withoutServer), each with the
    // destination whose record names it. That address may reach this
    // server or another: such a file is the run's to remove only where the
    // folder's listing here shows it.
    QList<std::pair<QString, QString>> elsewhere(const QString& destination) const;
    // `file`: the address of the file the temporary name is for ("" when
    // none, or not known).
    void add(const QString& destination, const QString& path, const QString& file = QString());
    void remove(const QString& destination, const QString& path);
    // The address of the file a temporary name left at the destination was
    // for; "" when the record does not know it (records of earlier releases).
    QString fileOf(const QString& destination, const QString& path) const;
    // The temporary name a removal moves the file at `file` (its address)
    // to, to check it against the proofs (lq::proofText) before it goes.
    void addRemoval(const QString& destination, const QString& path, const QString& file, const QString& proofs);
    // Whether the temporary name is a removal's; its proofs.
    bool isRemoval(const QString& destination, const QString& path) const;
    QString proofsOf(const QString& destination, const QString& path) const;
    // The copies kept aside at the destination and the paths they go back
    // to, as the tool named them (URL-escaped).
    QList<std::pair<QString, QString>> keptAside(const QString& destination) const;
    void keepAside(const QString& destination, const QString& copy, const QString& path);
    void forgetAside(const QString& destination, const QString& copy);
    // Writes the record when it changed; false, with why, when it could not.
    bool write(QString* why);

    // The plain path of a path as the tool names it.
    static QString plainPath(const QString& escaped);
    // Whether the path's last name has the exact shape of the tool's temporary names.
    static bool isTemporaryPath(const QString& path);
    // Whether the path's last name has the shape of the names the tool
    // moves an old file aside to (".lq-", 16 lowercase hex digits, ".old").
    static bool isAsidePath(const QString& path);
    // Why the last record read was not used ("" when it was, or there was none).
    const QString& refusal() const { return _refusal; }

private:
    static bool hasOurShape(const QString& path, QLatin1StringView tail);
    static bool fitsRecord(const QString& path);

    std::shared_ptr<lq::ConfinedFolder> _site;
    // Destination and path; for a copy kept aside, "<copy> <path>".
    QList<std::pair<QString, QString>> _entries;
    // The file each temporary name was for, by destination and temporary
    // name, and the proofs of those a removal moves a file to.
    QHash<std::pair<QString, QString>, QString> _files;
    QHash<std::pair<QString, QString>, QString> _removalProofs;
    bool _changed = false;
    QString _refusal;
};
