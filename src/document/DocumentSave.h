#pragma once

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

class ThemeArchive;

// One save of a site's document files, in two parts. What the window's
// thread takes of the document (the four trees' texts, the theme pictures
// its theme uses, the time that names the snapshot) is given whole; the
// writing touches no element and runs on whatever thread calls write():
// the texts turned to bytes and told from what the files hold (without
// reading a file back where this session knows what it holds), then the
// files whose bytes change and the save's snapshot staged and moved into
// place in one change (SiteJournal), all through the site folder's gateway.
// A kill at any moment leaves the files of before the save or of after it.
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

    struct Inputs {
        // The site folder's gateway, and the folder as the save was asked for it.
        std::shared_ptr<lq::ConfinedFolder> folder;
        QString path;
        // The texts of the site, its theme, its destination and its feed.
        std::array<QString, fileCount> texts;
        KnownFiles known;
        QString comment;
        // The theme pictures the theme uses now (by name without extension).
        QStringList usedBitmaps;
        // The time that names the snapshot.
        QDateTime now;
        // A theme whose pictures and files come in with the save (a save
        // that writes on the caller's thread only).
        const ThemeArchive* bringing = nullptr;
        // The files were forced onto the disk by this session: one that
        // holds its bytes stays as it is.
        bool keepsUnchanged = false;
        // The newest version holds what the saved files hold (after an
        // open, before any save); otherwise `versionedTexts` is what it holds.
        bool versionIsSaved = false;
        QByteArray versionedTexts;
        // A version only when the texts differ from the newest one's, and
        // the site was edited since.
        bool versionOnlyIfChanged = false;
        bool edited = true;
        // What the window's thread found refused (a folder of the document
        // that is a link), told once the save is written.
        QStringList refused;
    };

    struct Outcome {
        bool saved = false;
        // Why the save failed.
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
        // What the writing logged, for the thread that takes the outcome.
        QStringList logged;
    };

    explicit DocumentSave(Inputs inputs);

    // Writes the save. Touches no element: any thread. Once it ends,
    // written() is ready.
    void write();
    const Inputs& inputs() const { return _inputs; }
    const Outcome& outcome() const { return _outcome; }
    std::shared_future<void> written() const { return _written; }

    // A digest of the site's and the theme's texts, to tell one version from another.
    static QByteArray textsDigest(const QByteArray& site, const QByteArray& theme);

private:
    void fail(const QString& why);

    void writeFiles();

    Inputs _inputs;
    Outcome _outcome;
    std::promise<void> _writing;
    std::shared_future<void> _written;
};
