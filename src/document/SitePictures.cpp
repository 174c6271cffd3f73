#include "document/SitePictures.h"

#include "document/BuiltSiteStates.h"
#include "document/GeneratedSiteFolder.h"
#include "document/MyDocument.h"
#include "document/SnapshotPictures.h"
#include "model/core/ElementFiles.h"
#include "model/core/ElementRegistry.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlPhoto.h"
#include "model/site/XmlSite.h"
#include "pipeline/BuildLedger.h"
#include "pipeline/XmlProcessor.h"
#include "pipeline/XmlRebuildPhoto.h"
#include "pipeline/XmlWorkAside.h"
#include "platform/Alert.h"
#include "platform/ExceptionFrame.h"
#include "platform/ConfinedFolder.h"
#include "platform/InputLimits.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "theme/XmlTheme.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Calls `use` with every picture number the tree's elements hold: each
// photo's, the trash's included, and each page's representative picture.
// The numbers are the elements' own, as the reader took them from the file.
void forEachPictureNumber(XmlBase& tree, const std::function<void(int)>& use)
{
    tree.callSelectorOnObject([&](XmlBase& element) {
        if (const XmlPhoto* photo = dynamic_cast<const XmlPhoto*>(&element))
            use(photo->imageSeqNumber());
        if (const XmlAlbum* page = dynamic_cast<const XmlAlbum*>(&element))
            use(page->repPictureNumber());
    });
}

// Adds the names ("image<N>.jpg") of the pictures the tree uses.
void addPicturesOf(XmlBase& tree, QSet<QString>& names)
{
    forEachPictureNumber(tree, [&](int number) { names.insert(QStringLiteral("image%1.jpg").arg(number)); });
}

// The pictures of one document file, read by the element reader as opening
// the site reads it. Nothing when the file cannot be read, or, for the
// site, is no site.
std::optional<QSet<QString>> picturesOfTree(const XmlBasePtr& tree, bool isSite)
{
    if (!tree || (isSite && !XmlSite::cast(tree.get())))
        return std::nullopt;
    QSet<QString> names;
    addPicturesOf(*tree, names);
    return names;
}

// The pictures the site and theme files as last saved use; nothing when
// the site file, or a theme file that is there, cannot be read. Both are
// read through the site's gateway.
std::optional<QSet<QString>> picturesOfSavedSite(const lq::ConfinedFolder& folder)
{
    std::optional<QSet<QString>> names = picturesOfTree(lq::createWithFile(folder, QStringLiteral("site.xmlbase")), true);
    const QString themeFile = QStringLiteral("theme.xmlbase");
    if (!names || folder.status(themeFile).kind == lq::ConfinedFolder::Kind::Missing)
        return names;
    const std::optional<QSet<QString>> theme = picturesOfTree(lq::createWithFile(folder, themeFile), false);
    if (!theme)
        return std::nullopt;
    return names->unite(*theme);
}

// The states of the saved site, its theme and its snapshots, each by its
// name: a save changes one of them.
QList<std::pair<QString, lq::ConfinedFolder::Status>> statesOfSavedFiles(const lq::ConfinedFolder& folder)
{
    QList<std::pair<QString, lq::ConfinedFolder::Status>> states;
    for (const QString& name : { QStringLiteral("site.xmlbase"), QStringLiteral("theme.xmlbase"), QStringLiteral("revert") })
        states.append({ name, folder.status(name) });
    for (const lq::ConfinedFolder::Entry& entry : folder.list(QStringLiteral("revert")).value_or(QList<lq::ConfinedFolder::Entry>()))
        states.append({ QStringLiteral("revert/") + entry.name, entry.status });
    return states;
}

bool sameStates(const QList<std::pair<QString, lq::ConfinedFolder::Status>>& one, const QList<std::pair<QString, lq::ConfinedFolder::Status>>& other)
{
    return std::equal(one.cbegin(), one.cend(), other.cbegin(), other.cend(), [](const auto& a, const auto& b) {
        return a.first == b.first && a.second.kind == b.second.kind && a.second.size == b.second.size
            && a.second.modifiedNanoseconds == b.second.modifiedNanoseconds && a.second.changedNanoseconds == b.second.changedNanoseconds
            && a.second.device == b.second.device && a.second.inode == b.second.inode;
    });
}

