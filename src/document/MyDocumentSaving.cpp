// Saving a document: every save, Save As and a theme's import as one change
// of the folder written on the writing's own thread (DocumentSave), their
// outcomes taken in on the window's thread, the folder handed out once they
// are written, and the archive of the document.
#include "document/MyDocument.h"

#include "document/DocumentSave.h"
#include "document/DocumentSnapshots.h"
#include "document/MyDocumentPrivate.h"
#include "document/SitePictures.h"
#include "document/Snapshots.h"
#include "document/ThemeArchive.h"
#include "model/core/SuppressedChanges.h"
#include "model/core/XmlBase.h"
#include "model/feed/XmlRSS.h"
#include "model/site/XmlAlbum.h"
#include "model/site/XmlSite.h"
#include "theme/XmlTheme.h"
#include "platform/Alert.h"
#include "platform/ConfinedFolder.h"
#include "platform/ExceptionFrame.h"
#include "platform/Log.h"
#include "platform/Zip.h"
#include "publish/XmlLocation.h"
#include "templates/XmlStyleSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QTemporaryDir>

#include <future>
#include <utility>

namespace {

// The end of the last change of every document of this program being
// written, by the folder it writes to (a save, or the sweep of the pictures
// after Don't Save): a document that opens or saves a folder while another
// document of this program changes it waits for that first. Used on the
// window's thread only.
QHash<QString, std::shared_future<void>>& writings()
{
    static QHash<QString, std::shared_future<void>> changes;
    return changes;
}

QString folderKey(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

std::shared_future<void> ready()
{
    std::promise<void> none;
    none.set_value();
    return none.get_future().share();
}

} // namespace

// --- Asked for: the texts taken on the window's thread ---------------------------------------

std::optional<DocumentSave::Inputs> MyDocument::takeTexts(const QString& folderPath, const QString& comment, bool versionOnlyIfChanged,
    XmlSite* siteTree, XmlTheme* themeTree, const QString& siteTaken)
{
    // A revert under way gives the document the version's trees once
    // written: what is saved after it is taken from them.
    for (const Pending& pending : _pending)
        if (pending.save->inputs().reverting) {
            takeIn(true, true);
            break;
        }
    // What a publication saved before is no longer what the folder holds.
    _publicationSave.reset();
    const QString folder = lq::documentfolder::withoutTrailingSlash(folderPath);
    QString why;
    const auto failed = [&](const QString& reason) -> std::optional<DocumentSave::Inputs> {
        fail(reason);
        return std::nullopt;
    };
    // The folder the document has once the changes under way are written.
    const std::shared_ptr<lq::ConfinedFolder> ahead = siteFolderAsWritten().folder;
    std::shared_ptr<lq::ConfinedFolder> gateway = ahead && ahead->path() == folder ? ahead : nullptr;
    if (!gateway) {
        // A save to a folder that is not there yet makes it, as its root.
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            return failed(QStringLiteral("could not save document: ") + folder);
        gateway = lq::ConfinedFolder::open(folder, &why);
        if (!gateway)
            return failed(QStringLiteral("could not save document: ") + why);
        _folder = gateway;
    }
    if (!_site || !_theme)
        return failed(QStringLiteral("could not save document: no site"));
    if (!_lock.acquire(folder, &why))
        return failed(QStringLiteral("could not save document: ") + why);
    if (!_location)
        _location = XmlLocation::create();
    if (!_rss) {
        _rss = XmlRSS::create();
        _rss->setDocument(this);
    }

    DocumentSave::Inputs inputs;
    inputs.folder = gateway;
    inputs.path = folder;
    inputs.documentFolder = ahead ? ahead->path() : fileName();
    // The site's text is the one the build's record asks for next (an
    // export saves first): made once for both.
    inputs.texts = { !siteTaken.isNull() ? siteTaken : siteTree ? siteTree->createXml() : siteText(), (themeTree ? themeTree : _theme.get())->createXml(), _location->createXml(),
        _rss->createXml() };
    inputs.comment = comment;
    (themeTree ? themeTree : _theme.get())->listOfBitmaps(inputs.usedBitmaps);
    inputs.now = now();
    inputs.versionOnlyIfChanged = versionOnlyIfChanged;
    inputs.edited = isDocumentEdited();
    inputs.known = _known;
    return inputs;
}

std::shared_ptr<DocumentSave> MyDocument::startWriting(DocumentSave::Inputs inputs, int counted, Told told, Taken taken)
{
    // Written after the change asked for before it, with what that one leaves.
    if (!_pending.empty())
        inputs.after = _pending.back().save;
    const QString key = folderKey(inputs.path);
    const auto save = std::make_shared<DocumentSave>(std::move(inputs));
    // The edits up to now are in the texts taken: the document counts as
    // saved unless the writing fails. What is edited meanwhile counts anew.
    clearChangeCount();
    if (!_savingEnds)
        _savingEnds = std::make_unique<QObject>();
    _pending.push_back(Pending { save, counted, std::move(taken), {}, std::move(told) });
    writings().insert(key, save->written());
    _writing.start([save, ends = _savingEnds.get(), before = _beforeWriting, this]() mutable {
        if (before)
            before();
        // The last build's records are in place before the folder changes
        // (a Save As copies them).
        _exportPreparation.waitForRecords();
        save->write();
        // Taken in on the window's thread, unless something took it in
        // first; the change goes there too, where the elements and the
        // theme it holds are let go.
        QMetaObject::invokeMethod(ends, [this, spent = std::move(save)] { takeIn(false, true); });
    });
    return save;
}

std::shared_ptr<DocumentSave> MyDocument::startSave(const SaveWish& wish, Told told, Taken taken)
{
    _lastError.clear();
    return lq::uiFrame(this, "saveFile:withComment:", [&]() -> std::shared_ptr<DocumentSave> {
        const std::shared_ptr<lq::ConfinedFolder> ahead = siteFolderAsWritten().folder;
        const QString folder = !wish.folder.isEmpty() ? wish.folder : ahead ? ahead->path() : fileName();
        std::optional<DocumentSave::Inputs> inputs = takeTexts(folder, wish.comment, wish.versionOnlyIfChanged, nullptr, nullptr, wish.siteText);
        if (!inputs)
            return nullptr;
        inputs->bringing = wish.bringing;
        inputs->onlyAfterWritten = wish.onlyAfterWritten;
        if (!wish.siteText.isNull())
            inputs->siteEdits = wish.siteEdits;
        return startWriting(std::move(*inputs), _changeCount, std::move(told), std::move(taken));
    });
}

// --- The saves a user asks for ---------------------------------------------------------------------

bool MyDocument::saveAside(Told told)
{
    return startSave({}, std::move(told)) != nullptr;
}

bool MyDocument::saveWithCommentAside(const QString& comment, Told told)
{
    SaveWish wish;
    wish.comment = comment;
    return startSave(wish, std::move(told)) != nullptr;
}

bool MyDocument::saveForPublicationAside(Told told)
{
    SaveWish wish;
    wish.comment = Snapshots::publicationComment;
    wish.versionOnlyIfChanged = true;
    std::shared_ptr<DocumentSave> save = startSave(wish, std::move(told));
    _publicationSave = save;
    return save != nullptr;
}

bool MyDocument::saveAsAside(const QString& pathGiven, Told told)
{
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
        const std::shared_ptr<lq::ConfinedFolder> from = siteFolderAsWritten().folder;
        if (!from || !_site || !_theme)
            return fail(QStringLiteral("could not save as ") + path + QStringLiteral(": the document has no folder"));
        // The copy is made where nothing was, and filled on the writing's thread.
        QString why;
        std::shared_ptr<lq::ConfinedFolder> copy = QDir().mkdir(path) ? lq::ConfinedFolder::open(path, &why) : nullptr;
        if (!copy) {
            QDir().rmdir(path);
            return fail(QStringLiteral("could not save as ") + path + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        }
        std::optional<DocumentSave::Inputs> inputs = takeTexts(from->path(), QString(), false);
        if (!inputs) {
            QDir().rmdir(path);
            return false;
        }
        inputs->folder = copy;
        inputs->path = path;
        inputs->copiedFrom = from;
        startWriting(std::move(*inputs), _changeCount, std::move(told), [this](const DocumentSave& save) { takeNewFolder(save); });
        return true;
    });
}

