#include "document/DocumentSave.h"

#include "document/DocumentSnapshots.h"
#include "document/MyDocument.h"
#include "document/MyDocumentPrivate.h"
#include "document/SiteJournal.h"
#include "document/SiteLock.h"
#include "document/ThemeArchive.h"
#include "platform/InputLimits.h"
#include "platform/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <exception>

namespace {

using lq::ConfinedFolder;

// The folders a save makes in the document folder.
const QStringList documentFolders { QStringLiteral("pictures"), QStringLiteral("temp"), QStringLiteral("bitmaps2"),
    QStringLiteral("revert"), QStringLiteral("homepage"), QStringLiteral("homepage/pictures"), QStringLiteral("files"),
    QStringLiteral("homepage/bitmaps") };

// Whether two looks at a file found it in the same state on the disk.
bool sameFileState(const ConfinedFolder::Status& one, const ConfinedFolder::Status& other)
{
    return one.kind == ConfinedFolder::Kind::File && one.kind == other.kind && one.size == other.size && one.mode == other.mode
        && one.modifiedNanoseconds == other.modifiedNanoseconds && one.changedNanoseconds == other.changedNanoseconds
        && one.device == other.device && one.inode == other.inode;
}

// Forces the saved file onto the disk where it is, when it is a plain file
// only its owner may read or write (as the save writes one).
bool forcedWhereItStands(const ConfinedFolder& site, const QString& name)
{
    const ConfinedFolder::Status status = site.status(name);
    return status.kind == ConfinedFolder::Kind::File && (status.mode & 077) == 0 && site.sync(name);
}

// The plain files of a private folder of the program (links and folders
// left out), by name.
QStringList plainFilesIn(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        if (entry.isFile() && !entry.isSymLink())
            names.append(entry.fileName());
    return names;
}

// Notes that the theme pictures of a version, unpacked into a private
// folder, go into the document's "bitmaps2", replacing namesakes: plain
// files only, nothing below, and never through a "bitmaps2" that is a link.
bool stageThemePictures(SiteJournal& change, const QString& unpacked, QString& why)
{
    ConfinedFolder& site = change.folder();
    const QStringList pictures = plainFilesIn(unpacked);
    if (pictures.isEmpty())
        return true;
    if (!site.makeFolder(QStringLiteral("bitmaps2"), &why))
        return false;
    for (const QString& name : pictures) {
        const QString target = QStringLiteral("bitmaps2/") + name;
        QString unsafe;
        const ConfinedFolder::Kind there = site.status(target, &unsafe).kind;
        if (there == ConfinedFolder::Kind::Refused) {
            why = QStringLiteral("cannot put the theme picture ") + name + QStringLiteral(" in place: ") + unsafe;
            return false;
        }
        if (there == ConfinedFolder::Kind::Folder || !SiteJournal::isReplaceableTarget(target)) {
            why = QStringLiteral("cannot put the theme picture ") + name + QStringLiteral(" in place");
            return false;
        }
        const QString staged = QStringLiteral("snapshot-bitmaps2/") + name;
        if (!change.stageCopy(unpacked + QLatin1Char('/') + name, staged, &why))
            return false;
        change.addMove(staged, target);
    }
    return true;
}

} // namespace

DocumentSave::DocumentSave(Inputs inputs)
    : _inputs(std::move(inputs))
    , _known(_inputs.known)
    , _knownAfter(_inputs.known)
    , _written(_writing.get_future().share())
{
}

QByteArray DocumentSave::textsDigest(const QByteArray& site, const QByteArray& theme)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QByteArray::number(site.size()) + ':');
    digest.addData(site);
    digest.addData(theme);
    return digest.result();
}

void DocumentSave::fail(const QString& why)
{
    _outcome.saved = false;
    _outcome.why = why;
}