// The names of the pictures right in "pictures" that the program numbers
// ("image<N>.jpg", N as the program writes it), with their numbers.
QHash<QString, int> numberedPictures(const lq::ConfinedFolder& folder)
{
    QHash<QString, int> pictures;
    static const QRegularExpression picture(QStringLiteral("^image(\\d+)\\.jpg$"));
    for (const QString& name : folder.names(QStringLiteral("pictures"))) {
        const QRegularExpressionMatch match = picture.match(name);
        bool ok = false;
        const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        if (ok && match.captured(1) == QString::number(number))
            pictures.insert(name, number);
    }
    return pictures;
}

// Why nothing goes through a "pictures" that is a link, or "".
QString linkRefusal(const lq::ConfinedFolder& folder)
{
    if (folder.status(QStringLiteral("pictures")).kind != lq::ConfinedFolder::Kind::Link)
        return QString();
    return QStringLiteral("The pictures that nothing uses are left as they are: ") + folder.pathOf(QStringLiteral("pictures"))
        + QStringLiteral(" is a link, which is never followed");
}

// Removes the numbered pictures with their files; the numbers removed, in
// order, and a line for each picture that stays.
QList<int> removeNumbered(lq::ConfinedFolder& folder, const QHash<QString, int>& pictures, QStringList& logged)
{
    QList<int> removed;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        QString why;
        if (SitePictures::removePictureFiles(folder, it.value(), &why))
            removed.append(it.value());
        else
            logged.append(QStringLiteral("A picture that nothing uses stays: ") + why);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

// The line of the Activity log that says what a rebuild took away: the
// names at the top of the site folder, and the pictures nothing used (the
// first few by name).
QString rebuildLine(const QStringList& removed, const QStringList& pictures)
{
    QStringList parts;
    if (!removed.isEmpty())
        parts.append(QStringLiteral("what every build makes again (") + removed.join(QStringLiteral(", ")) + QLatin1Char(')'));
    if (!pictures.isEmpty()) {
        const qsizetype named = 5;
        QString list = pictures.mid(0, named).join(QStringLiteral(", "));
        if (pictures.size() > named)
            list += QStringLiteral(" and ") + QString::number(pictures.size() - named) + QStringLiteral(" more");
        parts.append(QString::number(pictures.size()) + (pictures.size() == 1 ? QStringLiteral(" picture") : QStringLiteral(" pictures"))
            + QStringLiteral(" nothing uses (") + list + QLatin1Char(')'));
    }
    if (parts.isEmpty())
        return QStringLiteral("Rebuild Website removed nothing");
    return QStringLiteral("Rebuild Website removed ") + parts.join(QStringLiteral(" and "));
}

} // namespace

SitePictures::SitePictures(MyDocument& document)
    : _document(document)
{
}

QStringList SitePictures::rebuiltByBuilds()
{
    return QStringList { GeneratedSiteFolder::homepage(), QStringLiteral("temp") } + BuildLedger::recordNames()
        + QStringList { BuiltSiteStates::fileName(), MyDocument::generatedSiteDigests };
}

void SitePictures::delayedRebuildEntireSite()
{
    lq::uiFrame(&_document, "delayedRebuildEntireSite:", [&] {
        lq::runAlert(QStringLiteral("Rebuild Website"),
            QStringLiteral("Lumenquill has detected your site needs to be rebuilt - this will optimize your file and correct any errors."),
            QStringLiteral("OK"));
        rebuildEntireSite();
    });
}

