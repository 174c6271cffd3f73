#pragma once

#include "pipeline/PageScripts.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class BuildOutputs;
class DocumentBase;
class XmlSite;
class XmlTheme;

// The scripts the builds of this session wrote for the site's pages, each
// with the digest of everything its text was written from, so that a build
// queues the script of a page whose inputs did not change instead of writing
// it again. The steps of a script queued again run as they always do: each
// takes over the outputs it made from the same inputs at the last build or
// makes them anew (BuildOutputs); but of its page files only the digest each
// was made from is kept, not their text (a page's menu of every page makes
// it large), so their steps can only take over the last build's files: a
// script is reused only while every one of them can be taken over.
//
// A page's script is written from the page's own tree, the pictures its
// photos read (their state on disk), its template, the whole theme (but the
// width the last layout left in each template, which no page reads before
// laying itself out), the feed, the run (BuildOutputs) and the outline of
// the site: every element of the site but the pages' text, watermark and
// photos, which only the page itself shows (the navigation, the neighbours,
// a group's pictures and the home page's parts are all in the outline).
//
// Writing a page may add to the theme: a text box adds the font record a
// page's text asks for, with its defaults, when it has none, and a menu's
// XML gives the width its items took when it was last laid out. Neither
// changes a page (a box reads such a record only by asking for it by name,
// which adds the same record; a page lays its menu out before reading it),
// so the builds also compare the theme without those records and widths
// (the steady digest). A script is kept only from a build in whose whole
// course the outline, the theme and the feed stayed what they were when it
// began but for those, so that each script is what writing its page from
// the inputs at the build's end gives; and it is kept under those inputs,
// the records the build added included, so that a script reused is always
// written from a theme that holds every record writing it adds. A build
// during which they changed otherwise (by an edit between two time slices)
// reuses no script from the moment it is seen, and keeps none of those it
// wrote. Kept in memory only: the first build of a session writes every
// page.
class WrittenPages {
public:
    // Starts a build whose outputs depend on the run's digest.
    void begin(const QByteArray& run);
    // The build ended whole: the scripts it wrote are kept for the builds
    // to come (see above) and those of the pages it no longer has go.
    void finish(DocumentBase* document);
    // The build ended otherwise: the scripts are kept as they were.
    void abandon();

    // The digest of the page's inputs now, or "" for a page that cannot be
    // written (no page, or no template), or in a build whose inputs changed.
    // `fresh` works the site's outline out again when the document changed
    // since it was last worked out (for a script about to be reused).
    QByteArray inputs(XmlSite& site, const QString& page, const QString& sheet, bool fresh);
    // Whether a script of the page is kept at all.
    bool knows(const QString& page) const { return _kept.contains(page); }
    // Whether a script of the page was written from the inputs, and the
    // files it made can be taken over in the build of `outputs`.
    bool canReuse(const QString& page, const QByteArray& inputs, const BuildOutputs& outputs) const;
    // Whether the page's script is likely to be reused when its step runs:
    // one is kept that was written from the page's tree and template as they
    // are, in a build that began with the theme, the feed and the outline as
    // this one did, and its files can be taken over. The state of the
    // photos' pictures on disk is looked at only by `inputs`, which decides.
    bool mayReuse(XmlSite& site, const QString& page, const QString& sheet, const BuildOutputs& outputs);
    // The script written for the page from the same inputs, its page files
    // taken over from the last build (see canReuse), or nothing.
    std::optional<lq::PageScript> writtenBefore(const QString& page, const QByteArray& inputs, const BuildOutputs& outputs);
    // The page's script was written now from the inputs: the notes where its
    // page files' steps are to note what they make their files from (none
    // when the script is not kept).
    lq::PageFileNotes noteWritten(const QString& page, const QByteArray& inputs, const lq::PageScript& script);

    // The theme's XML without the width each template's last layout left:
    // a page lays itself out before anything reads it, so no output
    // depends on it.
    static QString themeText(XmlTheme& theme);

    // Of this build (or the last): how many pages' scripts were reused, and
    // the pages whose script was written.
    int reused() const { return _reused; }
    const QStringList& written() const { return _written; }

private:
    // A script kept: its page files without their text, each with the
    // digest it was made from (a page's menu makes a page file large).
    struct Written {
        QByteArray inputs;
        // The digest of the page's own inputs (its tree, template, photos),
        // and of its tree and template alone.
        QByteArray own;
        QByteArray tree;
        // The digest of the theme, the feed and the outline `inputs` holds.
        QByteArray common;
        lq::PageScript script;
        // While the build that wrote the script runs: where its page files'
        // steps note what they made their files from.
        lq::PageFileNotes notes;
        // Taken from the last build rather than written in this one.
        bool reused = false;
        // Takes the notes into the script; false when a page file was not made.
        bool settle();
    };
    // The digest of the theme, the feed and the site's outline, and the same
    // but for the records of the defaults a box adds on first use.
    struct Common {
        QByteArray whole;
        QByteArray steady;
    };
    static Common commonDigest(DocumentBase& document);
    bool refreshCommon(DocumentBase& document);
    // The digest a page's script is kept under.
    QByteArray inputsOf(const QByteArray& common, const QByteArray& own) const;
    // The digest of the page's tree and template, or "" when there is no such page.
    QByteArray treeOf(const QString& page, const QString& sheet) const;

    QByteArray _run;
    bool _building = false;
    // The digests when the build began, and the document's count of changes
    // when they were last worked out.
    Common _start;
    std::optional<quint64> _commonSeen;
    bool _changed = false;
    // Each page's own inputs, and its tree's digest, as last worked out in this build.
    QHash<QString, std::pair<QByteArray, QByteArray>> _own;
    QHash<QString, Written> _kept;
    QHash<QString, Written> _next;
    int _reused = 0;
    QStringList _written;
};