void DocumentSave::write()
{
    if (_inputs.after) {
        // Written in turn: what the session knows is what the change
        // before this one left.
        _inputs.after->written().wait();
        _known = _inputs.after->knownAfter();
    }
    _knownAfter = _known;
    {
        // What the writing logs is logged by the thread that takes the outcome.
        const lq::ThreadLogSink kept([this](const QString& line) { _outcome.logged.append(line); });
        try {
            const DocumentSave* before = _inputs.after.get();
            if (before && !before->outcome().saved && (_inputs.onlyAfterWritten || before->outcome().takenBack)) {
                fail(QStringLiteral("the save before it failed: ") + before->outcome().why);
                _outcome.takenBack = before->outcome().takenBack;
            } else if (prepareFolder()) {
                writeFiles();
            }
        } catch (const std::exception& failure) {
            fail(QStringLiteral("could not save document: ") + QString::fromLocal8Bit(failure.what()));
        } catch (...) {
            fail(QStringLiteral("could not save document: the writing failed"));
        }
        // What a theme's import took the templates from comes back when it
        // could not be written.
        if (!_outcome.saved && _inputs.bringing)
            _outcome.takenBack = true;
        // A copy of the site that could not be saved whole goes again.
        if (!_outcome.saved && _inputs.copiedFrom && _inputs.folder)
            for (const QString& entry : _inputs.folder->names())
                _inputs.folder->remove(entry);
    }
    if (_outcome.saved) {
        _knownAfter.folder = _inputs.path;
        _knownAfter.files = _outcome.files;
        _knownAfter.durablySaved = _inputs.path;
        _knownAfter.versionIsSavedFiles = false;
        _knownAfter.versionedTexts = _outcome.versionedBefore;
        if (_outcome.wanted) {
            _knownAfter.versionedTexts = _outcome.snapshot ? _outcome.versioned : QByteArray();
            _knownAfter.savedHasVersion = _outcome.snapshot;
        }
        // The site is now an older version's, not the newest one's.
        if (_inputs.reverting) {
            _knownAfter.versionedTexts.clear();
            _knownAfter.savedHasVersion = false;
        }
    } else {
        _knownAfter.files = {};
    }
    _writing.set_value();
}

bool DocumentSave::prepareFolder()
{
    if (!_inputs.folder) {
        fail(QStringLiteral("could not save document: ") + _inputs.path);
        return false;
    }
    if (_inputs.copiedFrom && !copySite())
        return false;
    ConfinedFolder& site = *_inputs.folder;
    QString why;
    // A folder of the document that is a link is neither followed nor
    // replaced: what would go into it is refused on its own, and the save
    // goes on.
    for (const QString& sub : documentFolders) {
        if (MyDocument::ensureFolder(site, sub, &why))
            continue;
        if (site.status(sub).kind != ConfinedFolder::Kind::Link && site.status(sub).kind != ConfinedFolder::Kind::Refused) {
            fail(QStringLiteral("could not save document: cannot make ") + site.pathOf(sub) + QStringLiteral(": ") + why);
            return false;
        }
        _outcome.refused.append(why);
    }
    // The document's own files are their owner's alone (they hold page
    // passwords and the destination's credentials), as are the folders
    // that hold them and the snapshots.
    for (const QString& private_ : { QString(), QStringLiteral("revert") }) {
        if (!private_.isEmpty() && !site.isFolder(private_))
            continue;
        if (!site.setMode(private_, 0700, &why)) {
            fail(QStringLiteral("could not save document: cannot keep ") + site.pathOf(private_) + QStringLiteral(" to its owner: ") + why);
            return false;
        }
    }
    // A change that failed half way earlier is finished before this one.
    if (!SiteJournal::recover(site, &why)) {
        fail(QStringLiteral("could not save document: ") + why);
        return false;
    }
    return true;
}

