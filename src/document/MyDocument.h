#pragma once

#include "document/DocumentSave.h"
#include "document/ExportPreparation.h"
#include "document/SiteLock.h"
#include "document/SiteText.h"
#include "pipeline/ProcessorQueue.h"
#include "model/core/DocumentBase.h"
#include "publish/PublishDestination.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class LayoutControllerBase;
class XmlAlbum;
class XmlLocation;
class XmlRSS;
class XmlSite;
class XmlStandAloneFiles;
class XmlTheme;
class SiteJournal;
class ThemeArchive;
namespace lq {
class ConfinedFolder;
}

// One open website: the document folder "<name>.lqxl" with its four element
// trees (site, theme, publishing destination, feed settings), the queue of
// processor scripts with its Activity log, and the dated snapshots in
// "revert". This is the document without its window: a window wraps it and
// shows what it keeps.
//
// The folder holds "site.xmlbase", "theme.xmlbase", "location.xmlbase",
// "rss.xmlbase" and the folders "pictures", "temp", "bitmaps2", "revert",
// "homepage" (with "pictures" and "bitmaps") and "files". Each save adds a
// snapshot "revert/<date>.qvzip" holding the site, the theme and "bitmaps2",
// with the save's comment as the archive comment (see Snapshots).
//
// A save, a revert or a theme import changes the folder all or nothing
// (SiteJournal): killed at any moment, the folder opens as it was before or
// as it was meant to be after. While a document has its folder, no other
// program can open it (SiteLock).
//
// The open document holds the gateway to its folder (siteFolder): every
// file below the folder is read, written, moved and removed through it, by
// the document and by the model, so no link or ".." in the folder leads
// anything outside.
class MyDocument : public DocumentBase {
public:
    MyDocument();
    ~MyDocument() override;
    MyDocument(const MyDocument&) = delete;
    MyDocument& operator=(const MyDocument&) = delete;

    // --- What the model asks of its document ---------------------------------
    void updateChangeCount(int changeKind) override;
    void falseAlarm(bool suppress) override;
    std::optional<quint64> changesSeen() const override { return _changesSeen; }
    bool testMode() override { return _testMode; }
    XmlSite* site() override { return _site.get(); }
    QString siteText() override;
    XmlStyleSheet* defaultTemplate() override;
    PageTemplate* defaultPageTemplate() override;
    void layoutDidContentEditing() override;
    TextEditorBase* getTextEditorController() override { return _textEditor; }
    void addTrackingDataForObjectDataRect(const QString& uuid, const QString& data, const lq::Rect& rect) override;
    void clearTrackingDataForObject(const QString& uuid) override;
    void clearTrackingData() override;
    void redisplayRect(const lq::Rect& rect) override;
    void layoutViewSelectedObjectRefresh() override;
    lq::PreviewView* getWidgetView(int number) override;
    int globalIndex() override;
    void setGlobalIndex(int index);
    // Shows the page (nothing: the site's default album) on the layout
    // canvas; the index picks a picture of its slideshow (-1: the page).
    void selectWebPageIndex(XmlAlbum* page, int index) override;
    QList<std::shared_ptr<XmlBase>> webItems() override;
    void addActivityString(const QString& line) override { _queue.addActivityString(line); }
    void startProcessor(const std::shared_ptr<XmlProcessor>& processor) override { _queue.startProcessor(processor); }
    void startProcessorNext(const std::shared_ptr<XmlProcessor>& processor) override { _queue.startProcessorNext(processor); }
    // Handed to the handler the window sets (setNotImportedHandler).
    void picturesNotImported(const QList<lq::RefusedPicture>& refused, int given) override;
    void resizeThumbnails(const QList<ThumbnailResize>& thumbnails) override;
    void makeInternalImages(const QStringList& photos) override;
    std::shared_ptr<XmlD> createXmlD(const QString& path) override;
    // The reading on a thread of its own (one listing at a time: a second
    // waits for the first's thread to end); the tree is made on the event loop.
    // A listing begun ahead (listGeneratedSiteAhead) is the one handed over.
    void createXmlDAside(QObject* receiver, std::function<void(std::shared_ptr<XmlD>)> listed) override;
    // Begins the listing of the generated site as the build that a listing
    // follows has put it in place, while the build's records are worked
    // out; the listing asked for next is that one.
    void listGeneratedSiteAhead();
    // Drops a listing begun ahead that was not asked for.
    void dropListingAhead() { _listingAhead.reset(); }
    // The name the system shows for the thread of a listing.
    static QString listingThreadName() { return QStringLiteral("lq listing"); }
    bool takeGeneratedSiteChanged() override { return std::exchange(_generatedSiteChanged, false); }
    QList<FileDigest> fileDigests(const QString& folder) override;
    // The record of the destination, read and written by the site's records
    // (DestinationRecords) through the document's gateway.
    std::shared_ptr<XmlD> lastXmlD(const QString& destination, QString* refusal = nullptr, QString* mark = nullptr) override;
    void setLastXmlD(XmlD* tree, const QString& destination, const QString& mark) override;
    // The record of the destination the site names now.
    std::shared_ptr<XmlD> lastXmlD() { return lastXmlD(publishDestination().identity()); }
    // Whether the site was published to the destination (a record of an
    // earlier release counts); without one, to the destination it names now.
    bool wasPublished(const PublishDestination& destination) const;
    bool wasPublished() const { return wasPublished(publishDestination()); }
    // The destination the site names now: the one its records are read and
    // written for.
    PublishDestination publishDestination() const;
    // Queues the script whose one step writes "homepage/rss.xml" from the
    // feed settings' text; nothing when the feed is not published.
    void createRSSProcessor() override;
    // The gateway to the document folder, once the document has one: the
    // one place it is handed out. On the window's thread a change of the
    // document's files under way is written and taken in first, so that
    // whatever reads or copies the folder's files finds them whole, and
    // after a Save As the new folder is handed out. (A thread that must not
    // hold the window waits for the writing itself: siteFolderAsWritten.)
    std::shared_ptr<lq::ConfinedFolder> siteFolder() override;
    // Tells the user what was refused below the document folder and why:
    // a line in the Activity log (and the log).
    void reportRefusal(const QString& why);
    // An outcome of the user's: a line in the Activity log, and with its
    // time and the site's folder in the program's log (activity.log).
    void reportOutcome(const QString& line);

