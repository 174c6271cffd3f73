#pragma once

#include "platform/ConfinedFolder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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
// which an input changed (an edit between two time slices, a file of the
// site written meanwhile) is not recorded either.
class SiteBuildRecord {
public:
    // `notInputs`: the names below the site folder (each with everything
    // below it) that no build reads.
    SiteBuildRecord(DocumentBase& document, QStringList notInputs);
    SiteBuildRecord(const SiteBuildRecord&) = delete;
    SiteBuildRecord& operator=(const SiteBuildRecord&) = delete;

    // Whether "homepage" is exactly what the last recorded build made from
    // what the site holds now, `trees` being the digest of its trees now.
    bool showsCurrentSite(const QByteArray& trees);
    // Before a build makes the site from the trees of that digest: drops the
    // record and notes what the build starts from. False (and why) when the
    // record could not go.
    // *userFiles: the entries of the folder "files" at any depth (names
    // below it, in their order, with their state), as the walk of the
    // site's files found them; nothing when it is no folder it entered.
    bool beginBuild(const QByteArray& trees, QString* error = nullptr,
        std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles = nullptr);
    // After a build that may be published is in place and on the disk:
    // records it, when the trees it was made from are still those it began
    // with (`treesHeld`) and no file it reads changed while it ran.
    // `generated` is every entry of "homepage" at any depth as it is now,
    // with its state on disk (names below it, in any order), listed once for
    // whoever records the build; nothing when it could not be listed.
    void recordBuild(bool treesHeld, const std::optional<QList<lq::ConfinedFolder::Entry>>& generated);
    // The build ended without a record.
    void abandon();

    // The name of the record below the site folder.
    static QString fileName();

private:
    // The digests of the state on disk of the site's own files, from one
    // walk: without the "temp" folder (pictures derived from the site's,
    // which a build may write again) and with it. Empty when the site folder
    // cannot be listed.
    struct FilesDigests {
        QByteArray withoutTemp;
        QByteArray withTemp;
    };
    // With userFiles, the entries below "files" too (see beginBuild).
    FilesDigests inputFilesDigests(std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles = nullptr) const;
    bool isRead(const QString& name) const;
    // Every entry of "homepage" at any depth, with its state on disk, or
    // nothing when it is no folder or cannot be listed.
    std::optional<QList<lq::ConfinedFolder::Entry>> generatedEntries() const;
    // The digest of the state on disk of every file of "homepage", as listed.
    static QByteArray generatedDigest(const std::optional<QList<lq::ConfinedFolder::Entry>>& generated);
    // The digest of the trees and the site's files (with "temp").
    static QByteArray inputsDigest(const QByteArray& trees, const QByteArray& files);

    DocumentBase& _document;
    QStringList _notInputs;
    QByteArray _startTrees;
    QByteArray _startFiles;
};
