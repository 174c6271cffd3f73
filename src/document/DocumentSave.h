#pragma once

#include "model/site/PageTemplatePlaces.h"
#include "platform/ConfinedFolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <future>
#include <memory>
#include <optional>

class QTemporaryDir;
class ThemeArchive;

// One change of a site's document files, in two parts: every save (Save,
// Save As, Save with Comment, the save when closing, a theme's import, a new
// site, the save before a publication) and every revert is one. What the
// window's thread takes of the document (the four trees' texts, the theme
// pictures its theme uses, the time that names the snapshot) is given
// whole; the writing touches no element and runs on whatever thread calls
// write(): the folder made ready (its folders, their modes, a change a
// killed program left finished), for Save As the site copied into the new
// folder first, the texts turned to bytes and told from what the files
// hold (without reading a file back where this session knows what it
// holds), then the files whose bytes change, what comes in with the change
// (a theme's pictures and files, a version's theme pictures) and the
// save's snapshot staged and moved into place in one change (SiteJournal),
// all through the site folder's gateway. A kill at any moment leaves the
// files of before the change or of after it.
//
// Changes are written one after another: a change taken while the one
// before it is still being written takes what the session knows of the
// saved files from that one (knownAfter) once it is written.
class DocumentSave {
public:
    // The four document files, in the order of their texts.
    static constexpr int fileCount = 4;

    // What a document file holds as far as this session knows: the bytes
    // it last wrote there and the file's state on the disk then. While the
    // file is in that very state it holds those bytes.
    struct KnownFile {
        QByteArray bytes;
        lq::ConfinedFolder::Status status;
        bool known = false;
    };
    using KnownFiles = std::array<KnownFile, fileCount>;

    // What this session knows of the saved files, as each change leaves it.
    struct Known {
        // The folder whose document files `files` tells of.
        QString folder;
        KnownFiles files;
        // The folder whose four document files a change of this session
        // forced onto the disk: there, a save leaves a file whose bytes it
        // would not change as it is.
        QString durablySaved;
        // What the newest version holds of the site and its theme
        // (textsDigest), or "" while not known; after an open, before any
        // save, the saved files are what it holds.
        QByteArray versionedTexts;
        bool versionIsSavedFiles = false;
        // Whether the site as last saved or opened has its version: the
        // newest one holds it, but for what a build fills in by itself
        // (a template's measured width, a font record made on first use),
        // which is no edit. Not after a revert, nor after a save whose
        // version could not be made.
        bool savedHasVersion = false;
    };

    struct Inputs {
        // The gateway of the folder written to, and the folder's path.
        std::shared_ptr<lq::ConfinedFolder> folder;
        QString path;
        // Save As: the site folder copied into the new folder first (its
        // records and pictures with it; the lock, the document files and
        // links are left out). A copy that fails is taken away again.
        std::shared_ptr<lq::ConfinedFolder> copiedFrom;
        // The document folder as the change was asked for (a Save As writes
        // to another).
        QString documentFolder;
        // The texts of the site, its theme, its destination and its feed.
        std::array<QString, fileCount> texts;
        // Edits of the site's text made on the writing's thread before it
        // is written (the pages' template numbers once a theme replaced the
        // site's), in the order of the text.
        QList<PageTemplatePlaces::Edit> siteEdits;
        QString comment;
        // The theme pictures the theme uses now (by name without extension).
        QStringList usedBitmaps;
        // The time that names the snapshot.
        QDateTime now;
        // A theme whose pictures and files come in with the save (a theme's
        // import); the save makes a version in any case.
        std::shared_ptr<const ThemeArchive> bringing;
        // A revert: the private folder the version was unpacked into, and
        // the folder of its theme pictures there, which replace the site's
        // ("bitmaps2"); the change makes no version of its own.
        std::shared_ptr<const QTemporaryDir> reverting;
        QString versionPictures;
        // A version only when the texts differ from the newest one's, and
        // the site was edited since.
        bool versionOnlyIfChanged = false;
        // Whether the document was edited when the change was asked for.
        bool edited = true;
        // What the session knew of the saved files when the change was
        // asked for; a change written after another takes what that one
        // leaves instead.
        Known known;
        // The change asked for before this one and not yet written then:
        // this one is written after it.
        std::shared_ptr<const DocumentSave> after;
        // Written only when that one was (a theme's import after the save
        // that keeps the site as it was before it among the versions). A
        // change after one whose trees are taken back when it fails (see
        // Outcome::takenBack) is written only when that one was, in any case.
        bool onlyAfterWritten = false;
    };

    struct Outcome {
        bool saved = false;
        // Why the change failed.
        QString why;
        // The theme's files the site had already (a theme brought in).
        QStringList kept;
        // Whether the save was to make a version, and whether its snapshot was made (else why not).
        bool wanted = false;
        bool snapshot = false;
        QString snapshotWhy;
        // The digest of the site's and theme's texts saved, and what the
        // newest version held before this save.
        QByteArray versioned;
        QByteArray versionedBefore;
        // What the files hold once saved.
        KnownFiles files;
        // Folders of the document that are links, and (Save As) what the
        // copy left out: each is refused on its own and told once written.
        QStringList refused;
        QStringList linksLeftOut;
        // What the writing logged, for the thread that takes the outcome.
        QStringList logged;
        // The change was not written and the templates it was taken from are
        // taken back (a theme's import), or it was written after one such:
        // the changes written after it would write what the document no
        // longer holds, and fail too.
        bool takenBack = false;
    };

    explicit DocumentSave(Inputs inputs);

    // Writes the change, after the one it follows. Touches no element: any
    // thread. Once it ends, written() is ready.
    void write();
    const Inputs& inputs() const { return _inputs; }
    const Outcome& outcome() const { return _outcome; }
    std::shared_future<void> written() const { return _written; }
    // What the session knows of the saved files once this change is written.
    const Known& knownAfter() const { return _knownAfter; }
    // Whether the change makes the document folder another one (Save As).
    bool movesTheDocument() const { return _inputs.copiedFrom != nullptr; }

    // A digest of the site's and the theme's texts, to tell one version from another.
    static QByteArray textsDigest(const QByteArray& site, const QByteArray& theme);

private:
    void fail(const QString& why);

    // The folder made ready: a copy of the site for Save As, the folders a
    // save makes, the owner's modes, a change a killed program left.
    bool prepareFolder();
    bool copySite();
    void writeFiles();

    Inputs _inputs;
    Known _known;
    Outcome _outcome;
    Known _knownAfter;
    std::promise<void> _writing;
    std::shared_future<void> _written;
};