    void setTestMode(bool testMode) { _testMode = testMode; }
    // The rich-text editor of the document's window (not owned; nothing
    // while there is no window).
    void setTextEditorController(TextEditorBase* editor) { _textEditor = editor; }
    bool isDocumentEdited() const { return _changeCount != 0; }
    // The changes since the document was opened or last saved.
    int changeCount() const { return _changeCount; }
    // Forgets the edits (after a save).
    void clearChangeCount()
    {
        _changeCount = 0;
        if (_edited)
            _edited(false);
    }
    // Told whenever a change reaches the edited mark (its window shows it).
    void setEditedHandler(std::function<void(bool edited)> handler) { _edited = std::move(handler); }
    // Told when an import has ended that left files out (its window shows
    // them in a sheet).
    using NotImportedHandler = std::function<void(const QList<lq::RefusedPicture>& refused, int given)>;
    void setNotImportedHandler(NotImportedHandler handler) { _notImported = std::move(handler); }

    // --- The window's layout editor ----------------------------------------------
    // The layout controller of the document's window, which the page
    // elements' canvas requests are passed on to; none without a window.
    void setLayout(LayoutControllerBase* layout) { _layout = layout; }
    LayoutControllerBase* layout() const { return _layout; }
    // Told when in-place editing on the layout canvas has ended (the window
    // reloads its current panel).
    void setContentEditingHandler(std::function<void()> handler) { _contentEditingEnded = std::move(handler); }

    // --- The four trees ---------------------------------------------------------
    XmlTheme* theme() const override { return _theme.get(); }
    // Puts the theme in the place of the current one (a theme import): it
    // gets the document and the document folder, and its template numbers
    // are made unique. The pages keep their template numbers.
    void replaceTheme(const std::shared_ptr<XmlTheme>& theme);
    XmlLocation* location() const { return _location.get(); }
    XmlRSS* rss() const override { return _rss.get(); }
    // The document folder (the site's root folder), or "" before one is set.
    QString fileName() const;
    // The theme library of the support folder, its folders only: made and
    // read at the first call, kept while the document lives (its window's
    // "Themes" tab reloads it).
    XmlStandAloneFiles* themeLibrary();

    // --- Processor queue and Activity log -----------------------------------
    ProcessorQueue& queue() { return _queue; }
    const QString& activityText() const { return _queue.activityText(); }
    // Whether a photo import has steps left to run.
    bool importsUnderWay() const;
    // Stops the photo imports under way (Cancel beside their progress,
    // Escape): the photos that came in stay, the rest do not come in, the
    // Activity log says how many of how many came in, and the files left
    // out so far are told as an import's end tells them. Whether any was
    // under way.
    bool cancelImports();

