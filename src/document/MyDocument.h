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

#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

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
    void createXmlDAside(QObject* receiver, std::function<void(std::shared_ptr<XmlD>)> listed) override;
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
    // The gateway to the document folder, once the document has one.
    std::shared_ptr<lq::ConfinedFolder> siteFolder() override { return _folder; }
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
    // removed, pictures that neither the saved site nor a snapshot uses
    // included (an import that a killed program never saved).
    bool readFromFile(const QString& folder);
    // Every save ends here: saveFileWithComment with an empty comment.
    bool writeWithBackupToFile(const QString& folder);
    // Writes the four files and a snapshot carrying the comment, all or
    // nothing: the snapshot holds exactly what the save wrote. Every write
    // is checked: when one fails, nothing is replaced, no snapshot is made,
    // the document stays edited and lastError tells why.
    bool saveFileWithComment(const QString& folder, const QString& comment);
    // The Save command's save: to the document folder, with no comment,
    // without holding the window. The texts of the trees are taken now, on
    // the window's thread, and the document counts as saved from now; the
    // files and the snapshot are written on a thread of their own, all or
    // nothing as saveFileWithComment writes them. `told` hears on the
    // window's thread whether they were written; when they were not, the
    // document counts as edited again and lastError tells why. An edit made
    // meanwhile is not in this save and counts as an edit. Every later
    // operation on the document's files (a save, a close, a revert, Save
    // As, the archive, the version list, the pictures in use) first waits
    // for the writing to end (finishSaving). False, with lastError, when
    // the save cannot even start (then `told` hears nothing).
    bool saveAside(std::function<void(bool saved)> told = {});
    // Waits for a save started by saveAside to be written and takes its
    // outcome in (`told` hears it now); nothing when none is under way.
    void finishSaving();
    // Whether a save started by saveAside has not been taken in yet.
    bool isSaving() const { return _saving != nullptr; }
    // Ready once the save under way (if any) is written: a thread that
    // looks at the site folder waits for it without the window's thread.
    std::shared_future<void> saveWritten() const;
    // Called on the thread that writes a save of saveAside, before it
    // writes (tests hold a save there).
    void setBeforeWriting(std::function<void()> hook) { _beforeWriting = std::move(hook); }
    // The user closes the site without saving its changes: the queue stops,
    // and the pictures that only those changes used (an import, an Empty
    // Trash not saved) go; what the saved site or a snapshot uses stays
    // (SitePictures::removeUnusedPictures).
    void closeWithoutSaving();
    // The save before a publication: written like any save, with the comment
    // publications carry (Snapshots::publicationComment), except that a
    // version is added only when the site or its theme differ from what the
    // newest version holds: publishing an unchanged site adds none. A site
    // not edited since the save that made its version adds none either when
    // only what a build fills in by itself differs. Written as
    // saveForPublicationAside writes it, and waited for.
    bool saveForPublication();
    // The same save without holding the window, as saveAside writes: the
    // texts are taken now and written on a thread of their own, and `told`
    // hears on the window's thread whether they were written. The build
    // that follows waits for the writing and is not made when it failed
    // (takePublicationSave). False, with lastError, when the save cannot
    // even start (then `told` hears nothing).
    bool saveForPublicationAside(std::function<void(bool saved)> told = {});
    // The save saveForPublicationAside began last, handed to the build that
    // follows it (once: a later build has nothing to wait for); null when
    // another save began since.
    std::shared_ptr<const DocumentSave> takePublicationSave() { return std::move(_publicationSave); }
    // Copies the document folder to the new path, then saves there; refuses
    // a path where anything exists.
    bool saveAs(const QString& path);
    // Takes the site, the theme and the theme's pictures of the snapshot: it
    // is unpacked into a private folder and read there, and the document's
    // files are replaced only once both trees read, all in one change.
    // Nothing else in the snapshot is ever taken (not the destination, not
    // files for the site). A refused snapshot leaves the document and its
    // folder as they were.
    bool revertFromFile(const QString& snapshot);
    // Brings the theme of the archive into the saved site, in one change of
    // the document folder: adds the archive's templates after the site's
    // own, or, with replace, puts its theme in place of the site's with every
    // page on the new first template; its pictures and files come in the same
    // save, with the comment. Killed at any moment, the site opens with the
    // new templates and their pictures, or with neither. The theme's files
    // the site has already stay as they are and are named in `kept`. When
    // anything fails, the document and its folder are as they were and
    // lastError tells why.
    bool importTheme(const ThemeArchive& archive, bool replace, const QString& comment, QStringList* kept = nullptr);
    // Adds the site, theme, "bitmaps2", "pictures" and "files" to the zip
    // archive, under one top folder named like the document folder.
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
    // The save of saveFileWithComment; with a theme archive, its pictures
    // and files come in the same change (kept: those the site has already).
    // `versionOnlyIfChanged`: no snapshot when the site and theme are what
    // the newest version holds.
    bool save(const QString& folder, const QString& comment, const ThemeArchive* bringing, QStringList* kept,
        bool versionOnlyIfChanged = false);
    // The part of a save on the window's thread: the folder made ready (its
    // folders, modes, the lock, a change a killed program left finished)
    // and the texts taken. Nothing (and lastError) when the save cannot go on.
    std::shared_ptr<DocumentSave> beginSave(const QString& folder, const QString& comment, const ThemeArchive* bringing,
        bool versionOnlyIfChanged);
    // Begins a save to the document folder whose files are written on a
    // thread of its own (saveAside, saveForPublicationAside).
    std::shared_ptr<DocumentSave> writeAside(const QString& comment, bool versionOnlyIfChanged, std::function<void(bool saved)> told);
    // Waits for the writing of any save of saveAside to the folder (another
    // document's too).
    static void waitForWritingsTo(const QString& folder);
    // Takes the outcome of a written save in: what the document knows of
    // its files and versions, the theme pictures nothing uses removed.
    // False (and lastError) when it was not written.
    bool endSave(DocumentSave& save);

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
    // What the newest version holds of the site and its theme (textsDigest),
    // told by the saves that make one; "" while not known. After an open,
    // before any save, the saved files are what it holds.
    QByteArray _versionedTexts;
    bool _versionIsSavedFiles = false;
    // Whether the site as last saved or opened has its version: the newest
    // one holds it, but for what a build fills in by itself (a template's
    // measured width, a font record made on first use), which is no edit.
    // Not after a revert, nor after a save whose version could not be made.
    bool _savedHasVersion = false;
    // The folder whose four document files a save of this session last
    // forced onto the disk: there, a save leaves a file whose bytes it would
    // not change as it is.
    QString _durablySavedFolder;
    SiteLock _lock;
    ExportPreparation _exportPreparation { *this };
    // What this session knows its document files in that folder hold.
    QString _knownFolder;
    DocumentSave::KnownFiles _knownFiles;
    // The save of saveAside under way: the save, the edits it counted, who
    // is told, and its number (the end it queues finds the save it was for).
    struct Saving {
        std::shared_ptr<DocumentSave> save;
        int counted = 0;
        std::function<void(bool)> told;
        quint64 number = 0;
    };
    std::unique_ptr<Saving> _saving;
    std::thread _savingThread;
    // The thread of a save taken in, joined before the next starts.
    std::thread _spentThread;
    std::unique_ptr<QObject> _savingEnds;
    quint64 _savesStarted = 0;
    std::function<void()> _beforeWriting;
    // See takePublicationSave.
    std::shared_ptr<const DocumentSave> _publicationSave;
};
