// The document: its trees and what the model asks of it, its folders, and
// a new site made from a starter archive.
#include "document/MyDocument.h"

#include "document/LayoutControllerBase.h"
#include "document/MyDocumentPrivate.h"
#include "document/SitePictures.h"
#include "model/core/ElementArchives.h"
#include "model/core/XmlBase.h"
#include "model/core/XmlTextFormat.h"
#include "model/feed/XmlRSS.h"
#include "model/files/XmlStandAloneFiles.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "pipeline/XmlImportPhoto.h"
#include "pipeline/XmlProcessor.h"
#include "pipeline/XmlRebuildPhoto.h"
#include "pipeline/XmlResizeThumbnail.h"
#include "platform/ConfinedFolder.h"
#include "platform/Escaping.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SupportPaths.h"
#include "platform/ThreadName.h"
#include "platform/Zip.h"
#include "publish/DestinationRecords.h"
#include "publish/DigestListing.h"
#include "publish/XmlD.h"
#include "publish/XmlLocation.h"
#include "templates/XmlStyleSheet.h"

#include <QDir>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// The first site and the first theme among the trees read from the
// archive, unpacked into the private folder (either may be missing; why
// tells what went wrong with the unpacking).
std::pair<std::shared_ptr<XmlSite>, std::shared_ptr<XmlTheme>> unpackSiteAndTheme(const QString& archive, const QString& folder, QString& why)
{
    std::shared_ptr<XmlSite> site;
    std::shared_ptr<XmlTheme> theme;
    for (const XmlBasePtr& element : lq::unzipElementTrees(archive, folder, &why).value_or(XmlBaseList())) {
        if (!site)
            site = std::dynamic_pointer_cast<XmlSite>(element);
        if (!theme)
            theme = std::dynamic_pointer_cast<XmlTheme>(element);
    }
    return { site, theme };
}

} // namespace

MyDocument::MyDocument()
    : _queue(this)
    , _now([] { return QDateTime::currentDateTime(); })
    , _thread(std::this_thread::get_id())
{
    // One change after another.
    _writing.setMaxThreadCount(1);
}

MyDocument::~MyDocument()
{
    // The changes, readings and listing under way end first; their ends are
    // never told. The last build's records are written before the site's
    // lock goes.
    _writing.waitForDone();
    _exportPreparation.waitForRecords();
    for (std::thread& reading : _readings)
        if (reading.joinable())
            reading.join();
    _pending.clear();
    _savingEnds.reset();
    if (_listing.joinable())
        _listing.join();
    _listingEnds.reset();
    _queue.stopProcessor();
    _queue.cancelActivity();
    if (_rss)
        _rss->setDocument(nullptr);
    release();
}

void MyDocument::release()
{
    if (_site)
        _site->setDocument(nullptr);
    if (_theme)
        _theme->setDocument(nullptr);
    _site.reset();
    _theme.reset();
    _siteText.forget();
}

// --- What the model asks -----------------------------------------------------------

void MyDocument::updateChangeCount(int changeKind)
{
    ++_changesSeen;
    if (_suppressedChanges != 0 || changeKind != ChangeDone)
        return;
    ++_changeCount;
    if (_edited)
        _edited(true);
}

QString MyDocument::siteText()
{
    return _site ? _siteText.of(*_site, *this) : QString();
}

void MyDocument::falseAlarm(bool suppress)
{
    _suppressedChanges += suppress ? 1 : -1;
}

XmlStyleSheet* MyDocument::defaultTemplate()
{
    return _theme ? dynamic_cast<XmlStyleSheet*>(_theme->firstChild().get()) : nullptr;
}

PageTemplate* MyDocument::defaultPageTemplate()
{
    return defaultTemplate();
}

void MyDocument::layoutDidContentEditing()
{
    if (_contentEditingEnded)
        _contentEditingEnded();
}

// --- The layout canvas, through the window's layout controller -------------------------

void MyDocument::addTrackingDataForObjectDataRect(const QString& uuid, const QString& data, const lq::Rect& rect)
{
    if (_layout)
        _layout->addTrackingDataForObjectDataRect(uuid, data, rect);
}