    // --- Package ------------------------------------------------------------------
    // A new site in the folder, made from the starter archive
    // "styles/default.qvzip" of the resources, then saved. A folder (or
    // anything) already at the path is refused: nothing there is overwritten.
    // When the starter cannot be unpacked (a full disk) or the new site not
    // saved, the folder goes again and lastError tells why.
    bool newDocument(const QString& folder);
    // The same from another starter archive.
    bool newDocumentFromArchive(const QString& folder, const QString& archive);
    // Opens the document folder; converts the older layouts ("index.xml",
    // "site.xml" with "theme.xml"). False when the site or the theme cannot
    // be read, or when another program has the folder open (lastError names
    // it; nothing in the folder is touched). A save or revert that a killed
    // program left half done is finished first, and what it left behind
    // removed; pictures that neither the saved site nor a snapshot uses
    // (an import that a killed program never saved) go once the queue has
    // read the snapshots aside (SitePictures::removeUnusedPicturesAside).
    bool readFromFile(const QString& folder);
    // --- Saving ---------------------------------------------------------------------------------
    // Every save and every revert is one change of the document's files,
    // written the one way (DocumentSave): the window's thread takes the
    // trees' texts when it is asked for, and the files, the snapshot and
    // what comes with them are written on the writing's own thread, all or
    // nothing (SiteJournal), one change after another in the order they
    // were asked for. The document counts as saved from the moment it is
    // asked; `told` hears on the window's thread whether the change was
    // written (taken in by the event loop, or by whatever waits for it
    // first); when it was not, the document counts as edited again (with
    // the edits it held) and lastError tells why. An edit made meanwhile is
    // not in the change and counts as an edit. A change that cannot even
    // start answers false, with lastError (then `told` hears nothing).
    // Whatever reads or copies the site folder's files waits for the
    // writing where the folder is handed out (siteFolder).
    using Told = std::function<void(bool saved)>;
    // The Save command's save: to the document folder, with no comment.
    bool saveAside(Told told = {});
    // Save with Comment, and the saves that keep the site among the
    // versions before a theme comes or goes out: the comment names the
    // version.
    bool saveWithCommentAside(const QString& comment, Told told = {});
    // The save before a publication: written like any save, with the comment
    // publications carry (Snapshots::publicationComment), except that a
    // version is added only when the site or its theme differ from what the
    // newest version holds: publishing an unchanged site adds none. A site
    // not edited since the save that made its version adds none either when
    // only what a build fills in by itself differs. The build that follows
    // waits for the writing and is not made when it failed
    // (takePublicationSave).
    bool saveForPublicationAside(Told told = {});
    // Save As: the document folder copied to the path, where nothing may be
    // (a path where anything exists is refused at once), then saved there;
    // once written the document is the one in the new folder. A copy that
    // could not be made and saved whole goes again, and the document stays
    // in its folder.
    bool saveAsAside(const QString& path, Told told = {});
    // Brings the theme of the archive into the site, in one change of the
    // document folder: adds the archive's templates after the site's own,
    // or, with replace, puts its theme in place of the site's with every
    // page on the new first template; its pictures and files come in the
    // same save, with the comment. Killed at any moment, the site opens with
    // the new templates and their pictures, or with neither. The theme's
    // files the site has already stay as they are and are named in `kept`
    // once written. When the save before it (`afterTheSaveBefore`: the save
    // that keeps the site among the versions as it was) or the import
    // itself could not be written, the templates are taken back, the
    // document is edited as it was and `told` hears false with lastError.
    bool importThemeAside(std::shared_ptr<const ThemeArchive> archive, bool replace, const QString& comment,
        std::function<void(bool imported, const QStringList& kept)> told, bool afterTheSaveBefore = false);
    // Takes the site, the theme and the theme's pictures of the snapshot: it
    // is unpacked into a private folder and read there, the document's files
    // are replaced in one change, and the document takes the version's trees
    // once that is written (the window shows them then). Nothing else in the
    // snapshot is ever taken (not the destination, not files for the site).
    // A snapshot that cannot be read (false) or a revert whose files could
    // not be written leaves the document and its folder as they were. A save
    // asked for before the revert is written waits for it.
    bool revertAside(const QString& snapshot, Told told = {});
    // Work that reads the saved site folder (an archive packed, a theme
    // exported) on a thread of its own once the changes asked for before it
    // are written, while the window goes on; `then` hears on the window's
    // thread whether those changes were written (when the last of them was
    // not, the work is not done) and why the work failed ("" when it went
    // through).
    // The work may change the folder where nothing else of the program
    // does meanwhile (the sweep of the pictures after Don't Save).
    using ReadingEnd = std::function<void(bool saved, const QString& why)>;
    void readSavedFolderAside(std::function<QString(lq::ConfinedFolder& site)> work, ReadingEnd then);
    // Whether a work aside has not been told yet: letting the document go
    // then waits for it.
    bool workingAside() const { return _workingAside > 0; }
    // Called on the window's thread once no work aside is left untold (at
    // once when none is): whoever owns the document lets it go then.
    void whenWorkAsideEnds(std::function<void()> then);
    // Called on the thread of a work aside, and of the look aside at open,
    // before it reads the folder (tests hold one there).
    void setBeforeReadingAside(std::function<void()> hook) { _beforeReadingAside = std::move(hook); }
    const std::function<void()>& beforeReadingAside() const { return _beforeReadingAside; }
    // The same saves, waited for: whether they were written.
    // writeWithBackupToFile is saveFileWithComment with an empty comment;
    // both write to the folder given (made, as the site's root, when it is
    // not there yet).
    bool writeWithBackupToFile(const QString& folder);
    bool saveFileWithComment(const QString& folder, const QString& comment);
    bool saveForPublication();
    bool saveAs(const QString& path);
    bool importTheme(const ThemeArchive& archive, bool replace, const QString& comment, QStringList* kept = nullptr);
    bool revertFromFile(const QString& snapshot);
    // Waits for every change under way to be written and takes their
    // outcomes in (their `told` hears them now); nothing when none is.
    void finishSaving();
    // Whether a change has not been taken in yet.
    bool isSaving() const { return !_pending.empty(); }
    // Takes in the changes whose writing ended, without waiting for any.
    void takeInWritten() { takeIn(false, true); }
    // Called on the window's thread once every change asked for by then is
    // taken in (now when none is under way).
    void whenTakenIn(std::function<void()> then);
    // The site folder as it will be once the changes under way are written
    // (a Save As makes it another), and when that is: a thread that looks
    // at the site folder waits for it without the window's thread.
    struct WrittenFolder {
        std::shared_ptr<lq::ConfinedFolder> folder;
        std::shared_future<void> written;
    };
    WrittenFolder siteFolderAsWritten() const;
    // Ready once the changes under way (if any) are written.
    std::shared_future<void> saveWritten() const { return siteFolderAsWritten().written; }
    // Called on the thread that writes a change, before it writes (tests
    // hold a save there).
    void setBeforeWriting(std::function<void()> hook) { _beforeWriting = std::move(hook); }
    // The user closes the site without saving its changes: the queue stops,
    // and the pictures that only those changes used (an import, an Empty
    // Trash not saved) go; what the saved site or a snapshot uses stays
    // (SitePictures::removeUnusedPictures). The saved files and the
    // snapshots are read, and the pictures removed, as a work aside, while
    // the window closes at once; `swept` hears on the window's thread which
    // pictures went. Another document of the program that opens the folder
    // meanwhile waits for it, and the site stays locked against other
    // programs until the document is let go, which waits for it too.
    void closeWithoutSaving(std::function<void(const QList<int>& removed)> swept = {});
    // The save saveForPublicationAside began last, handed to the build that
    // follows it (once: a later build has nothing to wait for); null when
    // another save began since.
    std::shared_ptr<const DocumentSave> takePublicationSave() { return std::move(_publicationSave); }
    // Adds the site, theme, "bitmaps2", "pictures" and "files" to the zip
    // archive, under one top folder named like the document folder; made
    // beside the path ("<archive>.part") and moved there whole, so that an
    // archive it replaces is never added to, nor lost to a failure. Packed
    // off the window's thread once the changes under way are written;
    // `made` hears on the window's thread whether they were written and
    // whether the archive was made (lastError tells why not).
    // archiveDocument packs it at once.
    void archiveDocumentAside(const QString& archive, std::function<void(bool saved, bool made)> made);
    bool archiveDocument(const QString& archive);
    // True when the path is the document folder, exactly.
    bool compareDocPath(const QString& path) const;
    // True when a folder is at the name below the folder; a file in the way
    // is deleted and the folder made (without parents). A link there is
    // neither followed nor removed: false, and why.
    static bool ensureFolder(lq::ConfinedFolder& folder, const QString& name, QString* error = nullptr);

