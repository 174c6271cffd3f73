#pragma once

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
// tells it. A later publication to the same destination removes exactly
// these, and only a path whose last name has the exact shape of the tool's
// temporary names (".lq-", 16 lowercase hex digits, ".tmp"); a record that
// is not this user's is no record, and nothing on a server is ever removed
// because its name looks like one of ours.
class LeftoverTemporaries {
public:
    // Reads the site folder's record. Without a site folder the record lives
    // as long as this object.
    void read(const std::shared_ptr<lq::ConfinedFolder>& site);
    // The temporary files left at the destination, in the order they were made.
    QStringList at(const QString& destination) const;
    void add(const QString& destination, const QString& path);
    void remove(const QString& destination, const QString& path);
    // Writes the record when it changed; false, with why, when it could not.
    bool write(QString* why);

    // The plain path of a path as the tool names it.
    static QString plainPath(const QString& escaped);
    // Whether the path's last name has the exact shape of the tool's temporary names.
    static bool isTemporaryPath(const QString& path);
    // Why the last record read was not used ("" when it was, or there was none).
    const QString& refusal() const { return _refusal; }

private:
    std::shared_ptr<lq::ConfinedFolder> _site;
    // Destination and path.
    QList<std::pair<QString, QString>> _entries;
    bool _changed = false;
    QString _refusal;
};
