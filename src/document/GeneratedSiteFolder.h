#pragma once

#include "platform/ConfinedFolder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The generated site, "homepage", across builds. Every build makes its
// files afresh in an empty folder, so that nothing an earlier build made is
// left behind; but a file written again with the same bytes is a new file
// on disk, with new times and a new inode, which every listing would have
// to read again. So the last build's folder waits aside while the new one
// is made, and when the new build is whole it is put in place of the last
// one file by file: a file whose bytes and permissions did not change stays
// the very file it was (its state on disk untouched), everything else is
// the new build's, and what the new build no longer has goes. The folder
// then holds exactly what the new build made.
//
// Both folders wait in the site's "temp" folder, on the same disk as the
// site, so that setting aside and putting in place are renames. Everything
// goes through the site folder's gateway: a link on the way is never
// followed, and a link in the generated site is moved or removed as the
// link it is.
class GeneratedSiteFolder {
public:
    explicit GeneratedSiteFolder(lq::ConfinedFolder& site);

    // Before a build: sets "homepage" aside as the last build, so that the
    // build starts where nothing is. When a last build still waits aside (a
    // build that was cancelled or stopped before it was whole), that one is
    // kept and the unfinished "homepage" goes. Where nothing can be set
    // aside, or the disk has no room for a second build beside it,
    // "homepage" is removed, as a build always did. False (and why) when
    // "homepage" could not be cleared. When "homepage" itself went aside,
    // *setAsideEntries holds everything below it as it was listed just
    // before (names below it, with their state on disk); otherwise nothing.
    // `listed`: that listing, when the caller has just made it.
    bool setAside(QString* error = nullptr, std::optional<QList<lq::ConfinedFolder::Entry>>* setAsideEntries = nullptr,
        const std::optional<QList<lq::ConfinedFolder::Entry>>& listed = std::nullopt);
    // After a build: puts the new "homepage" in place of the last build as
    // described above; the last build's files that `kept` names (names below
    // "homepage", outputs the build took over rather than made) stay too.
    // Answers whether the folder now holds exactly the new build; when not,
    // *error says why (the build may then not be published).
    // `lastListed`: the listing setAside gave of the last build, made just
    // after `listedAt` (lq::fileSystemTime); a folder of it whose state on
    // disk is still the one listed, and whose times were older than that
    // moment by more than a step of the clock, holds the entries listed and
    // is not listed again (the top folder, which the move aside changed,
    // always is). One changed within that step holds them when it holds
    // their names and kinds and no other (holdsTheSameNames); the entries
    // the new build puts there are then looked at before they are compared.
    // `met`: what settle met of the new build before it put it in place.
    struct Met {
        // Whether the new build was merged into the last (otherwise it stays
        // in place as it was built, and nothing is listed).
        bool merged = false;
        // Each entry of the new build it listed, with its state then (names
        // below "homepage").
        QList<lq::ConfinedFolder::Entry> listed;
        // The new build's folders it moved in whole, unlisted (names below
        // "homepage"): their entries keep the state they had.
        QStringList movedWhole;
    };
    bool settle(QString* error = nullptr, const std::function<bool(const QString&)>& kept = {},
        const std::optional<QList<lq::ConfinedFolder::Entry>>& lastListed = std::nullopt, qint64 listedAt = 0, Met* met = nullptr);

    // Whether the folder (a name below the site folder) holds entries of
    // the names and kinds (only what follows the last "/" of each name
    // counts) and no other, read from its entries alone, without a look at
    // any of them. A folder whose entries do not tell their kinds does not.
    static bool holdsTheSameNames(const lq::ConfinedFolder& site, const QString& folder, const QList<lq::ConfinedFolder::Entry>& entries);

    // The names below the site folder.
    static QString homepage();
    // Where the last build waits during a build.
    static QString lastBuild();
    // Where the new build waits while it is put in place.
    static QString newBuild();

private:
    lq::ConfinedFolder& _site;
};
