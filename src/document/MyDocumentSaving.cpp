// Saving a document: its four files and a snapshot in one change of the
// folder, Save As, the archive of the document, and the theme import that
// comes in with a save.
#include "document/MyDocument.h"

#include "document/DocumentSave.h"
#include "document/DocumentSnapshots.h"
#include "document/MyDocumentPrivate.h"
#include "document/SiteJournal.h"
#include "document/SitePictures.h"
#include "document/Snapshots.h"
#include "document/ThemeArchive.h"
#include "model/core/XmlBase.h"
#include "model/feed/XmlRSS.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "platform/Alert.h"
#include "platform/ConfinedFolder.h"
#include "platform/ExceptionFrame.h"
#include "platform/InputLimits.h"
#include "platform/Log.h"
#include "platform/Zip.h"
#include "publish/XmlLocation.h"
#include "templates/XmlStyleSheet.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QTemporaryDir>

namespace {

const QStringList documentFolders { QStringLiteral("pictures"), QStringLiteral("temp"), QStringLiteral("bitmaps2"),
    QStringLiteral("revert"), QStringLiteral("homepage"), QStringLiteral("homepage/pictures"), QStringLiteral("files"),
    QStringLiteral("homepage/bitmaps") };

// The saves of saveAside being written, by the folder they write to: a
// document that opens or saves a folder while another document of this
// program writes to it waits for that writing first. Used on the window's
// thread only.
QHash<QString, std::weak_ptr<DocumentSave>>& writings()
{
    static QHash<QString, std::weak_ptr<DocumentSave>> saves;
    return saves;
}

QString folderKey(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

} // namespace

// --- Save ----------------------------------------------------------------------------

bool MyDocument::writeWithBackupToFile(const QString& folder)
{
    return saveFileWithComment(folder, QString());
}

bool MyDocument::saveFileWithComment(const QString& folderPath, const QString& comment)
{
    return save(folderPath, comment, nullptr, nullptr);
}

bool MyDocument::saveForPublication()
{
    // The window's road, waited for.
    bool written = false;
    if (!saveForPublicationAside([&written](bool saved) { written = saved; }))
        return false;
    finishSaving();
    return written;
}

bool MyDocument::save(const QString& folderPath, const QString& comment, const ThemeArchive* bringing, QStringList* kept,
    bool versionOnlyIfChanged)
{
    finishSaving();
    _lastError.clear();
    return lq::uiFrame(this, "saveFile:withComment:", [&]() -> bool {
        const std::shared_ptr<DocumentSave> save = beginSave(folderPath, comment, bringing, versionOnlyIfChanged);
        if (!save)
            return false;
        save->write();
        if (!endSave(*save))
            return false;
        if (kept)
            *kept = save->outcome().kept;
        clearChangeCount();
        return true;
    });
}

bool MyDocument::saveAside(std::function<void(bool saved)> told)
{
    return lq::uiFrame(this, "saveDocument:", [&] { return writeAside(QString(), false, std::move(told)) != nullptr; });
}

bool MyDocument::saveForPublicationAside(std::function<void(bool saved)> told)
{
    return lq::uiFrame(this, "saveDocument", [&] {
        std::shared_ptr<DocumentSave> save = writeAside(Snapshots::publicationComment, true, std::move(told));
        _publicationSave = save;
        return save != nullptr;
    });
}

std::shared_ptr<DocumentSave> MyDocument::writeAside(const QString& comment, bool versionOnlyIfChanged, std::function<void(bool saved)> told)
{
    finishSaving();
    _lastError.clear();
    const std::shared_ptr<DocumentSave> save = beginSave(fileName(), comment, nullptr, versionOnlyIfChanged);
    if (!save)
        return nullptr;
    // The edits up to now are in the texts taken: the document counts as
    // saved unless the writing fails. What is edited meanwhile counts anew.
    const int counted = _changeCount;
    clearChangeCount();
    if (!_savingEnds)
        _savingEnds = std::make_unique<QObject>();
    // The thread of the last save ended long ago.
    if (_spentThread.joinable())
        _spentThread.join();
    const quint64 number = ++_savesStarted;
    _saving = std::make_unique<Saving>(Saving { save, counted, std::move(told), number });
    writings().insert(folderKey(fileName()), save);
    _savingThread = std::thread([save, number, ends = _savingEnds.get(), before = _beforeWriting, this] {
        if (before)
            before();
        save->write();
        // Taken in on the window's thread, unless a later operation took
        // it in first (and maybe started the next save).
        QMetaObject::invokeMethod(ends, [this, number] {
            if (_saving && _saving->number == number)
                finishSaving();
        });
    });
    return save;
}

void MyDocument::waitForWritingsTo(const QString& folder)
{
    QHash<QString, std::weak_ptr<DocumentSave>>& saves = writings();
    if (saves.isEmpty())
        return;
    const auto found = saves.constFind(folderKey(folder));
    if (found == saves.constEnd())
        return;
    const QString key = found.key();
    if (const std::shared_ptr<DocumentSave> save = found->lock())
        save->written().wait();
    saves.remove(key);
}

void MyDocument::finishSaving()
{
    if (!_saving) {
        // Another document's save to this folder.
        if (!fileName().isEmpty())
            waitForWritingsTo(fileName());
        return;
    }
    // Written is enough: the thread, ending, touches nothing of the document.
    _saving->save->written().wait();
    if (_spentThread.joinable())
        _spentThread.join();
    _spentThread = std::move(_savingThread);
    const Saving saving = std::move(*_saving);
    _saving.reset();
    const bool saved = lq::uiFrame(this, "finishSaving", [&] { return endSave(*saving.save); });
    if (!saved && saving.counted > 0) {
        // Unsaved, the edits it held count again.
        _changeCount += saving.counted;
        if (_edited)
            _edited(true);
    }
    if (saving.told)
        saving.told(saved);
}

std::shared_future<void> MyDocument::saveWritten() const
{
    if (_saving)
        return _saving->save->written();
    std::promise<void> none;
    none.set_value();
    return none.get_future().share();
}

std::shared_ptr<DocumentSave> MyDocument::beginSave(const QString& folderPath, const QString& comment, const ThemeArchive* bringing,
    bool versionOnlyIfChanged)
{
    // What a publication saved before is no longer what the folder holds.
    _publicationSave.reset();
    const QString folder = lq::documentfolder::withoutTrailingSlash(folderPath);
    QString why;
    const auto failed = [&](const QString& reason) {
        fail(reason);
        return std::shared_ptr<DocumentSave>();
    };
    std::shared_ptr<lq::ConfinedFolder> gateway = _folder && _folder->path() == folder ? _folder : nullptr;
    if (!gateway) {
        // A save to a folder that is not there yet makes it, as its root.
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            return failed(QStringLiteral("could not save document: ") + folder);
        gateway = lq::ConfinedFolder::open(folder, &why);
        if (!gateway)
            return failed(QStringLiteral("could not save document: ") + why);
    }
    lq::ConfinedFolder& site = *gateway;
    // A folder of the document that is a link is neither followed nor
    // replaced: what would go into it is refused on its own, and the save
    // goes on.
    QStringList refused;
    for (const QString& sub : documentFolders) {
        if (ensureFolder(site, sub, &why))
            continue;
        if (site.status(sub).kind != lq::ConfinedFolder::Kind::Link && site.status(sub).kind != lq::ConfinedFolder::Kind::Refused)
            return failed(QStringLiteral("could not save document: cannot make ") + site.pathOf(sub) + QStringLiteral(": ") + why);
        refused.append(why);
    }
    // The document's own files are their owner's alone (they hold page
    // passwords and the destination's credentials), as are the folders
    // that hold them and the snapshots.
    for (const QString& private_ : { QString(), QStringLiteral("revert") }) {
        if (!private_.isEmpty() && !site.isFolder(private_))
            continue;
        if (!site.setMode(private_, 0700, &why))
            return failed(QStringLiteral("could not save document: cannot keep ") + site.pathOf(private_) + QStringLiteral(" to its owner: ") + why);
    }
    if (!_site || !_theme)
        return failed(QStringLiteral("could not save document: no site"));
    if (!_lock.acquire(folder, &why))
        return failed(QStringLiteral("could not save document: ") + why);
    // A change that failed half way earlier is finished before this one.
    if (!SiteJournal::recover(site, &why))
        return failed(QStringLiteral("could not save document: ") + why);
    _folder = gateway;
    if (!_location)
        _location = XmlLocation::create();
    if (!_rss) {
        _rss = XmlRSS::create();
        _rss->setDocument(this);
    }

    DocumentSave::Inputs inputs;
    inputs.folder = gateway;
    inputs.path = folder;
    // The site's text is the one the build's record asks for next (an
    // export saves first): made once for both.
    inputs.texts = { siteText(), _theme->createXml(), _location->createXml(), _rss->createXml() };
    if (_knownFolder == folder)
        inputs.known = _knownFiles;
    inputs.comment = comment;
    _theme->listOfBitmaps(inputs.usedBitmaps);
    inputs.now = now();
    inputs.bringing = bringing;
    inputs.keepsUnchanged = folder == _durablySavedFolder;
    inputs.versionIsSaved = _versionIsSavedFiles && folder == fileName();
    inputs.versionedTexts = _versionedTexts;
    inputs.versionOnlyIfChanged = versionOnlyIfChanged;
    inputs.edited = isDocumentEdited() || !_savedHasVersion || folder != fileName();
    inputs.refused = refused;
    return std::make_shared<DocumentSave>(std::move(inputs));
}

bool MyDocument::endSave(DocumentSave& save)
{
    const DocumentSave::Outcome& outcome = save.outcome();
    for (const QString& line : outcome.logged)
        lq::log(line);
    if (!outcome.saved) {
        _knownFiles = {};
        return fail(outcome.why);
    }
    const QString& folder = save.inputs().path;
    _durablySavedFolder = folder;
    _knownFolder = folder;
    _knownFiles = outcome.files;
    // The theme pictures of "bitmaps2" that neither the theme now nor what
    // was saved uses go.
    DocumentSnapshots(*this).pruneBitmaps(save.inputs().usedBitmaps);
    for (const QString& line : save.inputs().refused)
        reportRefusal(QStringLiteral("The website was saved; ") + line);
    _versionIsSavedFiles = false;
    _versionedTexts = outcome.versionedBefore;
    if (outcome.wanted) {
        _versionedTexts = outcome.snapshot ? outcome.versioned : QByteArray();
        _savedHasVersion = outcome.snapshot;
    }
    if (!outcome.snapshot)
        _lastError = QStringLiteral("the document was saved, but its snapshot could not be made: ") + outcome.snapshotWhy;
    else if (!save.inputs().refused.isEmpty())
        _lastError = QStringLiteral("the document was saved, but ") + save.inputs().refused.join(QStringLiteral("; "));
    return true;
}

void MyDocument::picturesNotImported(const QList<lq::RefusedPicture>& refused, int given)
{
    if (_notImported && !refused.isEmpty())
        _notImported(refused, given);
}

void MyDocument::closeWithoutSaving()
{
    finishSaving();
    lq::uiFrame(this, "closeWithoutSaving", [&] {
        // Nothing queued may bring a picture in once they are counted.
        _queue.cancelActivity();
        SitePictures(*this).removeUnusedPictures();
    });
}

// --- Save as, archive, theme import ------------------------------------------------------

bool MyDocument::saveAs(const QString& pathGiven)
{
    finishSaving();
    _lastError.clear();
    return lq::uiFrame(this, "fileSaveAs", [&]() -> bool {
        const QString path = lq::documentfolder::withoutTrailingSlash(pathGiven);
        const QFileInfo existing(path);
        if (existing.exists() || existing.isSymLink()) {
            lq::runAlert(QStringLiteral("File Exists"),
                QStringLiteral("The File you select to 'Save As' already exists.  Lumenquill will not overwrite existing files."),
                QStringLiteral("OK"));
            return fail(QStringLiteral("will not overwrite ") + path);
        }
        if (!_folder)
            return fail(QStringLiteral("could not save as ") + path + QStringLiteral(": the document has no folder"));
        // The copy is made where nothing was, entry by entry through both
        // folders' gateways. The lock file names this program: the copy is
        // locked afresh by the save.
        QString why;
        std::shared_ptr<lq::ConfinedFolder> copy = QDir().mkdir(path) ? lq::ConfinedFolder::open(path, &why) : nullptr;
        bool copied = copy != nullptr;
        // Links are not followed, so not copied: the user is told each.
        QStringList linksLeftOut;
        for (const lq::ConfinedFolder::Entry& entry : copied ? _folder->list(QString(), nullptr, true).value_or(QList<lq::ConfinedFolder::Entry>())
                                                            : QList<lq::ConfinedFolder::Entry>())
            if (entry.kind == lq::ConfinedFolder::Kind::Link)
                linksLeftOut.append(_folder->pathOf(entry.name) + QStringLiteral(" is a link, which is never followed"));
        for (const QString& entry : copied ? _folder->names() : QStringList()) {
            if (entry != SiteLock::lockName && !_folder->copyTo(entry, *copy, entry, &why)) {
                copied = false;
                break;
            }
        }
        if (copied)
            for (const QString& line : linksLeftOut)
                reportRefusal(QStringLiteral("Save As left a link out of the copy: ") + line);
        if (!copied) {
            if (copy)
                for (const QString& entry : copy->names())
                    copy->remove(entry);
            QDir().rmdir(path);
            return fail(QStringLiteral("could not save as ") + path + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        }
        _site->setRootDir(path);
        _theme->setRootDir(path);
        if (!saveFileWithComment(path, QString()))
            return false;
        clearChangeCount();
        return true;
    });
}

bool MyDocument::archiveDocument(const QString& archive)
{
    finishSaving();
    _lastError.clear();
    return lq::uiFrame(this, "archiveDocument:", [&]() -> bool {
        if (!_folder)
            return fail(QStringLiteral("could not archive the document: it has no folder"));
        // What goes into the archive is copied out of the site into a private
        // folder, under a top folder named like the document folder, and
        // packed from there.
        const QTemporaryDir packing(QDir::tempPath() + QStringLiteral("/lumenquill-archive-XXXXXX"));
        const QString name = QFileInfo(fileName()).fileName();
        if (!packing.isValid() || !QDir().mkdir(packing.filePath(name)))
            return fail(QStringLiteral("could not archive the document: no private folder to pack it in"));
        bool done = true;
        QString why;
        for (const QString& entry : { QStringLiteral("site.xmlbase"), QStringLiteral("theme.xmlbase") })
            done = done && _folder->copyOut(entry, packing.filePath(name + QLatin1Char('/') + entry), &why)
                && lq::zipAdd(archive, packing.path(), name + QLatin1Char('/') + entry, false);
        for (const QString& entry : { QStringLiteral("bitmaps2"), QStringLiteral("pictures"), QStringLiteral("files") })
            if (done && _folder->isFolder(entry))
                done = _folder->copyOut(entry, packing.filePath(name + QLatin1Char('/') + entry), &why)
                    && lq::zipAdd(archive, packing.path(), name + QLatin1Char('/') + entry, true);
        if (!done)
            return fail(QStringLiteral("could not archive the document into ") + archive + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return true;
    });
}

bool MyDocument::importTheme(const ThemeArchive& archive, bool replace, const QString& comment, QStringList* kept)
{
    _lastError.clear();
    const std::shared_ptr<XmlTheme>& incoming = archive.theme();
    XmlSite* siteRoot = site();
    if (!siteRoot || !_theme || !incoming)
        return fail(QStringLiteral("could not import the theme: there is no site or no theme"));
    // What the templates were, for a failed import to take back.
    const bool wasEdited = isDocumentEdited();
    const std::shared_ptr<XmlTheme> before = _theme;
    const int nextTemplate = before->peekTemplateSeqNumber();
    struct Binding {
        XmlAlbum* page;
        int number;
        QString uuid;
    };
    QList<Binding> bindings;
    const std::function<void(XmlBase*)> collect = [&](XmlBase* node) {
        if (auto* page = dynamic_cast<XmlAlbum*>(node))
            bindings.append({ page, page->templateNum(), page->templateUUID() });
        for (const XmlBasePtr& child : node->children())
            collect(child.get());
    };
    collect(siteRoot);
    QList<std::shared_ptr<XmlStyleSheet>> added;

    if (replace) {
        replaceTheme(incoming);
        if (XmlStyleSheet* first = defaultTemplate())
            siteRoot->setTemplateForUUID(-1, first->UUID());
    } else {
        // The new templates come after the site's own, numbered by its theme.
        for (const XmlBasePtr& child : incoming->children()) {
            auto sheet = std::dynamic_pointer_cast<XmlStyleSheet>(child);
            if (!sheet)
                break;
            added.append(std::dynamic_pointer_cast<XmlStyleSheet>(sheet->copyWithZone()));
            before->addTemplate(added.last());
        }
    }
    if (save(fileName(), comment, &archive, kept))
        return true;

    const QString why = _lastError;
    if (replace) {
        replaceTheme(before);
        for (const Binding& binding : bindings) {
            binding.page->setTemplateForUUID(-1, binding.uuid);
            binding.page->setTemplateNum(binding.number);
        }
    } else {
        for (const auto& sheet : added)
            before->removeChild(sheet.get());
        before->setTemplateSeqNumber(nextTemplate);
    }
    if (!wasEdited)
        clearChangeCount();
    _lastError = why;
    return false;
}
