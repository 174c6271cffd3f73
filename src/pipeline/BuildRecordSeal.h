#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How the records of a build that name what the program may run are sealed
// under a key of the user's own, so that one the program did not write (a
// file planted in the site folder, one brought over from another site,
// machine or user) or one that changed since (damaged, cut short) is never
// used. Implemented above the pipeline, by the records of publishing.
class BuildRecordSeal {
public:
    virtual ~BuildRecordSeal() = default;
    // The record's bytes: its kind, its name and the text, sealed.
    virtual QByteArray seal(const QString& kind, const QString& name, const QByteArray& text) const = 0;
    // The text of a record sealed with that kind and name, or nothing.
    virtual std::optional<QByteArray> open(const QString& kind, const QString& name, const QByteArray& record) const = 0;
};