    // Why the last package operation failed ("" when it did not).
    const QString& lastError() const { return _lastError; }
    // Why the open site is not locked against other programs, its lock file
    // being impossible to make or write (a full disk), or "": the window
    // says so. The site is open for changes all the same: its saves are all
    // or nothing, and the next one takes the lock once it can be written.
    QString lockWarning() const { return _lock.unlocked(); }
    // Set by an open that found the caches missing or the picture counter
    // at or below a picture number in use: the window offers a rebuild.
    bool siteNeedsRebuild() const { return _siteNeedsRebuild; }

    // The snapshot's file name (without folder or extension) for a save at
    // that local time: "Mon Dec 07,2026 11_29_17 PM".
    static QString snapshotName(const QDateTime& time);
    // The user's own snapshots kept at open (those of publications are
    // counted apart: Snapshots).
    static constexpr int keptSnapshots = 50;
    // The file of the site folder that keeps the digests of the generated
    // site's last listing with the state of each file (see
    // lq::createXmlDWithCache); losing it only costs reading every file.
    static inline const QString generatedSiteDigests = QStringLiteral("homepage.digests");

    // --- Rebuild and export ------------------------------------------------------
    // The rebuilds of the site's pictures (see SitePictures).
    void rebuildEntireSite();
    void rebuildPhotoAlbum(XmlAlbum* page);
    // The bookends of the build before every preview, export or upload
    // (see ExportPreparation; DocumentSiteBuilder runs the build).
    ExportPreparation& exportPreparation() { return _exportPreparation; }
    void beginBuild() { _exportPreparation.beginBuild(); }
    bool buildMayBePublished() { return _exportPreparation.buildMayBePublished(); }

