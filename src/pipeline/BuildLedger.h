#pragma once

#include "pipeline/BuildOutputs.h"
#include "pipeline/PageScript.h"
#include "pipeline/SiteBuildRecord.h"
#include "pipeline/WrittenPages.h"
#include "platform/ConfinedFolder.h"
#include "platform/OrderedWriter.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BuildRecordSeal;
class DocumentBase;
class XmlSite;
class XmlTheme;

// What is current in a build of the site, answered in one place.
//
// A build is made from the trees in memory (the site, its theme, its feed
// settings), the files of the site folder and the run (the program, its own
// files, the settings pictures depend on). The ledger digests the trees once
// for each state of the document it is asked about, with one digest of the
// theme (see Trees), and answers from its records, each a part of it that
// owns its own state:
// - whether the generated site as a whole is what the site makes now
//   (SiteBuildRecord, "homepage.build"): then no build is made at all;
// - whether a step's outputs (a page file, a slide, a thumbnail, a web
//   image, a copy of a user's file) can be taken over from the last build
//   (BuildOutputs, "homepage.outputs");
// - whether a page's script can be queued as an earlier build wrote it
//   instead of being written again (WrittenPages: kept in memory, and stored
//   in "homepage.scripts" for the sessions to come).
// It also decides, once for all of them, whether the trees a build began
// with held until it ended: a build during which they changed (an edit
// between two time slices) records no site and keeps no script it wrote.
//
// The records a build leaves are worked out as it ends, and forced onto the
// disk on a thread of their own while whoever waited for the build goes on;
// whatever reads, drops or replaces them next (a look at the site folder,
// the next build, a build abandoned, the ledger's end) waits for them first
// (waitForRecords), so none lands after the next build dropped it.
class BuildLedger {
public:
    // The digests of the trees a build is made from. The theme's leaves out
    // what writing pages adds to it without changing any page, and what a
    // save after a build keeps of it: the font records with the defaults of
    // a record a box adds when a page's text asks for one by name (having
    // such a record or not, a box shows the same), the width a menu whose
    // items lie across took in its last layout (which its XML gives, and a
    // save keeps as the width it holds), and the width each template's last
    // layout left (a page lays itself and its menus out before anything
    // reads them). So a site that was built, saved and opened again, and one
    // built twice, have the same digests.
    struct Trees {
        QByteArray site;
        QByteArray theme;
        // The widths the theme's menus whose items lie across hold, which
        // the theme's digest leaves out: a page's script notes them
        // (lq::PageScript::MenuWidth).
        QByteArray menus;
        QByteArray feed;
        // The site but the pages' text, watermark and photos, which only the
        // page itself shows: the navigation, the neighbours, a group's
        // pictures, the home page's parts.
        QByteArray outline;
        bool operator==(const Trees&) const = default;
    };

    // `notInputs`: the names below the site folder (each with everything
    // below it) that no build reads besides the ledger's own records: the
    // generated site and the builds waiting aside, the records of
    // publications, the lock, the snapshots. `seal`: how the page scripts
    // kept for the sessions to come are sealed (without one they are kept in
    // memory only).
    BuildLedger(DocumentBase& document, QStringList notInputs, std::shared_ptr<const BuildRecordSeal> seal = nullptr);
    ~BuildLedger();
    BuildLedger(const BuildLedger&) = delete;
    BuildLedger& operator=(const BuildLedger&) = delete;

