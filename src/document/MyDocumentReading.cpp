// Opening a document folder (older layouts converted) and reverting to a
// snapshot.
#include "document/MyDocument.h"

#include "document/DocumentSnapshots.h"
#include "document/MyDocumentPrivate.h"
#include "document/SiteJournal.h"
#include "document/SitePictures.h"
#include "model/core/ElementFiles.h"
#include "model/core/XmlBase.h"
#include "model/feed/XmlRSS.h"
#include "model/site/XmlHomePage.h"
#include "model/site/XmlSite.h"
#include "theme/XmlLegacyTheme.h"
#include "theme/XmlTheme.h"
#include "platform/ConfinedFolder.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/Workspace.h"
#include "platform/Zip.h"
#include "publish/DestinationRecords.h"
#include "publish/XmlLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

namespace {

// Why a site folder did not open, when its files are there but unreadable.
QString couldNotRead()
{
    return QStringLiteral("its site.xmlbase or theme.xmlbase cannot be read");
}

// The maker's page about the file format of the older release.
QString formatChangePage()
{
    return QStringLiteral("https://www.moravine.com/LQ2FileDiff.html");
}

} // namespace

// --- Open ----------------------------------------------------------------------------

bool MyDocument::importLegacy(lq::ConfinedFolder& folder, bool layout12)
{
    std::shared_ptr<XmlSite> site;
    XmlBasePtr theme;
    if (!layout12) {
        site = std::dynamic_pointer_cast<XmlSite>(lq::createWithFile(folder, QStringLiteral("index.xml")));
        // The first layout kept one template per page: they become the theme.
        if (site)
            theme = XmlLegacyTheme::generateThemeFromLegacy1_0(*site);
    } else {
        site = std::dynamic_pointer_cast<XmlSite>(lq::createWithFile(folder, QStringLiteral("site.xml")));
        theme = lq::createWithFile(folder, QStringLiteral("theme.xml"));
        if (theme && !XmlLegacyTheme::cast(theme.get()) && !XmlTheme::cast(theme.get()))
            theme.reset();
    }
    if (!site || !theme)
        return fail(couldNotRead());
    site->setRootDir(folder.path());
    theme->setRootDir(folder.path());
    if (XmlLegacyTheme* legacy = XmlLegacyTheme::cast(theme.get()))
        legacy->convert1_2Theme(site.get());
    bool written = lq::saveInto(*site, folder, QStringLiteral("site.xmlbase"));
    written = lq::saveInto(*theme, folder, QStringLiteral("theme.xmlbase")) && written;
    if (site->location())
        written = lq::saveInto(*site->location(), folder, QStringLiteral("location.xmlbase")) && written;
    if (!written)
        return fail(QStringLiteral("could not convert ") + folder.path());
    return true;
}

