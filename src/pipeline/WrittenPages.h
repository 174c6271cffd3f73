#pragma once

#include "pipeline/PageScript.h"
#include "platform/ConfinedFolder.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BuildRecordSeal;
class XmlAlbum;
class XmlTheme;

// The scripts earlier builds wrote for the site's pages, each under the
// digest of everything its text was written from (worked out by the
// BuildLedger), so that a build queues the script of a page whose inputs did
// not change instead of writing it again. The steps of a script queued again
// run as they always do: each takes over the outputs it made from the same
// inputs at the last build or makes them anew (BuildOutputs); but of its
// page files only the digest each was made from is kept, not their text (a
// page's menu of every page makes it large), so their steps can only take
// over the last build's files: a script is reused only while every one of
// them can be taken over.
//
// The scripts the builds of this session wrote or reused are kept in memory
// by their page. Those kept at the end of a build are also stored in the
// folder "homepage.scripts" of the site folder, for the sessions to come
// (see the job's own file, WrittenPagesStored.cpp): one file a script, named
// by the digest of its inputs, sealed under the user's key together with
// that name, and written whole; the elements a script names by UUID (which
// the program draws anew in every session) are stored by their place in the
// page or in the theme, which the inputs fix. A stored script that is not
// whole, not sealed by this user's program under its name, or whose elements
// cannot be found as they were, is not used.
//
// Writing a page may add font records with their defaults to the theme (a
// text box adds the record a page's text asks for by name when it has none);
// no page changes with them, and the inputs leave them out. The records a
// page's writing added are kept with its script and added again where the
// theme lacks them when the script is reused, so that the document gains
// what writing the page would add.
class WrittenPages {
public:
    // A font record a page's writing added: the box (its place in the theme)
    // and the record's name.
    struct FontRecord {
        QString box;
        QString name;
        bool operator==(const FontRecord&) const = default;
    };
    // A script kept: its page files without their text, each with the
    // digest it was made from.
    struct Written {
        QByteArray inputs;
        // The digest of the page's own inputs (its tree, template, photos),
        // and of its tree and template alone.
        QByteArray own;
        QByteArray tree;
        // The digest of the trees every page is written from that `inputs` holds.
        QByteArray common;
        lq::PageScript script;
        std::vector<FontRecord> records;
        // While the build that wrote the script runs: where its page files'
        // steps note what they made their files from.
        lq::PageFileNotes notes;
        // Taken from an earlier build rather than written in this one.
        bool reused = false;
        // Takes the notes into the script; false when a page file was not made.
        bool settle();
    };

    WrittenPages();
    ~WrittenPages();
    WrittenPages(const WrittenPages&) = delete;
    WrittenPages& operator=(const WrittenPages&) = delete;

    // Starts a build of the site in the folder; scripts are stored when
    // there is a seal.
    void begin(std::shared_ptr<lq::ConfinedFolder> site, std::shared_ptr<const BuildRecordSeal> seal);
    // The build ended whole. With `keep` (nothing the scripts are written
    // from changed while it ran), the scripts it wrote and reused are kept
    // for the builds to come, in memory and stored, and those of the pages
    // it no longer has go; otherwise those kept before stay.
    // `treeNow` answers the digest of a page's tree as it is now (see
    // Written::tree): a script is stored only while its page is as it was
    // written.
    void finish(bool keep, XmlTheme* theme, const std::function<QByteArray(const QString& page)>& treeNow);
    // The build ended otherwise: the scripts are kept as they were.
    void abandon();

    // The script kept in this session for the page, or nothing.
    const Written* kept(const QString& page) const;
    // The script stored for a page of those inputs, naming the elements of
    // `page` and `theme` as they are now, or nothing.
    std::optional<Written> stored(const QByteArray& inputs, XmlAlbum& page, XmlTheme& theme);
    // Whether any script is stored at all.
    bool anyStored() { return _site && _seal && !storedNames().isEmpty(); }
    // Keeps the script (one found stored) as this session's for the page.
    void keep(const QString& page, Written written);
    // The page's script kept in this session is queued again in this build.
    void noteReused(const QString& page);
    // The page's script was written now: the notes where its page files'
    // steps are to note what they make their files from (none when it is
    // not kept).
    lq::PageFileNotes noteWritten(const QString& page, Written written);

    // Of this build (or the last): how many pages' scripts were reused, and
    // the pages whose script was written.
    int reused() const { return _reused; }
    const QStringList& written() const { return _written; }

    // The folder of the stored scripts below the site folder.
    static QString folderName();

private:
    // The stored form of the script of the page: its text with what names
    // the page's and the theme's elements by place; nothing when it names
    // an element elsewhere.
    static std::optional<QByteArray> storedText(const Written& written, XmlAlbum& page, XmlTheme& theme);
    // The script of the stored text, naming the elements as they are now.
    static std::optional<Written> fromStoredText(const QByteArray& text, const QByteArray& inputs, XmlAlbum& page, XmlTheme& theme);
    // The name of the stored script of those inputs, below the site folder.
    static QString storedName(const QByteArray& inputs);
    // Stores the scripts kept that are not stored yet, and removes the others.
    void store(XmlTheme* theme, const std::function<QByteArray(const QString& page)>& treeNow);
    // The names of the stored scripts, listed once a session.
    const QSet<QString>& storedNames();

    QHash<QString, Written> _kept;
    QHash<QString, Written> _next;
    int _reused = 0;
    QStringList _written;
    bool _building = false;

    std::shared_ptr<lq::ConfinedFolder> _site;
    std::shared_ptr<const BuildRecordSeal> _seal;
    std::optional<QSet<QString>> _stored;
    // Where the scripts kept are sealed and written, and the others removed,
    // while the program goes on; waited for before the next build looks at them.
    QThreadPool _storing;
};