void SitePictures::rebuildEntireSite()
{
    lq::uiFrame(&_document, "rebuildEntireSite", [&] {
        const QString folder = _document.fileName();
        XmlSite* site = _document.site();
        const std::shared_ptr<lq::ConfinedFolder> gateway = _document.siteFolder();
        if (!site || folder.isEmpty() || !gateway)
            return;
        lq::ConfinedFolder& files = *gateway;
        QString why;
        // The last build's records go once they are written.
        _document.exportPreparation().waitForRecords();
        // 1. What every build makes again goes (rebuiltByBuilds); nothing
        // else at the top of the site is the rebuild's to take away.
        QStringList removed;
        for (const QString& name : rebuiltByBuilds()) {
            if (files.status(name).kind == lq::ConfinedFolder::Kind::Missing)
                continue;
            if (files.remove(name, &why))
                removed.append(name);
            else
                _document.reportRefusal(QStringLiteral("Rebuild Website: ") + why);
        }
        // 2. The folders every build writes into.
        for (const char* name : { "temp", "bitmaps2", "revert", "homepage", "homepage/pictures", "homepage/bitmaps", "files" })
            if (!MyDocument::ensureFolder(files, QLatin1String(name), &why))
                _document.reportRefusal(QStringLiteral("Rebuild Website: ") + why);
        // 3 and 4 once the saved site and its snapshots are read aside,
        // while the window goes on; then 5, every photo's internal images
        // made again.
        auto processor = XmlProcessor::create();
        processor->setRootDir(folder);
        processor->setStatusMessage(QStringLiteral("Rebuilding site..."));
        const QString status = processor->statusMessage();
        processor->addChild(lookAside({}, status, [removed](const SitePictures& pictures, const SavedLook& look) {
            pictures.sweepAfterLook(look, removed);
        }));
        for (const std::shared_ptr<XmlBase>& item : _document.webItems())
            if (auto* page = dynamic_cast<XmlAlbum*>(item.get()))
                for (const XmlBasePtr& photo : page->photoObjects())
                    processor->addChild(XmlRebuildPhoto::createForUUID(photo->UUID()));
        _document.startProcessor(processor);
    });
}

// What a look at the saved files read, on a thread of its own: the states
// those files had as they were read, the saved site's pictures (given or
// read), the snapshots' (when they had to be read) and what reading them
// logged.
struct SitePictures::SavedLook {
    std::shared_ptr<lq::ConfinedFolder> folder;
    QList<std::pair<QString, lq::ConfinedFolder::Status>> states;
    std::optional<QSet<QString>> saved;
    bool snapshotsRead = false;
    SnapshotPictures::Outcome snapshots;
    QStringList logged;

    // Takes the look; any thread. It holds no element of the open site.
    static SavedLook of(const lq::ConfinedFolder& folder, const LookFor& asked)
    {
        SavedLook look;
        look.states = statesOfSavedFiles(folder);
        look.saved = asked.saved;
        if (!look.saved) {
            const ElementRegistry::ThreadScope registry;
            lq::Services none;
            const lq::ThreadServicesScope quiet(none);
            const lq::ThreadLogSink kept([&look](const QString& line) { look.logged.append(line); });
            look.saved = picturesOfSavedSite(folder);
        }
        if (!look.saved)
            return look;
        // The snapshots are read only when a picture may go.
        if (asked.mayGo && std::all_of(asked.mayGo->keyBegin(), asked.mayGo->keyEnd(), [&](const QString& name) { return look.saved->contains(name); }))
            return look;
        look.snapshots = SnapshotPictures::of(folder);
        look.snapshotsRead = true;
        return look;
    }
    // The pictures of `mayGo` that neither the saved site nor a snapshot
    // uses: none when either could not be read.
    QHash<QString, int> unusedOf(QHash<QString, int> mayGo) const
    {
        if (!saved || (snapshotsRead && !snapshots.names))
            return {};
        for (const QString& name : *saved)
            mayGo.remove(name);
        for (const QString& name : snapshots.names.value_or(QSet<QString>()))
            mayGo.remove(name);
        return mayGo;
    }
    // The pictures the saved site and the snapshots use together; nothing
    // when either could not be read.
    std::optional<QSet<QString>> savedAndSnapshots() const
    {
        if (!saved || !snapshots.names)
            return std::nullopt;
        return QSet<QString>(*saved).unite(*snapshots.names);
    }
    // What reading them logged, and why a snapshot could not be read.
    QStringList lines() const
    {
        QStringList all = logged;
        if (snapshotsRead) {
            all += snapshots.logged;
            if (!snapshots.names)
                all.append(snapshots.why);
        }
        return all;
    }
};