void MyDocument::clearTrackingDataForObject(const QString& uuid)
{
    if (_layout)
        _layout->clearTrackingDataForObject(uuid);
}

void MyDocument::clearTrackingData()
{
    if (_layout)
        _layout->clearTrackingData();
}

void MyDocument::redisplayRect(const lq::Rect& rect)
{
    if (_layout)
        _layout->redisplayRect(rect);
}

void MyDocument::layoutViewSelectedObjectRefresh()
{
    if (_layout)
        _layout->layoutViewSelectedObjectRefresh();
}

lq::PreviewView* MyDocument::getWidgetView(int number)
{
    return _layout ? _layout->getWidgetView(number) : nullptr;
}

int MyDocument::globalIndex()
{
    return _layout ? _layout->globalIndex() : -1;
}

void MyDocument::setGlobalIndex(int index)
{
    if (_layout)
        _layout->setGlobalIndex(index);
}

void MyDocument::selectWebPageIndex(XmlAlbum* page, int index)
{
    lq::uiFrame(this, "selectWebPage:index:", [&] {
        std::shared_ptr<XmlBase> shown = page ? page->shared_from_this() : nullptr;
        if (!shown && _site)
            shown = _site->defaultAlbum();
        _currentAlbum = shown ? shown->UUID() : QString();
        if (_layout && shown)
            _layout->setPreviewPageIndex(shown->UUID(), index);
    });
}

QList<std::shared_ptr<XmlBase>> MyDocument::webItems()
{
    XmlHomePage* home = _site ? _site->homepage() : nullptr;
    return home ? home->webItems() : QList<std::shared_ptr<XmlBase>>();
}

QString MyDocument::fileName() const
{
    return _site ? _site->rootDir() : QString();
}

XmlStandAloneFiles* MyDocument::themeLibrary()
{
    if (!_themeLibrary) {
        _themeLibrary = XmlStandAloneFiles::create();
        _themeLibrary->setRootDir(lq::themeLibraryFolder());
        _themeLibrary->setFoldersFiles(true, false);
        _themeLibrary->refresh();
    }
    return _themeLibrary.get();
}

std::shared_ptr<XmlD> MyDocument::createXmlD(const QString& path)
{
    const QString folder = fileName();
    if (!path.isEmpty())
        return lq::createXmlD(path);
    if (folder.isEmpty())
        return nullptr;
    // The generated site is listed often and mostly the same: its digests
    // are kept beside the last published tree, and only what moved is read.
    if (!_folder)
        return nullptr;
    QString why;
    std::shared_ptr<XmlD> listed = lq::createXmlDWithCache(*_folder, QStringLiteral("homepage"), *_folder, generatedSiteDigests, &why);
    if (!listed && !why.isEmpty())
        reportRefusal(QStringLiteral("The generated site cannot be listed: ") + why);
    return listed;
}

// Touched on the window's thread only: the listing's thread hands its
// reading over on the event loop.
struct MyDocument::Listing {
    bool ended = false;
    std::shared_ptr<lq::DigestReading> reading;
    // Who asked for it, once someone did.
    bool asked = false;
    QPointer<QObject> told;
    std::function<void(std::shared_ptr<XmlD>)> listed;
};

std::shared_ptr<MyDocument::Listing> MyDocument::startListing()
{
    if (_listing.joinable())
        _listing.join();
    if (!_listingEnds)
        _listingEnds = std::make_unique<QObject>();
    auto listing = std::make_shared<Listing>();
    // What the last build wrote is read without a look at its state first;
    // the other files are held to the states the build holds them in.
    _listing = std::thread([this, folder = _folder, listing, checks = _exportPreparation.takeListingChecks()] {
        lq::nameThisThread(listingThreadName());
        // What the reading logs is logged on the window's thread.
        QStringList lines;
        std::shared_ptr<lq::DigestReading> reading;
        {
            const lq::ThreadLogSink kept([&lines](const QString& line) { lines.append(line); });
            reading = lq::readWithCache(*folder, QStringLiteral("homepage"), *folder, generatedSiteDigests, checks.rewritten, checks.built,
                checks.written);
        }
        QMetaObject::invokeMethod(
            _listingEnds.get(),
            [this, listing, reading, lines] {
                for (const QString& line : lines)
                    lq::log(line);
                listing->ended = true;
                listing->reading = reading;
                if (listing->asked)
                    endListing(*listing);
            },
            Qt::QueuedConnection);
    });
    return listing;
}

