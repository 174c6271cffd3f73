#pragma once

#include "platform/ConfinedFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <future>
#include <optional>

class DocumentBase;

// What the generated site was last made from, kept in "homepage.build" of
// the site folder, so that a build of a site that did not change since is
// not made again. Part of the build's ledger (BuildLedger), which gives it
// the digest of the trees in memory a build is made from.
//
// The record holds two digests: one of everything the build reads (that
// digest of the trees, and the state on disk of every file of the site
// folder but those a build does not read: the generated site, the records of
// builds and publications, the snapshots, the lock and the saved copies of
// the trees; name, kind, size, permissions, times, inode), and one of the
// state on disk of every file of "homepage" as the build left it. A build is
// left out only when both are what they are now: any change of an input, and
// any change of a generated file (by another program, or a build that was
// stopped), makes the whole site again.
//
// The record goes before a build changes anything and is written (whole,
// through the site folder's gateway) only after a build that may be
// published is in place and on the disk; a build stopped or killed midway
// leaves no record, so the next build makes everything. A build during
// which the trees changed (an edit between two time slices) is not recorded
// either; a file of the site written meanwhile is recorded in the state it
// had as the build began, which it no longer has.
class SiteBuildRecord {
public:
    // What one look at the site folder found, each entry with its state on
    // disk: every entry a build reads (names below the site folder, sorted
    // by name; nothing when the folder cannot be listed), and every entry
    // of "homepage" at any depth (names below it; nothing when it is no
    // folder or cannot be listed). It holds no element: it may be taken on
    // any thread, ahead of the build it is given to.
    struct Look {
        std::optional<QList<lq::ConfinedFolder::Entry>> inputs;
        std::optional<QList<lq::ConfinedFolder::Entry>> generated;
        // The time on the file system's clock (nanoseconds since the epoch)
        // just before "homepage" was listed.
        qint64 generatedListedAt = 0;
        // The digest of the run (the program and its own files, BuildLedger)
        // as the look was used first, for whoever uses it next.
        QByteArray run;
    };

    // `notInputs`: the names below the site folder (each with everything
    // below it) that no build reads.
    SiteBuildRecord(DocumentBase& document, QStringList notInputs);
    SiteBuildRecord(const SiteBuildRecord&) = delete;
    SiteBuildRecord& operator=(const SiteBuildRecord&) = delete;

    // Looks at the site folder now.
    Look look() const;
    // The two halves of a look at the site folder given: the entries a
    // build reads (`notInputs`: the names no build reads, as the record's
    // own are), and those of "homepage".
    static std::optional<QList<lq::ConfinedFolder::Entry>> inputEntries(const lq::ConfinedFolder& site, const QStringList& notInputs);
    // *listedAt: the time on the file system's clock just before the listing.
    static std::optional<QList<lq::ConfinedFolder::Entry>> generatedEntries(const lq::ConfinedFolder& site, qint64* listedAt = nullptr);
    // The names the record's look leaves out.
    const QStringList& notInputs() const { return _notInputs; }

    // Whether "homepage" is exactly what the last recorded build made from
    // what the site holds now, `trees` being the digest of its trees now;
    // with a look, from what it found.
    bool showsCurrentSite(const QByteArray& trees);
    bool showsCurrentSite(const QByteArray& trees, const Look& look);
    // Before a build makes the site from the trees of that digest: drops the
    // record and notes what the build starts from (what the look found, or
    // the site as it is now). False (and why) when the record could not go.
    // *userFiles: the entries of the folder "files" at any depth (names
    // below it, in their order, with their state), as the look found them;
    // nothing when it is no folder it entered.
    bool beginBuild(const QByteArray& trees, QString* error = nullptr,
        std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles = nullptr);
    bool beginBuild(const QByteArray& trees, const Look& look, QString* error = nullptr,
        std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles = nullptr);
    // After a build that may be published is in place and on the disk:
    // records it, when the trees it was made from are still those it began
    // with (`treesHeld`). The record holds the state every file the build
    // reads had as it began (a file changed since then has another state
    // now, so the next build sees the change and makes the site again),
    // with "temp" as the build left it (pictures derived from the site's,
    // which the build writes). `generated` is every entry of "homepage" at
    // any depth as it is now, with its state on disk (names below it, in
    // any order), listed once for whoever records the build; nothing when
    // it could not be listed.
    void recordBuild(bool treesHeld, const std::optional<QList<lq::ConfinedFolder::Entry>>& generated);
    // Once the build wrote all it writes to "temp" and was put in place
    // from there: looks at "temp" on a thread of its own, a look recordText
    // then takes instead of one of its own.
    void lookAtTempAhead();
    // The same, worked out now but not written: the record's bytes, to be
    // written by writeRecord (on any thread, before anything else reads,
    // drops or replaces the record); nothing when the build is not recorded.
    std::optional<QByteArray> recordText(bool treesHeld, const std::optional<QList<lq::ConfinedFolder::Entry>>& generated);
    // Writes the record's bytes recordText gave, whole, forced onto the
    // disk and through the gateway; a failure is logged (the next build
    // then makes the whole site again). False when it was not written.
    static bool writeRecord(lq::ConfinedFolder& site, const QByteArray& record);
    // The build ended without a record.
    void abandon();

    // The name of the record below the site folder.
    static QString fileName();

private:
    // The digest of the state on disk of the site's own files, from the
    // look's entries: without the "temp" folder (pictures derived from the
    // site's, which a build may write again) and with it. Empty when the
    // site folder could not be listed.
    struct FilesDigests {
        QByteArray withoutTemp;
        QByteArray withTemp;
    };
    static FilesDigests inputFilesDigests(const std::optional<QList<lq::ConfinedFolder::Entry>>& inputs);
    // The digest of the state on disk of every file of "homepage", as listed.
    static QByteArray generatedDigest(const std::optional<QList<lq::ConfinedFolder::Entry>>& generated);
    // The digest of the trees and the site's files (with "temp").
    static QByteArray inputsDigest(const QByteArray& trees, const QByteArray& files);

    // "temp" and every entry below it that a build reads, each with its
    // state (none when there is no "temp"); nothing when the gateway refused it.
    static std::optional<QList<lq::ConfinedFolder::Entry>> tempEntries(const lq::ConfinedFolder& site, const QStringList& notInputs);

    DocumentBase& _document;
    QStringList _notInputs;
    // The look at "temp" taken ahead for the record (lookAtTempAhead).
    std::future<std::optional<QList<lq::ConfinedFolder::Entry>>> _tempAhead;
    QByteArray _startTrees;
    QByteArray _startFiles;
    // The entries the build began with, but "temp" and what is below it.
    QList<lq::ConfinedFolder::Entry> _startEntries;
};