    // --- The whole site ---------------------------------------------------------------
    // A look at the site folder for the two calls below (SiteBuildRecord::Look),
    // now. Its entries a build reads may be taken ahead, on any thread
    // (SiteBuildRecord::inputEntries with the names notInputs gives).
    SiteBuildRecord::Look look() const
    {
        waitForRecords();
        return _record.look();
    }
    const QStringList& notInputs() const { return _record.notInputs(); }
    // Whether "homepage" is exactly what the last recorded build made from
    // what the site holds now (as the look found it).
    bool siteIsCurrent();
    bool siteIsCurrent(SiteBuildRecord::Look& look);
    // Before a build makes the site: drops the record of the whole site and
    // notes what the build starts from (the site as the look found it).
    // False (and why) when the record could not go. *userFiles: the entries
    // of "files" at any depth, as the look found them
    // (SiteBuildRecord::beginBuild).
    bool beginBuild(QString* error = nullptr, std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles = nullptr);
    bool beginBuild(const SiteBuildRecord::Look& look, QString* error = nullptr,
        std::optional<QList<lq::ConfinedFolder::Entry>>* userFiles = nullptr);
    // Once the last build waits aside in `lastBuild` (a name below the site
    // folder): its outputs may be taken over (BuildOutputs::begin, with the
    // listing of that folder when the caller has one).
    void takeLastBuild(const QString& lastBuild, const std::optional<QList<lq::ConfinedFolder::Entry>>& lastBuildEntries = std::nullopt);
    // A file of the site folder that follows the build's records, which
    // names them: written on their thread once both are, told whether the
    // site's record was written; false (and why) when it is not written,
    // which is logged after `failure`.
    struct Beside {
        std::function<bool(lq::ConfinedFolder& site, bool siteRecorded, QString* error)> write;
        QString failure;
    };
    // Told the bytes of the site's record as the build ends (nothing when
    // the site is not recorded): the file to follow the records, if any.
    using BesideRecords = std::function<Beside(const std::optional<QByteArray>& siteRecord)>;
    // Once the build is put in place ("temp", where it was made, holds
    // nothing more of it): the record's look at "temp" begins on a thread
    // of its own while the site is forced onto the disk
    // (SiteBuildRecord::lookAtTempAhead), for a build whose trees held.
    void lookAtTempAhead();
    // After a build that may be published is in place and on the disk, with
    // the listing of "homepage" as it is now (nothing when it could not be
    // listed): records the site, keeps the scripts of the pages and records
    // the outputs, each as far as the build allows. What the records say
    // is worked out now; they are written, whole, forced onto the disk and
    // through the gateway, on the records' thread: the site's, then the
    // outputs', then what `beside` answers, which is written only once the
    // outputs' record was. A record that could not be written is logged
    // there (the next build then makes what it would have let be taken
    // over).
    void finishBuild(const std::optional<QList<lq::ConfinedFolder::Entry>>& generated, const BesideRecords& beside = {});
    // Waits until the records of the last build are written (on any thread).
    void waitForRecords() const { _recordWrites.finish(); }
    // Runs on the records' thread before it writes a build's records (tests
    // hold them there, as a slow disk would); nothing: none.
    void setBeforeRecordWrites(std::function<void()> before) { _recordWrites.setBeforeWork(std::move(before)); }
    // The build ended without a record (cancelled, failed, stopped).
    void abandonBuild();
    bool isBuilding() const { return _outputs.isBuilding(); }

    // --- Each output ------------------------------------------------------------------
    BuildOutputs& outputs() { return _outputs; }
    const BuildOutputs& outputs() const { return _outputs; }

    // --- Each page's script -----------------------------------------------------------
    // The digest of the page's inputs now, or "" for a page that cannot be
    // written (no page, or no template), or in a build whose trees changed.
    // `fresh` works the trees out again when the document changed since they
    // were last worked out (for a script about to be reused).
    QByteArray pageInputs(XmlSite& site, const QString& page, const QString& sheet, bool fresh);
    // Whether a script of the page is kept in this session.
    bool knowsPage(const QString& page) const { return _pages.kept(page) != nullptr; }
    // Whether the page's script is likely to be reused when its step runs:
    // one is kept that was written from the page's tree and template as they
    // are, in a build that began with the same trees as this one, or one is
    // stored for the page's inputs now; and its files can be taken over.
    bool mayReuse(XmlSite& site, const QString& page, const QString& sheet);
    // The script an earlier build wrote for the page from the same inputs,
    // whose page files can all be taken over from the last build; its font
    // records (see noteWritten) are added to the theme where it lacks them.
    // Nothing when there is none.
    std::optional<lq::PageScript> reusableScript(XmlSite& site, const QString& page, const QByteArray& inputs);
    // How many elements the theme holds, to be given to noteWritten.
    std::size_t themeElements(XmlSite& site) const;
    // The page's script was written now from the inputs, on this thread
    // with `themeElementsBefore` elements in the theme before: the notes
    // where its page files' steps are to note what they make their files
    // from (none when the script is not kept).
    lq::PageFileNotes noteWritten(XmlSite& site, const QString& page, const QByteArray& inputs, const lq::PageScript& script,
        std::optional<std::size_t> themeElementsBefore = std::nullopt);
    // Of this build (or the last): how many pages' scripts were reused, and
    // the pages whose script was written.
    int pagesReused() const { return _pages.reused(); }
    const QStringList& pagesWritten() const { return _pages.written(); }