    // --- Editing state after a revert ------------------------------------------
    const QString& currentObject() const { return _currentObject; }
    int currentType() const { return _currentType; }
    const QString& currentAlbum() const { return _currentAlbum; }
    // Called when the editors must reload from new trees (after a revert).
    void setReloadHandler(std::function<void()> handler) { _reload = std::move(handler); }
    // Shows the warning about a document last edited by the older release
    // and answers the button: 0 "Continue", 1 "ReImport File", 2 "More Info
    // Please". Without a handler the answer is 0.
    using ChoiceHandler = std::function<int(const QString& title, const QString& message, const QStringList& buttons)>;
    void setChoiceHandler(ChoiceHandler handler) { _choice = std::move(handler); }
    // Clock of the snapshot names (tests set it back and forth).
    void setNow(std::function<QDateTime()> now) { _now = std::move(now); }
    QDateTime now() const { return _now(); }

    // Notes why an operation of the document failed: lastError tells it and
    // the log has it. Answers false.
    bool fail(const QString& why);

private:
    bool importLegacy(lq::ConfinedFolder& folder, bool layout12);
    void adopt(const std::shared_ptr<XmlSite>& site, const std::shared_ptr<XmlTheme>& theme);
    void release();
    // What a change of the document's files is asked for.
    struct SaveWish {
        // Where to (the document folder unless a folder is given).
        QString folder;
        QString comment;
        bool versionOnlyIfChanged = false;
        std::shared_ptr<const ThemeArchive> bringing;
        bool onlyAfterWritten = false;
        // The site's text when it was taken already and the site is as it
        // was then (a theme's templates added); null to take it now. With
        // the edits that make it the site's text now (a theme in place of
        // the site's), made on the writing's thread.
        QString siteText;
        QList<PageTemplatePlaces::Edit> siteEdits;
    };
    // What the change does on the window's thread once it is written or
    // not, before `told` hears it (a Save As takes its new folder).
    using Taken = std::function<void(const DocumentSave& save)>;
    // Asks for a save: its texts taken now, written on the writing's
    // thread. Nothing (and lastError) when it cannot start.
    std::shared_ptr<DocumentSave> startSave(const SaveWish& wish, Told told, Taken taken = {});
    // The part of a change on the window's thread: the folder it goes to
    // and the texts taken. Nothing (and lastError) when it cannot go on.
    // With trees given (a revert's version), their texts are taken instead
    // of the document's.
    // A site's text taken already is used as it is.
    std::optional<DocumentSave::Inputs> takeTexts(const QString& folder, const QString& comment, bool versionOnlyIfChanged,
        XmlSite* siteTree = nullptr, XmlTheme* themeTree = nullptr, const QString& siteTaken = QString());
    // A revert written: the document takes the version's trees, unedited.
    void adoptVersion(const std::shared_ptr<XmlSite>& siteTree, const std::shared_ptr<XmlTheme>& theme);
    // Hands the change to the writing's thread, counting the document saved.
    std::shared_ptr<DocumentSave> startWriting(DocumentSave::Inputs inputs, int counted, Told told, Taken taken);
    // Waits for the writing of any change of this program to the folder
    // (another document's too).
    static void waitForWritingsTo(const QString& folder);
    // Takes in, in order, the changes written (all of them, waiting, with
    // `wait`); what they do to the trees once ended and who is told is done
    // now with `tellNow`, else once the event loop turns.
    void takeIn(bool wait, bool tellNow);
    // Takes the outcome of a written change in: what the document knows of
    // its files and versions, the theme pictures nothing uses removed.
    // False (and lastError) when it was not written.
    bool endSave(const DocumentSave& save);
    // A Save As taken in: the document is the one in the new folder, or the
    // empty folder made for the copy goes again.
    void takeNewFolder(const DocumentSave& save);
    // The changes asked for and not yet taken in, waited for.
    bool waitFor(const std::function<bool(Told)>& start);