std::shared_ptr<XmlWorkAside> SitePictures::lookAside(const LookFor& asked, const QString& status, AfterLook then) const
{
    MyDocument& document = _document;
    return XmlWorkAside::createWithWork([&document, folder = _document.siteFolder(), written = _document.saveWritten(),
                                            before = _document.beforeReadingAside(), asked, status, then] {
        // A save under way is read once it is written.
        written.wait();
        if (before)
            before();
        auto look = std::make_shared<SavedLook>(SavedLook::of(*folder, asked));
        look->folder = folder;
        return XmlWorkAside::Finish([&document, look, asked, status, then] {
            SitePictures(document).takeLook(*look, asked, status, then);
            return false;
        });
    });
}

void SitePictures::takeLook(const SavedLook& look, const LookFor& asked, const QString& status, const AfterLook& then) const
{
    lq::uiFrame(&_document, "takeLook", [&] {
        const std::shared_ptr<lq::ConfinedFolder> gateway = _document.siteFolder();
        if (!_document.site() || !gateway)
            return;
        // A save since (or a save as) changed what was read: read again.
        if (gateway != look.folder || !sameStates(look.states, statesOfSavedFiles(*gateway))) {
            auto again = XmlProcessor::create();
            again->setRootDir(_document.fileName());
            again->setStatusMessage(status);
            again->addChild(lookAside({ std::nullopt, asked.mayGo }, status, then));
            _document.startProcessorNext(again);
            return;
        }
        then(*this, look);
    });
}

void SitePictures::sweepAfterLook(const SavedLook& look, const QStringList& removed) const
{
    lq::uiFrame(&_document, "rebuildEntireSite", [&] {
        const std::shared_ptr<lq::ConfinedFolder> gateway = _document.siteFolder();
        XmlSite* site = _document.site();
        if (!site || !gateway)
            return;
        for (const QString& line : look.lines())
            lq::log(line);
        lq::ConfinedFolder& files = *gateway;
        QString why;
        // 3. Pictures that neither the site nor a snapshot uses. A "pictures"
        // that is a link is never listed: nothing goes through it.
        const QSet<QString> used = picturesInUse({}, look.savedAndSnapshots());
        const std::optional<QList<lq::ConfinedFolder::Entry>> entries = files.list(QStringLiteral("pictures"), &why, true);
        if (!entries && files.status(QStringLiteral("pictures")).kind != lq::ConfinedFolder::Kind::Missing)
            _document.reportRefusal(QStringLiteral("Rebuild Website left the pictures as they are: ") + why);
        if (look.saved && !look.snapshots.names)
            _document.reportRefusal(QStringLiteral("Rebuild Website kept every picture: ") + look.snapshots.why);
        QStringList picturesRemoved;
        for (const lq::ConfinedFolder::Entry& entry : entries.value_or(QList<lq::ConfinedFolder::Entry>())) {
            if (used.contains(entry.name))
                continue;
            // A folder holding a picture in use stays.
            const QString below = entry.name + QLatin1Char('/');
            const bool holdsUsed = std::any_of(used.begin(), used.end(), [&](const QString& name) { return name.startsWith(below); });
            const QString picture = QStringLiteral("pictures/") + entry.name;
            // What was below a folder that went went with it.
            if (holdsUsed || files.status(picture).kind == lq::ConfinedFolder::Kind::Missing)
                continue;
            if (files.remove(picture, &why))
                picturesRemoved.append(entry.name);
            else
                lq::log(why);
        }
        _document.reportOutcome(rebuildLine(removed, picturesRemoved));
        // 4. The picture counter goes past every picture there is.
        site->setImageSeqNumber(getMaxPhotoSequenceNumber() + 1);
    });
}

