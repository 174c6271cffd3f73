#pragma once

#include <QByteArray>
#include <QString>

// The mark a publication leaves at the top of its destination: one small
// file of ours (lq::ftptool::MarkName) holding a random id, 32 lowercase
// hexadecimal digits and a line end. A publication reads it first; before
// its first change there it writes a fresh id and waits until the
// destination shows it; every record it stores afterwards holds that id.
// The record of the last publication is used only while the destination's
// mark shows the record's id: whoever changed the destination since
// (another account, another copy of the site, another computer, a site
// folder restored from a backup, the same place spelled another way) left
// another id there, or none. A kill at any moment leaves either the old
// mark beside the old record (nothing changed yet), or a mark that no
// record but the new one holds.
//
// A record may hold two ids: the record stored before a run's first change
// (the last record less what the run is about to send or replace) holds the
// run's new id and the id of the mark it is about to replace, since it is
// true of the destination under either mark. Its text is the ids, the new
// one first, with a space between them (ids()).
class PublicationMark {
public:
    // What the destination's mark shows.
    enum class Shown {
        None,  // no file is there
        Id,    // one of our ids
        Other, // a file that holds anything else
    };
    struct Reading {
        Shown shown = Shown::None;
        QString id;
    };

    // The mark's name at the top of the destination.
    static QString fileName();
    // The most bytes of a mark that are read: anything longer is no mark of ours.
    static constexpr qint64 LongestMark = 64;
    // The tool's answer to MARK ("NONE", "OTHER" or the id) as a reading.
    static Reading fromToolAnswer(const QString& answer);

    // A fresh id, drawn from the system's random source.
    static QString newId();
    // Whether the text is an id: 32 lowercase hexadecimal digits.
    static bool isId(const QString& text);
    // The ids a record holds: one, or the new and the one it replaces.
    static QString ids(const QString& newId, const QString& replacedId);
    // Whether the text is what a record holds of marks: one id, or two
    // different ids with a space between them.
    static bool areRecordIds(const QString& text);
    // The bytes of a mark holding the id.
    static QByteArray contents(const QString& id);
    // What the bytes of a file at the mark's place show.
    static Reading read(const QByteArray& bytes);

    // Whether the destination still holds what the record holding the ids
    // says (the mark shows one of them); a record without an id (an earlier
    // release's) is confirmed by nothing.
    static bool confirms(const QString& recordIds, const Reading& reading);
    // The Activity line of a record the destination did not confirm: why,
    // and that every file is sent and none is removed.
    static QString unconfirmedLine(const QString& destination, const QString& recordId, const Reading& reading);
    // The Activity line of a folder below the destination that holds the
    // mark of another publication (a site published into that folder),
    // which this publication left alone.
    static QString leftAloneLine(const QString& destination, const QString& folder);
};
