#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The seal on the records the program keeps in a site folder: each record
// names its kind and its destination, and carries an HMAC-SHA256 of both
// and of its text under a key of the user's own. The key is made on first
// use in the user's support folder ("records.key", the owner's alone,
// written whole and never in a site folder), so a record written by anyone
// else (a site handed over, a file planted in a shared or synced folder)
// is told from one of this user's copy of the program. A key file that is
// not the user's own plain file of one name, or that others may read or
// write, is replaced, and the records sealed under it count as another's.
class RecordSeal {
public:
    // What opening a record found.
    enum class Verdict {
        Sealed,         // ours, for this kind and destination
        OtherSeal,      // sealed under another key, or altered since
        OtherDestination, // ours, for another destination
        Unsealed,       // no seal at all: a record of an earlier release, or not ours
    };

    // The seal of the user's key; nothing, with why, when the key can be
    // neither read nor made.
    static std::optional<RecordSeal> ofUser(QString* why = nullptr);

    // The record's bytes: its kind, its destination, the seal and the text.
    QByteArray seal(const QString& kind, const QString& destination, const QByteArray& text) const;
    // Opens a record of the kind for the destination: the text goes to
    // *text only when it is Sealed.
    Verdict open(const QString& kind, const QString& destination, const QByteArray& record, QByteArray* text) const;
    // The destination a record names, unchecked ("" when it names none):
    // open() then tells whether the record is ours for it.
    static QString destinationOf(const QByteArray& record);

    // The name of the key's file in the support folder.
    static QString keyFileName();

private:
    explicit RecordSeal(QByteArray key);
    QByteArray mac(const QString& kind, const QByteArray& destination, const QByteArray& text) const;

    QByteArray _key;
};