void MyDocument::endListing(const Listing& listing)
{
    lq::DigestReading& reading = *listing.reading;
    if (const QStringList changed = lq::changedBeforeBuild(reading); !changed.isEmpty()) {
        // The build took them for its own, and would have made
        // others: the next one looks at every file, and makes them again.
        lq::log(QStringLiteral("Files of the generated site were changed by another program before the build, so it is built again: ")
            + changed.mid(0, 5).join(QStringLiteral(", ")) + (changed.size() > 5 ? QStringLiteral(", …") : QString()));
        _exportPreparation.distrustGeneratedSite();
        _generatedSiteChanged = true;
        if (listing.told)
            listing.listed(nullptr);
        return;
    }
    QString why;
    std::shared_ptr<XmlD> tree = lq::treeOfReading(reading, &why);
    if (!tree && !why.isEmpty())
        reportRefusal(QStringLiteral("The generated site cannot be listed: ") + why);
    if (listing.told)
        listing.listed(tree);
}

void MyDocument::listGeneratedSiteAhead()
{
    if (_folder && !fileName().isEmpty())
        _listingAhead = startListing();
}

void MyDocument::createXmlDAside(QObject* receiver, std::function<void(std::shared_ptr<XmlD>)> listed)
{
    if (!_folder || fileName().isEmpty()) {
        _listingAhead.reset();
        listed(nullptr);
        return;
    }
    std::shared_ptr<Listing> listing = std::exchange(_listingAhead, nullptr);
    if (!listing)
        listing = startListing();
    _generatedSiteChanged = false;
    listing->asked = true;
    listing->told = receiver;
    listing->listed = std::move(listed);
    // One begun ahead that has ended already is handed over as any other,
    // on the event loop.
    if (listing->ended)
        QMetaObject::invokeMethod(
            _listingEnds.get(), [this, listing] { endListing(*listing); }, Qt::QueuedConnection);
}

QList<FileDigest> MyDocument::fileDigests(const QString& folder)
{
    return folder.isEmpty() ? QList<FileDigest>() : lq::fileDigests(createXmlD(folder).get());
}

PublishDestination MyDocument::publishDestination() const
{
    return _location ? PublishDestination::of(*_location) : PublishDestination();
}

std::shared_ptr<XmlD> MyDocument::lastXmlD(const QString& destination, QString* refusal, QString* mark)
{
    if (!_folder)
        return nullptr;
    const DestinationRecords::LastPublication last = DestinationRecords(_folder).lastPublished(PublishDestination::named(destination), refusal);
    if (mark)
        *mark = last.mark;
    return last.tree;
}

bool MyDocument::wasPublished(const PublishDestination& destination) const
{
    return DestinationRecords(_folder).wasPublished(destination);
}

void MyDocument::setLastXmlD(XmlD* tree, const QString& destination, const QString& mark)
{
    // The run that stores the record writes its last one into the log
    // file; a store while it goes on writes nothing there.
    QString why;
    if (tree && (!_folder || !DestinationRecords(_folder).storeLastPublished(PublishDestination::named(destination), *tree, mark, &why)))
        addActivityString(QStringLiteral("The record of the publication could not be written, so the next publication sends every file: ")
            + (_folder ? why : QStringLiteral("the site has no folder")));
}

bool MyDocument::fail(const QString& why)
{
    _lastError = why;
    lq::log(why);
    return false;
}

void MyDocument::reportRefusal(const QString& why)
{
    _queue.addActivityString(why);
    lq::log(why);
}

void MyDocument::reportOutcome(const QString& line)
{
    _queue.addActivityString(line);
    lq::log(fileName() + QStringLiteral(": ") + line);
}

