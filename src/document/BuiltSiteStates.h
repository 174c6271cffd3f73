#pragma once

#include "platform/ConfinedFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class BuildRecordSeal;

// What the last build left in "homepage" of the site folder, kept from one
// session to the next in "homepage.states" beside it: every entry at any
// depth with its state on disk as the walk that forced the build to the
// disk met it, the state of "homepage" itself, and when that walk began.
// A new session's first build starts from it as a later build of the same
// session starts from what the last one left, looking only at the folders
// (ExportPreparation::generatedEntries); the listing that follows holds
// every file to the state kept here.
//
// It is sealed under the user's key and names the record of the build it
// belongs to ("homepage.build", by its digest): one the program did not
// write, one that changed since, or one left beside a later build's record
// (or beside none: a build stopped midway removes its record) is not used.
// Losing it costs one look at every file, nothing else.
class BuiltSiteStates {
public:
    QList<lq::ConfinedFolder::Entry> entries;
    lq::ConfinedFolder::Status top;
    qint64 listedAt = 0;

    // The name of the kept states below the site folder.
    static QString fileName();
    // Keeps the states beside the build's record as it is now; false (and
    // why) when there is no record or the states could not be kept.
    bool store(lq::ConfinedFolder& site, const BuildRecordSeal& seal, QString* error = nullptr) const;
    // The same in two halves, each on any thread: the sealed bytes that keep
    // the states beside the build's record of those bytes (nothing, and why,
    // when the user's key cannot seal them), and their writing once that
    // record is written.
    std::optional<QByteArray> sealedBeside(const QByteArray& record, const BuildRecordSeal& seal, QString* error = nullptr) const;
    static bool write(lq::ConfinedFolder& site, const QByteArray& sealed, QString* error = nullptr);
    // The states kept beside the build's record as it is now, or nothing.
    static std::optional<BuiltSiteStates> read(const lq::ConfinedFolder& site, const BuildRecordSeal& seal);

private:
    // The digest of the build's record, or nothing when there is none.
    static std::optional<QByteArray> recordDigest(const lq::ConfinedFolder& site);
    static QByteArray digestOf(const QByteArray& record);
    QByteArray text(const QByteArray& record) const;
    static std::optional<BuiltSiteStates> fromText(const QByteArray& text, const QByteArray& record);
};
