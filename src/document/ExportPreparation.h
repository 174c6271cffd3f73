#pragma once

#include "document/BuiltSiteStates.h"
#include "pipeline/BuildLedger.h"
#include "platform/ConfinedFolder.h"
#include "publish/DigestListing.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class MyDocument;

// The bookends of the build that goes before every preview, export or
// upload of a site (DocumentSiteBuilder runs it through the document's
// queue): "homepage" made afresh from the user's files before the site's
// scripts run; after them "index.html" made sure of, the generated site
// written to the disk, and the answer whether it may be published, which is
// no after any failed step. One per document, which it takes.
class ExportPreparation {
public:
    explicit ExportPreparation(MyDocument& document);
    ExportPreparation(const ExportPreparation&) = delete;
    ExportPreparation& operator=(const ExportPreparation&) = delete;

    // Starts counting the failures of a build afresh.
    void beginBuild();
    // Whether the generated site is what a build would make of the site as
    // it is now, as the last build recorded it (BuildLedger): then no build
    // is needed.
    // With a look at the site folder taken just before (SiteBuildRecord::Look),
    // from what it found.
    bool siteIsUpToDate();
    bool siteIsUpToDate(SiteBuildRecord::Look& look);
    // Starts a build of the whole site: counts failures afresh and sets the
    // last build aside (GeneratedSiteFolder), where each output whose inputs
    // did not change since is taken over from rather than made again
    // (BuildLedger); copySiteFiles follows, before the site's scripts run.
    // With a look at the site folder, the build starts from what it found
    // (the one given to siteIsUpToDate just before: the site is looked at once).
    void beginFreshBuild();
    void beginFreshBuild(const SiteBuildRecord::Look& look);
    // The names of the site folder no build reads (for a look taken ahead).
    const QStringList& notInputs() const { return _ledger.notInputs(); }
    // Makes "homepage" anew as a copy of "files" (with its folders
    // "pictures" and "bitmaps"; always made, even without "files"), so that
    // after the build it holds only what this build made and the user's own
    // files. A build's scripts are queued before it, so that the copy is
    // made while they wait for their first turn.
    void copySiteFiles();
    // Ends a build: makes sure "index.html" exists (a copy of the default
    // page unless a page has that name), puts the new build in place of the
    // last one (a file with the same bytes stays the file it was), writes the
    // generated site to the disk and answers whether it may be published
    // (buildMayBePublished); a build that may be is recorded, with the
    // inputs of each of its outputs: its records, and the states it left
    // (BuiltSiteStates), are worked out now and written on a thread of
    // their own (BuildLedger::finishBuild). A build a listing follows
    // begins that listing as the site is in place, while the records are
    // worked out (MyDocument::listGeneratedSiteAhead).
    bool finishBuild(bool listedAfter = false);
    // Waits until the records of the last build are written (on any
    // thread): whatever reads, copies or removes them waits first.
    void waitForRecords() const { _ledger.waitForRecords(); }
    // A build that was cancelled or stopped before it ended: its outputs are not recorded.
    void abandonBuild();
    // The files of the generated site (names below "homepage") the last
    // build put there anew, as the walk that forced them to the disk met
    // them: files no listing has seen yet. Handed over once, to the listing
    // that follows (see lq::readWithCache); empty after.
    QSet<QString> takeRewritten() { return std::exchange(_rewritten, {}); }
    // The entries of "homepage" at any depth, for the look a build begins
    // with (SiteBuildRecord::Look::generated; *listedAt: the time on the
    // file system's clock before the oldest of them was listed). After a
    // build of this session they are taken from what that build left
    // there, its files unlooked at: only the folders are looked at, and a
    // folder changed since that build (an entry added, removed, renamed or
    // replaced), or changed within a step of the clock before it was
    // listed, is listed anew. A file changed in place since shows in the
    // listing that follows (takeListingChecks). A new session's first
    // build starts so from what the last build kept (BuiltSiteStates).
    // Otherwise the whole of "homepage" is listed.
    std::optional<QList<lq::ConfinedFolder::Entry>> generatedEntries(const std::shared_ptr<lq::ConfinedFolder>& site, qint64* listedAt);
    // What the listing that follows a build (or a site found up to date) is
    // handed, once: the files the build put there anew (takeRewritten), and
    // the states of the others as the build holds them, with the time it
    // looked (lq::BuiltStates), when they were not all looked at.
    struct ListingChecks {
        QSet<QString> rewritten;
        std::optional<lq::BuiltStates> built;
        // Of the files put there anew, those whose bytes the build wrote
        // itself (BuildOutputs::writtenDigests), in the state it left them in.
        QHash<QString, lq::WrittenDigest> written;
    };
    ListingChecks takeListingChecks();
    // The listing found files of the generated site changed before the
    // build began, by someone else: nothing of what the build holds of it
    // is trusted any more, so the next build looks at every file.
    void distrustGeneratedSite() { _built.reset(); }
    // What is current in the builds of the site, and what the last build
    // made and took over from the build before it.
    BuildLedger& ledger() { return _ledger; }
    const BuildLedger& ledger() const { return _ledger; }
    const BuildOutputs& outputs() const { return _ledger.outputs(); }
    BuildOutputs& outputs() { return _ledger.outputs(); }
    // Whether the site just built may go to the server: not after any step of
    // the build failed (a page or picture that could not be written). Then
    // the Activity log and the document's lastError say that the export
    // stopped and why.
    bool buildMayBePublished();

private:
    // Tells the failure in the Activity log and counts it against the build.
    void failBuildWith(const QString& why);
    void noteBuildFailure(const QString& what)
    {
        if (_buildFailures++ == 0)
            _firstBuildFailure = what;
    }

    MyDocument& _document;
    std::shared_ptr<const BuildRecordSeal> _seal;
    BuildLedger _ledger;
    // The user's files as the walk that began the build listed them, for their copy.
    std::optional<QList<lq::ConfinedFolder::Entry>> _userFiles;
    // The last build as it was listed when it went aside, for putting the
    // new one in its place.
    std::optional<QList<lq::ConfinedFolder::Entry>> _lastBuildListed;
    qint64 _lastBuildListedAt = 0;
    // Set as a fresh build starts, before it writes anything; the end of the
    // build forces its files to the disk through it.
    lq::ConfinedFolder::WriteWatch _writes;
    // While the build's steps run, the folders they ask about stay open
    // (every move through the gateway, putting the build in place first of
    // all, drops them).
    std::optional<lq::ConfinedFolder::FolderLookups> _lookups;
    int _buildFailures = 0;
    QString _firstBuildFailure;
    QSet<QString> _rewritten;
    QHash<QString, lq::WrittenDigest> _written;
    // What the last build left in "homepage" of the site folder, as the
    // walk that forced it to the disk listed it (with "homepage" itself),
    // and when (before that walk).
    struct Built {
        std::weak_ptr<lq::ConfinedFolder> site;
        BuiltSiteStates states;
    };
    std::optional<Built> _built;
    // The site folder whose kept states were read, once a session.
    std::weak_ptr<lq::ConfinedFolder> _statesReadFrom;
    // When the look a build began with was taken.
    qint64 _lookedAt = 0;
};
