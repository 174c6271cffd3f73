#include "document/DocumentSave.h"

#include "document/DocumentSnapshots.h"
#include "document/MyDocumentPrivate.h"
#include "document/SiteJournal.h"
#include "document/ThemeArchive.h"
#include "platform/InputLimits.h"
#include "platform/Log.h"

#include <QCryptographicHash>

#include <exception>

namespace {

using lq::ConfinedFolder;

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

} // namespace

DocumentSave::DocumentSave(Inputs inputs)
    : _inputs(std::move(inputs))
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
    {
        // What the writing logs is logged by the thread that takes the outcome.
        const lq::ThreadLogSink kept([this](const QString& line) { _outcome.logged.append(line); });
        try {
            writeFiles();
        } catch (const std::exception& failure) {
            fail(QStringLiteral("could not save document: ") + QString::fromLocal8Bit(failure.what()));
        } catch (...) {
            fail(QStringLiteral("could not save document: the writing failed"));
        }
    }
    _writing.set_value();
}

void DocumentSave::writeFiles()
{
    ConfinedFolder& site = *_inputs.folder;
    const QStringList& names = lq::documentfolder::documentFiles;
    std::array<QByteArray, fileCount> texts;
    for (int i = 0; i < fileCount; ++i)
        texts[i] = _inputs.texts[i].toUtf8();

    // What each file holds: what this session knows it holds while it is in
    // the state it was left in, otherwise what reading it finds.
    std::array<QByteArray, fileCount> saved;
    for (int i = 0; i < fileCount; ++i) {
        const KnownFile& known = _inputs.known[i];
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
        else if (!_inputs.keepsUnchanged && !forcedWhereItStands(site, names[i]))
            changed.append(i);
        else
            forcedInPlace = forcedInPlace || !_inputs.keepsUnchanged;
    }
    if (forcedInPlace)
        site.syncFolder();

    _outcome.versioned = textsDigest(texts[0], texts[1]);
    // Saved files that hold the texts have their digest (the first save of
    // an unedited site after an open).
    _outcome.versionedBefore = !_inputs.versionIsSaved ? _inputs.versionedTexts
        : saved[0] == texts[0] && saved[1] == texts[1] ? _outcome.versioned
                                                       : textsDigest(saved[0], saved[1]);
    // What a build fills in by itself on a site nobody edited since its
    // version makes no version of its own.
    _outcome.wanted = !_inputs.versionOnlyIfChanged || _inputs.bringing || (_outcome.versioned != _outcome.versionedBefore && _inputs.edited);
    const bool changes = !changed.isEmpty() || _inputs.bringing || _outcome.wanted;

    // The files and the snapshot are all written whole in a staging folder
    // first; then they replace the old ones in one change, so a failure (a
    // full disk) or a kill leaves the saved document as it was, or as this
    // save makes it.
    QString why;
    SiteJournal change(site, SiteJournal::saveStagingPrefix);
    if (changes && !change.begin(&why))
        return fail(QStringLiteral("could not save document: ") + why);
    for (const int i : changed)
        if (!change.stageFile(names[i], texts[i], &why))
            return fail(QStringLiteral("could not save document: ") + why);
    // A theme's pictures and files come as new files of the same change.
    const QString incoming = QStringLiteral("theme");
    if (_inputs.bringing) {
        const std::optional<QStringList> left = _inputs.bringing->stageInto(change, incoming, &why);
        if (!left)
            return fail(QStringLiteral("could not save document: the theme's files cannot come in: ") + why);
        _outcome.kept = *left;
    }
    _outcome.snapshot = !_outcome.wanted
        || DocumentSnapshots::stageSnapshot(change, texts[0], texts[1], _inputs.comment,
            _inputs.bringing ? incoming + QStringLiteral("/bitmaps2") : QString(), _inputs.usedBitmaps, _inputs.now, _outcome.snapshotWhy);
    if (changes && !change.commit(&why))
        return fail(QStringLiteral("could not save document: ") + why);
    // What the files hold now, as they stand.
    for (int i = 0; i < fileCount; ++i)
        _outcome.files[i] = { texts[i], site.status(names[i]), true };
    _outcome.saved = true;
}