// --- Folders ------------------------------------------------------------------------

bool MyDocument::ensureFolder(lq::ConfinedFolder& folder, const QString& name, QString* error)
{
    QString why;
    const lq::ConfinedFolder::Status there = folder.status(name, &why);
    switch (there.kind) {
    case lq::ConfinedFolder::Kind::Folder:
        return true;
    case lq::ConfinedFolder::Kind::Refused:
        break;
    case lq::ConfinedFolder::Kind::Link:
        why = folder.pathOf(name) + QStringLiteral(" is a link, which is never followed");
        break;
    case lq::ConfinedFolder::Kind::File:
    case lq::ConfinedFolder::Kind::Other:
        folder.remove(name, &why);
        [[fallthrough]];
    case lq::ConfinedFolder::Kind::Missing:
        if (folder.makeFolder(name, &why, false))
            return true;
        break;
    }
    if (error)
        *error = why;
    return false;
}

bool MyDocument::compareDocPath(const QString& path) const
{
    return _site && path == _site->rootDir();
}

QString MyDocument::snapshotName(const QDateTime& time)
{
    // Names and AM/PM in English whatever the user's language, so every
    // snapshot reads back as a date.
    return QLocale::c().toString(time, QStringLiteral("ddd MMM dd,yyyy hh_mm_ss AP"));
}

bool MyDocument::importsUnderWay() const
{
    return XmlImportPhoto::importsUnderWay(_queue);
}