    // The names of the ledger's records below the site folder.
    static QStringList recordNames();

private:
    // The digest of what every output depends on besides the site: the
    // program and its own files, the site's folder, the run's settings.
    QByteArray runDigest() const;
    // The trees as they are now (worked out again only when the document
    // changed since).
    const Trees& trees();
    // The digest of the whole site's trees with the run.
    static QByteArray wholeDigest(const QByteArray& run, const Trees& trees);
    // The digest of the state on disk of the theme's pictures.
    QByteArray themePictures() const;
    // The digest of what every page's script is written from besides the
    // page's own: the theme, the feed, the outline, the theme's pictures.
    QByteArray commonDigest(const Trees& trees) const;
    // With `fresh`, works the trees out again (when the document changed
    // since) and notes when what every page is written from moved from the
    // build's start; false once it did.
    bool treesHeld(bool fresh);
    // The digest of the page's tree and template, or "" when there is no such page.
    QByteArray treeOf(const QString& page, const QString& sheet) const;
    // The digest a page's script is kept under.
    QByteArray pageDigest(const QByteArray& common, const QByteArray& own) const;
    // Keeps the script stored for a page of those inputs, when there is one
    // that still fits, for the page's step; a page whose inputs found none
    // is not looked for again in the build.
    bool keepStored(const QString& page, const QByteArray& inputs);
    // Whether the script is what writing its page gives with the widths
    // the theme's menus hold now, and every page file of it can be taken over now.
    bool stillFits(const lq::PageScript& script) const;

    DocumentBase& _document;
    SiteBuildRecord _record;
    BuildOutputs _outputs;
    WrittenPages _pages;
    std::shared_ptr<const BuildRecordSeal> _seal;

    // The trees as last worked out, with what the document was then.
    struct Seen {
        std::optional<quint64> changes;
        const void* site = nullptr;
        const void* theme = nullptr;
        QString folder;
        bool operator==(const Seen&) const = default;
    };
    std::optional<Trees> _trees;
    Seen _treesSeen;

    // The build under way: its run's digest, the trees it began with, the
    // digest of what every page is written from then, and whether that moved
    // since.
    QByteArray _run;
    std::optional<Trees> _start;
    QByteArray _startCommon;
    bool _commonMoved = false;
    // Each page's own inputs, and its tree's digest, as last worked out in this build.
    QHash<QString, std::pair<QByteArray, QByteArray>> _own;
    // The inputs of each page no stored script was found for in this build.
    QHash<QString, QByteArray> _notStored;
    // Each page's tree as treeOf last worked it out in this build, with its
    // template and the document's changes then.
    struct Tree {
        struct Changes {
            quint64 seen = 0;
            quint64 revision = 0;
            const void* site = nullptr;
            const void* theme = nullptr;
            QString folder;
            bool operator==(const Changes&) const = default;
        };
        QString sheet;
        Changes changes;
        QByteArray digest;
    };
    mutable QHash<QString, Tree> _treesOf;
    // The document's changes as they stand, for the trees worked out now;
    // nothing when the document does not count them.
    std::optional<Tree::Changes> treeChanges() const;

    // The records' writing, one build's after another's (last, so that it
    // ends first: it holds nothing of the ledger).
    mutable lq::OrderedWriter _recordWrites;
};