bool MyDocument::readFromFile(const QString& folderPath)
{
    finishSaving();
    // The records of a build of the site read before are written before its lock goes.
    _exportPreparation.waitForRecords();
    waitForWritingsTo(folderPath);
    _lastError.clear();
    bool opened = false;
    lq::uiFrame(this, "readFromFile:ofType:", [&] {
        const QString folder = lq::documentfolder::withoutTrailingSlash(folderPath);
        const std::shared_ptr<lq::ConfinedFolder> gateway = QFileInfo(folder).isDir() ? lq::ConfinedFolder::open(folder) : nullptr;
        if (!gateway) {
            fail(QStringLiteral("it is not a folder"));
            return;
        }
        lq::ConfinedFolder& site = *gateway;
        const QString siteFile = QStringLiteral("site.xmlbase");
        const QString oldSiteFile = QStringLiteral("site.xml");
        const QString themeFile = QStringLiteral("theme.xmlbase");
        const auto there = [&](const QString& name) {
            const lq::ConfinedFolder::Kind kind = site.status(name).kind;
            return kind != lq::ConfinedFolder::Kind::Missing && kind != lq::ConfinedFolder::Kind::Refused;
        };
        // A folder that holds no site of any layout is left as it is; one
        // whose site a killed change (a Save As) was putting in place holds it
        // once the change is finished below.
        if (!there(siteFile) && !there(oldSiteFile) && !there(QStringLiteral("index.xml")) && !there(SiteJournal::journalName)) {
            fail(QStringLiteral("it holds no Lumenquill website (no site.xmlbase and theme.xmlbase)"));
            return;
        }
        // Nothing is touched before the folder is ours.
        QString why;
        if (!_lock.acquire(folder, &why)) {
            fail(why);
            return;
        }
        if (!_lock.takenOver().isEmpty())
            addActivityString(_lock.takenOver());
        if (!SiteJournal::recover(site, &why)) {
            fail(QStringLiteral("the save that was interrupted there cannot be finished: ") + why);
            return;
        }
        for (const QString& sub : { QStringLiteral("bitmaps2"), QStringLiteral("revert") })
            if (!ensureFolder(site, sub, &why))
                reportRefusal(why);
        if (!there(siteFile) || !there(themeFile)) {
            if (!importLegacy(site, there(oldSiteFile)))
                return;
        } else if (there(oldSiteFile) && !(site.modificationTime(siteFile) > site.modificationTime(oldSiteFile))) {
            const int choice = _choice ? _choice(QStringLiteral("Lumenquill 2.0 Warning"),
                                             QStringLiteral("Lumenquill has detected this file was recently edited with Lumenquill 1.2.  "
                                                            "Lumenquill 2.0 and Lumenquill 1.2 do not have compatible file formats so these "
                                                            "changes will not be seen.  To update your file to see the changes made in "
                                                            "Lumenquill 1.2 press the ReImport File button."),
                                             { QStringLiteral("Continue"), QStringLiteral("ReImport File"), QStringLiteral("More Info Please") })
                                       : 0;
            if (choice == 1) {
                lq::log(QStringLiteral("Reimporting file"));
                if (!importLegacy(site, true))
                    return;
            } else if (choice == 2) {
                lq::openURL(QUrl(formatChangePage()));
            }
        }

        // The memory the site's text is read into holds the first text the
        // site is written to (SiteText): the memory is the program's already.
        QString readText;
        auto siteTree = std::dynamic_pointer_cast<XmlSite>(lq::createWithFile(site, siteFile, readText));
        auto theme = std::dynamic_pointer_cast<XmlTheme>(lq::createWithFile(site, themeFile));
        auto location = std::dynamic_pointer_cast<XmlLocation>(lq::createWithFile(site, QStringLiteral("location.xmlbase")));
        auto rss = std::dynamic_pointer_cast<XmlRSS>(lq::createWithFile(site, QStringLiteral("rss.xmlbase")));
        if (!location)
            location = siteTree && siteTree->location() ? std::dynamic_pointer_cast<XmlLocation>(siteTree->location()->copyWithZone()) : nullptr;
        if (!location)
            location = XmlLocation::create();
        if (!rss)
            rss = XmlRSS::create();
        if (!siteTree || !theme) {
            fail(couldNotRead());
            return;
        }
        // The pictures the saved files use, by the numbers just read: the
        // sweep below takes them instead of reading the files again.
        const QSet<QString> savedPictures = SitePictures::picturesOfTrees(*siteTree, theme.get());
        _folder = gateway;
        _location = location;
        // A record an earlier release kept belongs to the destination the
        // site was saved with.
        if (const QString adopted = DestinationRecords(gateway).adoptEarlierRecord(PublishDestination::of(*location)); !adopted.isEmpty())
            addActivityString(adopted);
        _rss = rss;
        _rss->setDocument(this);
        adopt(siteTree, theme);
        _siteText.keepMemory(std::move(readText));
        // Opening is no edit.
        falseAlarm(true);
        struct Resume {
            MyDocument* document;
            ~Resume() { document->falseAlarm(false); }
        } resume { this };
        opened = true;
        // The newest version holds what the files just read hold, as every save makes one.
        _known = {};
        _known.versionIsSavedFiles = true;
        _known.savedHasVersion = true;

        _site->setRootDir(folder);
        _theme->setRootDir(folder);
        _theme->crossReferenceXmlSite(_site.get());

        _siteNeedsRebuild = false;
        if (!site.isFolder(QStringLiteral("temp"))) {
            if (!ensureFolder(site, QStringLiteral("temp"), &why))
                reportRefusal(why);
            _siteNeedsRebuild = true;
        }
        _site->refreshFiles();
        DocumentSnapshots(*this).trimSnapshots();
        // What an unsaved import of a killed program, or only the snapshots
        // just trimmed, used: the snapshots are read aside.
        SitePictures(*this).removeUnusedPicturesAside(savedPictures);

        // Only a counter that would hand out a number already in use needs
        // the rebuild; one ahead (after the newest photo was deleted) skips
        // numbers, which harms nothing.
        const int largest = SitePictures(*this).maxPhotoSequenceNumber() + 1;
        if (largest > _site->imageSeqTest()) {
            lq::log(QString::number(largest) + QStringLiteral(" != ") + QString::number(_site->imageSeqTest()));
            _siteNeedsRebuild = true;
        }
    });
    if (opened)
        clearChangeCount();
    else
        _lock.release();
    return opened;
}