void MyDocument::takeNewFolder(const DocumentSave& save)
{
    const QString& path = save.inputs().path;
    if (!save.outcome().saved) {
        // What was copied went on the writing's thread; the folder made for it goes too.
        QDir().rmdir(path);
        return;
    }
    _folder = save.inputs().folder;
    // The trees follow their folder; that is no edit.
    falseAlarm(true);
    _site->setRootDir(path);
    _theme->setRootDir(path);
    falseAlarm(false);
    QString why;
    if (!_lock.acquire(path, &why))
        lq::log(QStringLiteral("The copy made by Save As is not locked: ") + why);
    for (const QString& line : save.outcome().linksLeftOut)
        reportRefusal(QStringLiteral("Save As left a link out of the copy: ") + line);
}

bool MyDocument::importThemeAside(std::shared_ptr<const ThemeArchive> archive, bool replace, const QString& comment,
    std::function<void(bool imported, const QStringList& kept)> told, bool afterTheSaveBefore)
{
    _lastError.clear();
    const std::shared_ptr<XmlTheme> incoming = archive ? archive->theme() : nullptr;
    // A revert under way gives the document the version's trees once
    // written: the templates come into those.
    for (const Pending& pending : _pending)
        if (pending.save->inputs().reverting) {
            takeIn(true, true);
            break;
        }
    XmlSite* siteRoot = site();
    if (!siteRoot || !_theme || !incoming)
        return fail(QStringLiteral("could not import the theme: there is no site or no theme"));
    // What the templates were, for an import that could not be written to take back.
    const int edits = _changeCount;
    const std::shared_ptr<XmlTheme> before = _theme;
    const int nextTemplate = before->peekTemplateSeqNumber();
    struct Binding {
        std::weak_ptr<XmlBase> page;
        int number;
        QString uuid;
    };
    QList<Binding> bindings;
    const std::function<void(XmlBase*)> collect = [&](XmlBase* node) {
        if (auto* page = dynamic_cast<XmlAlbum*>(node))
            bindings.append({ page->weak_from_this(), page->templateNum(), page->templateUUID() });
        for (const XmlBasePtr& child : node->children())
            collect(child.get());
    };
    collect(siteRoot);
    QList<std::shared_ptr<XmlStyleSheet>> added;
    // Added templates leave the pages as they are: the site's text is the
    // one the save before the import took (no page's text made again),
    // taken before the theme's change is counted. A theme in place of the
    // site's moves every page to its first template and changes nothing
    // else of the site: the text is that same one, the pages' new template
    // numbers put in on the writing's thread.
    SaveWish wish;
    wish.siteText = siteText();

    if (replace) {
        replaceTheme(incoming);
        if (XmlStyleSheet* first = defaultTemplate())
            siteRoot->setTemplateForUUID(-1, first->UUID());
        SiteText::Retemplated retemplated = _siteText.withPagesRetemplated(*siteRoot, *this);
        wish.siteText = std::move(retemplated.text);
        wish.siteEdits = std::move(retemplated.edits);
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
    // Taken back when the theme could not come in; no change of the user's.
    const auto takeBack = [this, replace, before, bindings, added, nextTemplate] {
        falseAlarm(true);
        if (replace) {
            replaceTheme(before);
            for (const Binding& binding : bindings) {
                if (const std::shared_ptr<XmlBase> page = binding.page.lock()) {
                    auto* album = static_cast<XmlAlbum*>(page.get());
                    album->setTemplateForUUID(-1, binding.uuid);
                    album->setTemplateNum(binding.number);
                }
            }
        } else {
            for (const auto& sheet : added)
                before->removeChild(sheet.get());
            before->setTemplateSeqNumber(nextTemplate);
        }
        falseAlarm(false);
    };
    wish.comment = comment;
    wish.bringing = archive;
    wish.onlyAfterWritten = afterTheSaveBefore;
    const auto kept = std::make_shared<QStringList>();
    const std::shared_ptr<DocumentSave> save = startSave(wish, [told = std::move(told), kept](bool saved) {
        if (told)
            told(saved, *kept);
    });
    if (save) {
        // Not written, the document is edited as it was before the import
        // (and by what was edited since).
        _pending.back().counted = edits;
        _pending.back().ended = [kept, takeBack](const DocumentSave& written) {
            *kept = written.outcome().kept;
            if (!written.outcome().saved)
                takeBack();
        };
        return true;
    }
    // Not even begun: the templates as they were.
    const QString why = _lastError;
    takeBack();
    if (edits == 0)
        clearChangeCount();
    _lastError = why;
    return false;
}

// --- The same, waited for --------------------------------------------------------------------------

bool MyDocument::waitFor(const std::function<bool(Told)>& start)
{
    bool written = false;
    if (!start([&written](bool saved) { written = saved; }))
        return false;
    finishSaving();
    return written;
}

bool MyDocument::writeWithBackupToFile(const QString& folder)
{
    return saveFileWithComment(folder, QString());
}

bool MyDocument::saveFileWithComment(const QString& folder, const QString& comment)
{
    SaveWish wish;
    wish.folder = folder;
    wish.comment = comment;
    return waitFor([&](Told told) { return startSave(wish, std::move(told)) != nullptr; });
}

bool MyDocument::saveForPublication()
{
    return waitFor([&](Told told) { return saveForPublicationAside(std::move(told)); });
}

bool MyDocument::saveAs(const QString& path)
{
    return waitFor([&](Told told) { return saveAsAside(path, std::move(told)); });
}

bool MyDocument::importTheme(const ThemeArchive& archive, bool replace, const QString& comment, QStringList* kept)
{
    // Waited for here, so the archive outlives the writing.
    const std::shared_ptr<const ThemeArchive> lent(&archive, [](const ThemeArchive*) {});
    return waitFor([&](Told told) {
        return importThemeAside(lent, replace, comment, [kept, told = std::move(told)](bool imported, const QStringList& left) {
            if (kept && imported)
                *kept = left;
            told(imported);
        });
    });
}

bool MyDocument::revertFromFile(const QString& snapshot)
{
    return waitFor([&](Told told) { return revertAside(snapshot, std::move(told)); });
}

// --- Taken in on the window's thread ---------------------------------------------------------------

void MyDocument::waitForWritingsTo(const QString& folder)
{
    QHash<QString, std::shared_future<void>>& changes = writings();
    if (changes.isEmpty())
        return;
    const auto found = changes.constFind(folderKey(folder));
    if (found == changes.constEnd())
        return;
    const QString key = found.key();
    found->wait();
    changes.remove(key);
}

void MyDocument::finishSaving()
{
    if (_pending.empty()) {
        // Another document's change of this folder.
        if (!fileName().isEmpty())
            waitForWritingsTo(fileName());
        return;
    }
    takeIn(true, true);
}

void MyDocument::takeIn(bool wait, bool tellNow)
{
    // One taking in at a time: what a `told` asks of the folder meanwhile
    // finds it as it is.
    if (_takingIn)
        return;
    _takingIn = true;
    while (!_pending.empty()) {
        const std::shared_future<void> written = _pending.front().save->written();
        if (!wait && written.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            break;
        written.wait();
        Pending pending = std::move(_pending.front());
        _pending.pop_front();
        const bool saved = lq::uiFrame(this, "finishSaving", [&] {
            const bool ended = endSave(*pending.save);
            if (pending.taken)
                pending.taken(*pending.save);
            return ended;
        });
        if (!saved && pending.counted > 0) {
            // Unsaved, the edits it held count again.
            _changeCount += pending.counted;
            if (_edited)
                _edited(true);
        }
        if (!pending.ended && !pending.told)
            continue;
        // What the change does to the trees once it ended (a theme that could
        // not come in taken back) and who is told, with the reason it failed.
        auto tell = [this, save = pending.save, ended = std::move(pending.ended), told = std::move(pending.told), saved,
                        why = _lastError] {
            if (ended)
                lq::uiFrame(this, "finishSaving", [&] { ended(*save); });
            _lastError = why;
            if (told)
                told(saved);
        };
        if (tellNow) {
            // What `told` asks of the folder finds the later changes written,
            // and told now too.
            _takingIn = false;
            ++_telling;
            tell();
            --_telling;
            _takingIn = true;
        } else {
            // Taken in where the folder is handed out, in the middle of
            // whatever asked for it: told once the event loop turns.
            QMetaObject::invokeMethod(_savingEnds.get(), std::move(tell), Qt::QueuedConnection);
        }
    }
    _takingIn = false;
    if (_pending.empty() && !_whenTakenIn.empty()) {
        if (tellNow) {
            for (const std::function<void()>& then : std::exchange(_whenTakenIn, {}))
                then();
        } else {
            QMetaObject::invokeMethod(
                _savingEnds.get(),
                [this] {
                    if (_pending.empty())
                        for (const std::function<void()>& then : std::exchange(_whenTakenIn, {}))
                            then();
                },
                Qt::QueuedConnection);
        }
    }
}

void MyDocument::whenTakenIn(std::function<void()> then)
{
    if (_pending.empty()) {
        then();
        return;
    }
    _whenTakenIn.push_back(std::move(then));
}

bool MyDocument::endSave(const DocumentSave& save)
{
    const DocumentSave::Outcome& outcome = save.outcome();
    for (const QString& line : outcome.logged)
        lq::log(line);
    _known = save.knownAfter();
    if (!outcome.saved)
        return fail(outcome.why);
    // The theme pictures of "bitmaps2" that neither the theme now nor what
    // was saved uses go, once no later change is being written (which may
    // keep one of them in its snapshot).
    if (_pending.empty() && save.inputs().folder == _folder && !save.movesTheDocument() && !save.inputs().reverting)
        DocumentSnapshots(*this).pruneBitmaps(save.inputs().usedBitmaps);
    for (const QString& line : outcome.refused)
        reportRefusal(QStringLiteral("The website was saved; ") + line);
    _lastError.clear();
    if (!outcome.snapshot)
        _lastError = QStringLiteral("the document was saved, but its snapshot could not be made: ") + outcome.snapshotWhy;
    else if (!outcome.refused.isEmpty())
        _lastError = QStringLiteral("the document was saved, but ") + outcome.refused.join(QStringLiteral("; "));
    return true;
}

// --- The folder handed out --------------------------------------------------------------------------

std::shared_ptr<lq::ConfinedFolder> MyDocument::siteFolder()
{
    // Only the window's thread takes changes in; another (none asks today)
    // gets the folder as it is. Whatever asked is in the middle of its
    // work (a page drawn, a step of the queue): the outcomes are taken in
    // now, and told, with what they do to the trees, once the event loop turns.
    if (!_pending.empty() && !_takingIn && std::this_thread::get_id() == _thread)
        takeIn(true, _telling > 0);
    return _folder;
}

MyDocument::WrittenFolder MyDocument::siteFolderAsWritten() const
{
    if (_pending.empty())
        return { _folder, ready() };
    // The last change is written after all the others.
    std::shared_ptr<lq::ConfinedFolder> folder = _folder;
    for (const Pending& pending : _pending)
        if (pending.save->movesTheDocument())
            folder = pending.save->inputs().folder;
    return { folder, _pending.back().save->written() };
}

void MyDocument::readSavedFolderAside(std::function<QString(lq::ConfinedFolder& site)> work, ReadingEnd then)
{
    const WrittenFolder site = siteFolderAsWritten();
    const std::shared_ptr<const DocumentSave> last = _pending.empty() ? nullptr : _pending.back().save;
    if (!_savingEnds)
        _savingEnds = std::make_unique<QObject>();
    // The threads of readings told already end now.
    _readings.remove_if([](std::thread& reading) { return !reading.joinable(); });
    ++_workingAside;
    auto* spent = &_readings.emplace_back();
    *spent = std::thread([site, last, work = std::move(work), then = std::move(then), ends = _savingEnds.get(), spent,
                             before = _beforeReadingAside, this]() mutable {
        site.written.wait();
        _exportPreparation.waitForRecords();
        if (before)
            before();
        QString why;
        const bool saved = !last || last->outcome().saved;
        if (!saved)
            why = QStringLiteral("the website could not be saved: ") + last->outcome().why;
        else if (!site.folder)
            why = QStringLiteral("the document has no folder");
        else
            why = work(*site.folder);
        // What it holds is let go on the window's thread.
        QMetaObject::invokeMethod(ends, [then = std::move(then), work = std::move(work), last = std::move(last), saved, why, spent, this] {
            for (std::thread& reading : _readings)
                if (&reading == spent && reading.joinable())
                    reading.join();
            if (then)
                then(saved, why);
            if (--_workingAside == 0)
                for (std::function<void()>& waiting : std::exchange(_whenWorkAsideEnds, {}))
                    waiting();
        });
    });
}

void MyDocument::whenWorkAsideEnds(std::function<void()> then)
{
    if (_workingAside == 0)
        then();
    else
        _whenWorkAsideEnds.push_back(std::move(then));
}

void MyDocument::closeWithoutSaving(std::function<void(const QList<int>& removed)> swept)
{
    lq::uiFrame(this, "closeWithoutSaving", [&] {
        // Nothing queued may bring a picture in once they are counted.
        _queue.cancelActivity();
        // Nothing of the program changes the folder meanwhile: an open of it
        // waits for the sweep's end, as for a save's.
        auto ended = std::make_shared<std::promise<void>>();
        if (const std::shared_ptr<lq::ConfinedFolder> folder = siteFolderAsWritten().folder)
            writings().insert(folderKey(folder->path()), ended->get_future().share());
        auto outcome = std::make_shared<SitePictures::Swept>();
        readSavedFolderAside(
            [outcome, ended](lq::ConfinedFolder& site) {
                *outcome = SitePictures::removeUnusedPictures(site);
                ended->set_value();
                return QString();
            },
            [this, outcome, swept = std::move(swept)](bool, const QString& why) {
                for (const QString& line : outcome->logged)
                    lq::log(line);
                if (!outcome->refusal.isEmpty())
                    reportRefusal(outcome->refusal);
                if (!why.isEmpty())
                    lq::log(QStringLiteral("The pictures that nothing uses are left as they are: ") + why);
                if (swept)
                    swept(outcome->removed);
            });
    });
}

void MyDocument::picturesNotImported(const QList<lq::RefusedPicture>& refused, int given)
{
    if (_notImported && !refused.isEmpty())
        _notImported(refused, given);
}

// --- The archive of the document ------------------------------------------------------------------

namespace {

// Packs the saved site into the archive: what goes in is copied out of the
// site into a private folder, under a top folder named like the document
// folder, and packed from there beside its place, then moved there whole.
// Any thread. Why it failed, or "".
QString packArchive(const lq::ConfinedFolder& site, const QString& archive, const QString& name)
{
    const QTemporaryDir packing(QDir::tempPath() + QStringLiteral("/lumenquill-archive-XXXXXX"));
    if (!packing.isValid() || !QDir().mkdir(packing.filePath(name)))
        return QStringLiteral("could not archive the document: no private folder to pack it in");
    QString why;
    const bool done = lq::zipInPlaceOf(archive, [&](const QString& building) {
        bool packed = true;
        for (const QString& entry : { QStringLiteral("site.xmlbase"), QStringLiteral("theme.xmlbase") })
            packed = packed && site.copyOut(entry, packing.filePath(name + QLatin1Char('/') + entry), &why)
                && lq::zipAdd(building, packing.path(), name + QLatin1Char('/') + entry, false);
        for (const QString& entry : { QStringLiteral("bitmaps2"), QStringLiteral("pictures"), QStringLiteral("files") })
            if (packed && site.isFolder(entry))
                packed = site.copyOut(entry, packing.filePath(name + QLatin1Char('/') + entry), &why)
                    && lq::zipAdd(building, packing.path(), name + QLatin1Char('/') + entry, true);
        return packed;
    }, &why);
    if (done)
        return QString();
    return QStringLiteral("could not archive the document into ") + archive + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
}

} // namespace

void MyDocument::archiveDocumentAside(const QString& archive, std::function<void(bool saved, bool made)> made)
{
    _lastError.clear();
    const std::shared_ptr<lq::ConfinedFolder> ahead = siteFolderAsWritten().folder;
    const QString name = QFileInfo(ahead ? ahead->path() : fileName()).fileName();
    readSavedFolderAside([archive, name](const lq::ConfinedFolder& site) { return packArchive(site, archive, name); },
        [this, made = std::move(made)](bool saved, const QString& why) {
            _lastError = why;
            if (!why.isEmpty())
                lq::log(why);
            if (made)
                made(saved, why.isEmpty());
        });
}

bool MyDocument::archiveDocument(const QString& archive)
{
    _lastError.clear();
    return lq::uiFrame(this, "archiveDocument:", [&]() -> bool {
        const std::shared_ptr<lq::ConfinedFolder> site = siteFolder();
        if (!site)
            return fail(QStringLiteral("could not archive the document: it has no folder"));
        const QString why = packArchive(*site, archive, QFileInfo(fileName()).fileName());
        return why.isEmpty() || fail(why);
    });
}