    std::shared_ptr<XmlSite> _site;
    SiteText _siteText;
    std::shared_ptr<XmlTheme> _theme;
    std::shared_ptr<XmlLocation> _location;
    std::shared_ptr<XmlRSS> _rss;
    std::shared_ptr<XmlStandAloneFiles> _themeLibrary;
    std::shared_ptr<lq::ConfinedFolder> _folder;
    ProcessorQueue _queue;
    // The thread of a listing of the generated site, and what its end is
    // handed to on the event loop.
    std::thread _listing;
    std::unique_ptr<QObject> _listingEnds;
    // One listing, from its thread's start to the tree handed over.
    struct Listing;
    std::shared_ptr<Listing> startListing();
    void endListing(const Listing& listing);
    std::shared_ptr<Listing> _listingAhead;
    // The last listing aside found files of the generated site changed behind the build.
    bool _generatedSiteChanged = false;

    int _changeCount = 0;
    int _suppressedChanges = 0;
    quint64 _changesSeen = 0;
    bool _testMode = false;
    TextEditorBase* _textEditor = nullptr;
    bool _siteNeedsRebuild = false;
    QString _lastError;
    QString _currentObject;
    int _currentType = -1;
    QString _currentAlbum;
    std::function<void()> _reload;
    std::function<void(bool)> _edited;
    NotImportedHandler _notImported;
    std::function<void()> _contentEditingEnded;
    ChoiceHandler _choice;
    std::function<QDateTime()> _now;
    LayoutControllerBase* _layout = nullptr;
    // What this session knows of the saved files, as the last change
    // taken in left it (an open sets it anew).
    DocumentSave::Known _known;
    SiteLock _lock;
    ExportPreparation _exportPreparation { *this };
    // The changes asked for and not yet taken in, oldest first: the change,
    // the edits it counted, what it does to the document once taken in
    // (`taken`: the folder; `ended`: the trees, with who is told) and who is told.
    struct Pending {
        std::shared_ptr<DocumentSave> save;
        int counted = 0;
        Taken taken;
        Taken ended;
        Told told;
    };
    std::deque<Pending> _pending;
    std::vector<std::function<void()>> _whenTakenIn;
    // While outcomes are taken in (siteFolder then hands out the folder as
    // it is), and while their `told` hears them (what it asks of the folder
    // is taken in and told at once too).
    bool _takingIn = false;
    int _telling = 0;
    // The thread the document lives on: the window's.
    std::thread::id _thread;
    // Where the queued ends of the writing and of the readings aside are told.
    std::unique_ptr<QObject> _savingEnds;
    std::function<void()> _beforeWriting;
    // The readings of the saved folder aside (readSavedFolderAside), each
    // joined once its end was told, and the rest when the document goes;
    // how many are not told yet, and who waits for none to be left.
    std::list<std::thread> _readings;
    int _workingAside = 0;
    std::vector<std::function<void()>> _whenWorkAsideEnds;
    std::function<void()> _beforeReadingAside;
    // The writing's thread: one change after another.
    QThreadPool _writing;
    // See takePublicationSave.
    std::shared_ptr<const DocumentSave> _publicationSave;
};