// --- Revert --------------------------------------------------------------------------

void MyDocument::adoptVersion(const std::shared_ptr<XmlSite>& siteTree, const std::shared_ptr<XmlTheme>& theme)
{
    falseAlarm(true);
    adopt(siteTree, theme);
    _theme->crossReferenceXmlSite(_site.get());
    _site->refreshFiles();
    // A snapshot's counter may lie behind pictures imported since: the
    // next import must not overwrite one that another snapshot uses.
    const SitePictures pictures(*this);
    const int next = std::max(pictures.maxPictureNumberOnDisk(), pictures.maxPhotoSequenceNumber()) + 1;
    if (_site->imageSeqTest() < next)
        _site->setImageSeqNumber(next);
    falseAlarm(false);
    // The version is what the files hold: what was edited before it is gone.
    clearChangeCount();
    XmlHomePage* home = _site->homepage();
    _currentObject = home ? home->UUID() : QString();
    _currentType = 0;
    _currentAlbum.clear();
    if (_reload)
        _reload();
}

bool MyDocument::revertAside(const QString& snapshot, Told told)
{
    _lastError.clear();
    return lq::uiFrame(this, "revertFromFile:", [&]() -> bool {
        // The version is read from the folder as the changes under way leave it.
        const std::shared_ptr<lq::ConfinedFolder> folder = siteFolder();
        const QString path = fileName();
        if (path.isEmpty() || !folder)
            return fail(QStringLiteral("no document to revert"));
        const lq::ConfinedFolder& site = *folder;
        // The snapshot is copied out of the site into a private folder,
        // unpacked and read and checked there: the document changes only once
        // its site and theme read back, and only the document's own files
        // are ever taken from it.
        auto unpacking = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumenquill-revert-XXXXXX"));
        if (!unpacking->isValid())
            return fail(QStringLiteral("could not revert: no private folder to unpack the snapshot into"));
        QString why;
        QString archive = snapshot;
        if (const std::optional<QString> inside = site.nameOf(snapshot)) {
            archive = unpacking->filePath(QStringLiteral("snapshot.qvzip"));
            if (!site.copyOut(*inside, archive, &why))
                return fail(QStringLiteral("could not revert: the snapshot cannot be read: ") + why);
        }
        const QString unpacked = unpacking->filePath(QStringLiteral("snapshot"));
        if (!QDir().mkdir(unpacked) || !lq::unzipInto(archive, unpacked))
            return fail(QStringLiteral("could not revert: the snapshot cannot be unpacked: ") + snapshot);
        auto siteTree = std::dynamic_pointer_cast<XmlSite>(lq::createWithFile(unpacked + QStringLiteral("/site.xmlbase")));
        auto theme = std::dynamic_pointer_cast<XmlTheme>(lq::createWithFile(unpacked + QStringLiteral("/theme.xmlbase")));
        if (!siteTree || !theme)
            return fail(QStringLiteral("the snapshot lacks a readable site or theme: ") + snapshot);
        siteTree->setRootDir(path);
        theme->setRootDir(path);

        // The version's four files and theme pictures replace the old ones
        // in one change written on the writing's thread (a kill leaves the
        // document as it was or reverted); the document takes the version's
        // trees once it is written, and stays as it was when it is not.
        std::optional<DocumentSave::Inputs> inputs = takeTexts(path, QString(), false, siteTree.get(), theme.get());
        if (!inputs)
            return false;
        inputs->reverting = unpacking;
        inputs->versionPictures = unpacked + QStringLiteral("/bitmaps2");
        startWriting(std::move(*inputs), _changeCount, std::move(told), {});
        _pending.back().ended = [this, siteTree, theme](const DocumentSave& written) {
            if (written.outcome().saved)
                adoptVersion(siteTree, theme);
        };
        return true;
    });
}