void SitePictures::rebuildPhotoAlbum(XmlAlbum* page)
{
    lq::uiFrame(&_document, "rebuildPhotoAlbum:", [&] {
        auto processor = XmlProcessor::create();
        processor->setRootDir(_document.fileName());
        processor->setStatusMessage(QStringLiteral("Rebuilding photo album..."));
        if (page)
            for (const XmlBasePtr& photo : page->photoObjects())
                processor->addChild(XmlRebuildPhoto::createForUUID(photo->UUID()));
        if (processor->numberChildren() > 0)
            _document.startProcessor(processor);
    });
}

void SitePictures::picturesInUseAside(const QString& status, std::function<void(const InUse& inUse, const QString& refusal)> then) const
{
    lq::uiFrame(&_document, "picturesInUseAside:", [&] {
        if (!_document.siteFolder()) {
            const QSet<QString> nothingSaved;
            then([this, &nothingSaved](const QStringList& leaving) { return picturesInUse(leaving, nothingSaved); }, QString());
            return;
        }
        auto script = XmlProcessor::create();
        script->setRootDir(_document.fileName());
        script->setStatusMessage(status);
        script->addChild(lookAside({}, status, [then](const SitePictures& pictures, const SavedLook& look) {
            for (const QString& line : look.lines())
                lq::log(line);
            const std::optional<QSet<QString>> read = look.savedAndSnapshots();
            QString refusal;
            if (!read)
                refusal = look.saved ? look.snapshots.why : QStringLiteral("the site as last saved cannot be read");
            then([&pictures, &read](const QStringList& leaving) { return pictures.picturesInUse(leaving, read); }, refusal);
        }));
        _document.startProcessor(script);
    });
}

QSet<QString> SitePictures::picturesInUse(const QStringList& leaving, const std::optional<QSet<QString>>& savedAndSnapshots) const
{
    QSet<QString> used;
    XmlSite* site = _document.site();
    if (!site)
        return used;
    QHash<QString, int> uses;
    for (const QString& name : site->picturesInSite())
        ++uses[name];
    for (const QString& name : leaving)
        --uses[name];
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (it.value() > 0)
            used.insert(it.key());
    if (savedAndSnapshots)
        return used.unite(*savedAndSnapshots);
    // What cannot be read may name any of them.
    if (const std::shared_ptr<lq::ConfinedFolder> folder = _document.siteFolder())
        for (const QString& name : folder->names(QStringLiteral("pictures"), true))
            used.insert(name);
    return used;
}

QSet<QString> SitePictures::picturesOfTrees(XmlBase& site, XmlBase* theme)
{
    QSet<QString> names;
    addPicturesOf(site, names);
    if (theme)
        addPicturesOf(*theme, names);
    return names;
}

SitePictures::Swept SitePictures::removeUnusedPictures(lq::ConfinedFolder& folder)
{
    Swept swept;
    swept.refusal = linkRefusal(folder);
    if (!swept.refusal.isEmpty())
        return swept;
    const QHash<QString, int> mayGo = numberedPictures(folder);
    if (mayGo.isEmpty())
        return swept;
    const SavedLook look = SavedLook::of(folder, { std::nullopt, mayGo });
    swept.logged = look.lines();
    swept.removed = removeNumbered(folder, look.unusedOf(mayGo), swept.logged);
    return swept;
}

void SitePictures::removeUnusedPicturesAside(const QSet<QString>& saved) const
{
    lq::uiFrame(&_document, "removeUnusedPictures:", [&] {
        const std::shared_ptr<lq::ConfinedFolder> folder = _document.siteFolder();
        if (!folder)
            return;
        if (const QString refusal = linkRefusal(*folder); !refusal.isEmpty()) {
            _document.reportRefusal(refusal);
            return;
        }
        QHash<QString, int> mayGo = numberedPictures(*folder);
        for (const QString& name : saved)
            mayGo.remove(name);
        if (mayGo.isEmpty())
            return;
        const QString status = QStringLiteral("Looking for pictures nothing uses...");
        auto script = XmlProcessor::create();
        script->setRootDir(_document.fileName());
        script->setStatusMessage(status);
        script->addChild(lookAside({ saved, mayGo }, status, [mayGo](const SitePictures& pictures, const SavedLook& look) {
            pictures.removeAfterLook(look, mayGo);
        }));
        _document.startProcessor(script);
    });
}