bool MyDocument::cancelImports()
{
    return lq::uiFrame(this, "cancelImports", [&] {
        const QList<XmlImportPhoto::Tally> stopped = XmlImportPhoto::stopImports(_queue);
        for (const XmlImportPhoto::Tally& import : stopped) {
            const int left = import.given - import.imported;
            addActivityString(QStringLiteral("Import cancelled: %1 of the %2 photos %3 imported; the other %4 %5 not.")
                                  .arg(import.imported)
                                  .arg(import.given)
                                  .arg(import.imported == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                                  .arg(left)
                                  .arg(left == 1 ? QStringLiteral("was") : QStringLiteral("were")));
            picturesNotImported(import.refused, import.ran);
        }
        return !stopped.isEmpty();
    });
}

void MyDocument::rebuildEntireSite()
{
    SitePictures(*this).rebuildEntireSite();
}

void MyDocument::rebuildPhotoAlbum(XmlAlbum* page)
{
    SitePictures(*this).rebuildPhotoAlbum(page);
}

// --- New document -------------------------------------------------------------------

bool MyDocument::newDocument(const QString& folder)
{
    return newDocumentFromArchive(folder, lq::resourcePath(QStringLiteral("styles/default.qvzip")));
}

bool MyDocument::newDocumentFromArchive(const QString& folderPath, const QString& archive)
{
    return lq::uiFrame(this, "newDocument:", [&]() -> bool {
        // The records of a build of the site held before are written before its lock goes.
        _exportPreparation.waitForRecords();
        _lastError.clear();
        const QString folder = lq::documentfolder::withoutTrailingSlash(folderPath);
        const QFileInfo existing(folder);
        if (existing.exists() || existing.isSymLink())
            return fail(QStringLiteral("could not create new document: ") + folder + QStringLiteral(" already exists"));
        // The folder is made here, where nothing was: the new site's root.
        if (!QDir().mkdir(folder))
            return fail(QStringLiteral("could not create new document: ") + folder);
        QString why;
        const std::shared_ptr<lq::ConfinedFolder> site = lq::ConfinedFolder::open(folder, &why);
        // What could not be made whole goes again: no half-made document stays.
        const auto removeFolder = [&] {
            if (site)
                for (const QString& entry : site->names())
                    site->remove(entry);
            QDir().rmdir(folder);
        };
        if (!site) {
            removeFolder();
            return fail(QStringLiteral("could not create new document: ") + why);
        }
        if (!_lock.acquire(folder, &why)) {
            removeFolder();
            return fail(QStringLiteral("could not create new document: ") + folder + QStringLiteral(": ") + why);
        }
        const auto abandon = [&](const QString& why) {
            release();
            _location.reset();
            if (_rss)
                _rss->setDocument(nullptr);
            _rss.reset();
            _lock.release();
            _folder.reset();
            removeFolder();
            return fail(QStringLiteral("could not create new document: ") + folder + QStringLiteral(": ") + why);
        };

        // The starter is unpacked into a private folder and copied in from there.
        const QTemporaryDir unpacked(QDir::tempPath() + QStringLiteral("/lumenquill-starter-XXXXXX"));
        if (!unpacked.isValid())
            return abandon(QStringLiteral("no private folder to unpack the starter site into"));
        const auto [siteTree, themeTree] = unpackSiteAndTheme(archive, unpacked.path(), why);
        if (!siteTree || !themeTree)
            return abandon(QStringLiteral("the starter site cannot be read") + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        for (const QString& entry : QDir(unpacked.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!site->copyIn(unpacked.filePath(entry), entry, &why))
                return abandon(why);
        _folder = site;
        adopt(siteTree, themeTree);
        _site->setRootDir(folder);
        _theme->setRootDir(folder);
        // A new site publishes to a folder of its own until the user chooses
        // another; a destination read from a file keeps what it was stored with.
        _location = XmlLocation::forNewSite(folder);
        _rss = XmlRSS::create();
        _rss->setDocument(this);
        if (!writeWithBackupToFile(folder))
            return abandon(_lastError);
        _theme->crossReferenceXmlSite(_site.get());
        clearChangeCount();
        return true;
    });
}

void MyDocument::replaceTheme(const std::shared_ptr<XmlTheme>& theme)
{
    lq::uiFrame(this, "replaceTheme:", [&] {
        if (!theme || theme == _theme)
            return;
        if (_theme)
            _theme->setDocument(nullptr);
        _theme = theme;
        _theme->setDocument(this);
        _theme->setRootDir(fileName());
        _theme->checkTemplateSeqNums();
        updateChangeCount(ChangeDone);
    });
}

void MyDocument::adopt(const std::shared_ptr<XmlSite>& site, const std::shared_ptr<XmlTheme>& theme)
{
    release();
    _site = site;
    _theme = theme;
    _site->setDocument(this);
    _theme->setDocument(this);
}

void MyDocument::resizeThumbnails(const QList<ThumbnailResize>& thumbnails)
{
    if (!thumbnails.isEmpty())
        startProcessor(XmlResizeThumbnail::createProcessorForThumbnails(thumbnails));
}

void MyDocument::makeInternalImages(const QStringList& photos)
{
    // A photo whose images a queued step makes already is asked for again
    // at every drawing until that step runs.
    QSet<QString> queued;
    for (const std::shared_ptr<XmlProcessor>& script : _queue.processors())
        for (const XmlBasePtr& step : script->children())
            if (const XmlRebuildPhoto* rebuild = XmlRebuildPhoto::cast(step.get()))
                queued.insert(rebuild->photo());
    auto making = XmlProcessor::create();
    making->setStatusMessage(QStringLiteral("Making Thumbnails..."));
    for (const QString& photo : photos) {
        if (!queued.contains(photo)) {
            queued.insert(photo);
            making->addChild(XmlRebuildPhoto::createForUUID(photo));
        }
    }
    startProcessor(making);
}

void MyDocument::createRSSProcessor()
{
    lq::uiFrame(this, "createRSSProcessor", [&] {
        if (!_rss || !_site)
            return;
        const QString feed = _rss->rssString();
        if (feed.isNull())
            return;
        // The feed holds what users wrote: it goes into the script only
        // through the verbatim block writer, which no text can end early.
        QString script = QStringLiteral("<QZprocessor rootDir=\"") + lq::escape(_site->rootDir())
            + QStringLiteral("\" status=\"Creating RSS feed\"><QZcreate dir=\"homepage\" filename=\"rss.xml\">");
        XmlTextFormat::appendVerbatimBlock(script, feed);
        script += QStringLiteral("</QZcreate></QZprocessor>");
        startProcessor(XmlProcessor::createWithScript(script));
    });
}