bool DocumentSave::copySite()
{
    // The copy is made entry by entry through both folders' gateways. The
    // lock file names the program that holds the folder: the copy is locked
    // afresh. The document files come last, with the save, so that a copy
    // cut short holds no site.
    const ConfinedFolder& from = *_inputs.copiedFrom;
    ConfinedFolder& copy = *_inputs.folder;
    // Links are not followed, so not copied: the user is told each.
    for (const ConfinedFolder::Entry& entry : from.list(QString(), nullptr, true).value_or(QList<ConfinedFolder::Entry>()))
        if (entry.kind == ConfinedFolder::Kind::Link)
            _outcome.linksLeftOut.append(from.pathOf(entry.name) + QStringLiteral(" is a link, which is never followed"));
    QString why;
    for (const QString& entry : from.names()) {
        if (entry == SiteLock::lockName || lq::documentfolder::documentFiles.contains(entry))
            continue;
        if (!from.copyTo(entry, copy, entry, &why)) {
            fail(QStringLiteral("could not save as ") + _inputs.path + (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
            return false;
        }
    }
    return true;
}

void DocumentSave::writeFiles()
{
    ConfinedFolder& site = *_inputs.folder;
    const QStringList& names = lq::documentfolder::documentFiles;
    std::array<QByteArray, fileCount> texts;
    for (int i = 0; i < fileCount; ++i)
        texts[i] = i == 0 && !_inputs.siteEdits.isEmpty() ? PageTemplatePlaces::edited(_inputs.texts[i], _inputs.siteEdits).toUtf8()
                                                          : _inputs.texts[i].toUtf8();

    // What the session knows as the change is written.
    const bool keepsUnchanged = _inputs.path == _known.durablySaved;
    const bool versionIsSaved = _known.versionIsSavedFiles && _inputs.path == _inputs.documentFolder;
    const bool edited = _inputs.edited || !_known.savedHasVersion || _inputs.path != _inputs.documentFolder;

    // What each file holds: what this session knows it holds while it is in
    // the state it was left in, otherwise what reading it finds.
    std::array<QByteArray, fileCount> saved;
    for (int i = 0; i < fileCount; ++i) {
        const KnownFile& known = _known.folder == _inputs.path ? _known.files[i] : KnownFile();
        if (known.known && sameFileState(site.status(names[i]), known.status))
            saved[i] = known.bytes;
        else
            saved[i] = site.readFile(names[i], lq::inputLimits().documentTextBytes).value_or(QByteArray());
    }
    // Where this session forced its files onto the disk before, a file that
    // would be written with the bytes it holds is left as it is. Elsewhere
    // (the session's first save of a site opened from the disk) such a file
    // is forced onto the disk where it stands, when it is kept to its owner
    // as a written one is: written again, it would hold the same bytes, only later.
    QList<int> changed;
    bool forcedInPlace = false;
    for (int i = 0; i < fileCount; ++i) {
        if (saved[i] != texts[i])
            changed.append(i);
        else if (!keepsUnchanged && !forcedWhereItStands(site, names[i]))
            changed.append(i);
        else
            forcedInPlace = forcedInPlace || !keepsUnchanged;
    }
    if (forcedInPlace)
        site.syncFolder();

    _outcome.versioned = textsDigest(texts[0], texts[1]);
    // Saved files that hold the texts have their digest (the first save of
    // an unedited site after an open).
    _outcome.versionedBefore = !versionIsSaved ? _known.versionedTexts
        : saved[0] == texts[0] && saved[1] == texts[1] ? _outcome.versioned
                                                       : textsDigest(saved[0], saved[1]);
    // What a build fills in by itself on a site nobody edited since its
    // version makes no version of its own; a revert makes none.
    _outcome.wanted = !_inputs.reverting
        && (!_inputs.versionOnlyIfChanged || _inputs.bringing || (_outcome.versioned != _outcome.versionedBefore && edited));
    const bool changes = !changed.isEmpty() || _inputs.bringing || _inputs.reverting || _outcome.wanted;

    // The files and the snapshot are all written whole in a staging folder
    // first; then they replace the old ones in one change, so a failure (a
    // full disk) or a kill leaves the saved document as it was, or as this
    // change makes it.
    const QString failed = _inputs.reverting ? QStringLiteral("could not revert: ") : QStringLiteral("could not save document: ");
    QString why;
    SiteJournal change(site, _inputs.reverting ? SiteJournal::revertStagingPrefix : SiteJournal::saveStagingPrefix);
    if (changes && !change.begin(&why))
        return fail(failed + why);
    for (const int i : changed)
        if (!change.stageFile(names[i], texts[i], &why))
            return fail(failed + why);
    // A theme's pictures and files come as new files of the same change.
    const QString incoming = QStringLiteral("theme");
    if (_inputs.bringing) {
        const std::optional<QStringList> left = _inputs.bringing->stageInto(change, incoming, &why);
        if (!left)
            return fail(QStringLiteral("could not save document: the theme's files cannot come in: ") + why);
        _outcome.kept = *left;
    }
    // A version's theme pictures replace the site's.
    if (_inputs.reverting && !stageThemePictures(change, _inputs.versionPictures, why))
        return fail(failed + why);
    _outcome.snapshot = !_outcome.wanted
        || DocumentSnapshots::stageSnapshot(change, texts[0], texts[1], _inputs.comment,
            _inputs.bringing ? incoming + QStringLiteral("/bitmaps2") : QString(), _inputs.usedBitmaps, _inputs.now, _outcome.snapshotWhy);
    if (changes && !change.commit(&why))
        return fail(failed + why);
    // What the files hold now, as they stand.
    for (int i = 0; i < fileCount; ++i)
        _outcome.files[i] = { texts[i], site.status(names[i]), true };
    _outcome.saved = true;
}