void SitePictures::removeAfterLook(const SavedLook& look, const QHash<QString, int>& mayGo) const
{
    QStringList lines = look.lines();
    QHash<QString, int> unused = look.unusedOf(mayGo);
    // What the site uses now stays: a photo imported since the open may
    // have taken the number of a picture nothing saved used.
    if (XmlSite* site = _document.site())
        for (const QString& name : picturesOfTrees(*site, _document.theme()))
            unused.remove(name);
    const std::shared_ptr<lq::ConfinedFolder> folder = _document.siteFolder();
    if (folder && !unused.isEmpty())
        removeNumbered(*folder, unused, lines);
    for (const QString& line : lines)
        lq::log(line);
}

bool SitePictures::removePictureFiles(int number, QString* failure) const
{
    const std::shared_ptr<lq::ConfinedFolder> folder = _document.siteFolder();
    return !folder || removePictureFiles(*folder, number, failure);
}

bool SitePictures::removePictureFiles(lq::ConfinedFolder& folder, int number, QString* failure)
{
    const QString n = QString::number(number);
    // The imported picture goes last: a failure before it leaves the photo
    // whole (what a build or an import made can be made again). Deleted
    // through the site folder's gateway: a link on the way (a "pictures"
    // folder that is a link) stops the deletion, and a link in a picture's
    // place goes, never what it points at.
    const QStringList names {
        XmlPhoto::thumbnailName(number),
        XmlPhoto::fullSizeName(number),
        XmlPhoto::iconName(number),
        QStringLiteral("homepage/pictures/thumb") + n + QStringLiteral(".jpg"),
        QStringLiteral("homepage/pictures/thumb") + n + QStringLiteral(".png"),
        QStringLiteral("homepage/pictures/image") + n + QStringLiteral(".jpg"),
        QStringLiteral("pictures/image") + n + QStringLiteral(".jpg"),
    };
    for (const QString& name : names) {
        QString why;
        const lq::ConfinedFolder::Status status = folder.status(name, &why);
        if (status.kind == lq::ConfinedFolder::Kind::Missing)
            continue;
        // Only a file, or a link in its place, is a picture to delete.
        if (status.kind == lq::ConfinedFolder::Kind::Folder || status.kind == lq::ConfinedFolder::Kind::Other)
            why = QStringLiteral("it is not a file");
        const bool file = status.kind == lq::ConfinedFolder::Kind::File || status.kind == lq::ConfinedFolder::Kind::Link;
        if (!file || !folder.remove(name, &why)) {
            if (failure)
                *failure = QStringLiteral("\"") + folder.pathOf(name) + QStringLiteral("\" could not be deleted: ") + why;
            return false;
        }
    }
    return true;
}

int SitePictures::getMaxPhotoSequenceNumber() const
{
    int largest = 0;
    static const QRegularExpression picture(QStringLiteral("^image(\\d+)\\.[^./]+$"));
    const std::shared_ptr<lq::ConfinedFolder> folder = _document.siteFolder();
    for (const QString& path : folder ? folder->names(QStringLiteral("pictures"), true) : QStringList()) {
        const QRegularExpressionMatch match = picture.match(path.section(QLatin1Char('/'), -1));
        bool ok = false;
        const int number = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        if (ok)
            largest = std::max(largest, number);
    }
    return largest;
}

int SitePictures::maxPhotoSequenceNumber() const
{
    int largest = 0;
    if (XmlSite* site = _document.site())
        forEachPictureNumber(*site, [&](int number) { largest = std::max(largest, number); });
    return largest;
}

int SitePictures::maxPictureNumberOnDisk() const
{
    int largest = 0;
    static const QRegularExpression picture(QStringLiteral("^image(\\d+)\\.jpg$"));
    const std::shared_ptr<lq::ConfinedFolder> folder = _document.siteFolder();
    for (const QString& name : folder ? folder->names(QStringLiteral("pictures")) : QStringList()) {
        const QRegularExpressionMatch match = picture.match(name);
        if (match.hasMatch())
            largest = std::max(largest, match.captured(1).toInt());
    }
    return largest;
}
