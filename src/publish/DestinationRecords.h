#pragma once

#include "publish/PublishDestination.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class XmlD;

namespace lq {
class ConfinedFolder;
}

// The records a site folder keeps of its destinations, read and written
// here and nowhere else:
// - the record of the last publication to each destination (the digest
//   tree of what the program put there), "lastboms/<digest>.xmlbase", the
//   digest the first 32 hex digits of the SHA-256 of the destination's
//   text, so a record is found by the destination published to and never
//   by its place in the folder;
// - the temporary files an export to a folder is making
//   ("exporting.xmlbase") and those the transfer tool left on a server
//   ("leftovers.txt").
// Each is sealed (RecordSeal) and names its destination inside. A record
// is used only when it is this user's and its destination's; any other is
// no record: every file is sent, nothing is removed, and the refusal says
// why in words the user reads. The record of a publication also holds the
// id of the mark it left at the destination (PublicationMark): the roads
// use it only while the destination shows that id. All of them are the
// owner's alone (0600, "lastboms" 0700), written whole through the site's
// gateway. This is the one reader and the one writer of each record.
class DestinationRecords {
public:
    explicit DestinationRecords(std::shared_ptr<lq::ConfinedFolder> site);

    // The records of temporary names.
    enum class Temporaries {
        Export, // "exporting.xmlbase": the copies an export to a folder is making
        Server, // "leftovers.txt": the temporary files the tool left on servers
    };

    struct LastPublication {
        std::shared_ptr<XmlD> tree;
        // The id of the mark the publication left at the destination (two
        // ids for a record stored before a run's first change, see
        // PublicationMark::ids); "" for a record that holds none (an
        // earlier release's), which no destination confirms.
        QString mark;
    };
    // The record of the last publication to the destination; no tree when
    // there is none or it is not used (then *refusal says why).
    LastPublication lastPublished(const PublishDestination& destination, QString* refusal = nullptr) const;
    // Whether the site was published to the destination (a record of an
    // earlier release counts).
    bool wasPublished(const PublishDestination& destination) const;
    // The ids of the marks this site's records of publications hold, for
    // every destination: a mark holding one was left by this site.
    QStringList heldMarks() const;
    // Stores the tree as the record of the destination, with the id (or
    // ids) of the mark the publication left there.
    bool storeLastPublished(const PublishDestination& destination, XmlD& tree, const QString& mark, QString* why = nullptr);
    // The record an earlier release kept ("lastbom.xmlbase", unsealed, of
    // the destination the site names) is sealed as the saved destination's,
    // once: the site counts as published there, and since that release
    // left no mark, the next publication sends every file once and removes
    // none. Answers a line for the Activity log, or "".
    QString adoptEarlierRecord(const PublishDestination& saved);

    // A mark holding the id, written among the records for a tool that
    // sends a file by its path: its path, or "" (and why) when it cannot be
    // written. Each destination has its own; removeMarkFile takes it away.
    QString writeMarkFile(const PublishDestination& destination, const QString& id, QString* why = nullptr);
    void removeMarkFile(const PublishDestination& destination);

    // The text of a record of temporary names, or nothing when there is
    // none or it is not this user's and the destination's (then *refusal
    // says why). The server's record holds every destination's lines, each
    // naming its own: its destination is empty.
    std::optional<QByteArray> temporaries(Temporaries which, const QString& destination, QString* refusal = nullptr) const;
    // Whether the site folder holds a record of temporary names of the kind,
    // whoever made it.
    bool hasTemporaries(Temporaries which) const;
    // Stores the text as the record (an empty text removes it).
    bool storeTemporaries(Temporaries which, const QString& destination, const QByteArray& text, QString* why = nullptr);

    // Where the records live in the site folder.
    static QString recordsFolder();
    static QString recordName(const PublishDestination& destination);
    static QString earlierRecordName();
    static QString temporariesName(Temporaries which);

private:
    std::optional<QByteArray> readSealed(const QString& name, const QString& kind, const QString& destination, const QString& shown,
        QString* refusal) const;
    bool writeSealed(const QString& name, const QString& kind, const QString& destination, const QByteArray& text, QString* why);

    std::shared_ptr<lq::ConfinedFolder> _site;
};
